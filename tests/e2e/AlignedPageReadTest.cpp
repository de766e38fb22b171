// A page of the built sample book narrated by a recording instead of the synthesised voice:
// each block's recording (a stand-in voice whose word starts are known) replaces the page's
// narration file, llyfr-align writes its times into the description, llyfr-check passes the
// book, and the player, reading the page headless, marks every word on the tick the truth
// would have it marked, or on one beside it.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "BlockText.hpp"
#include "Mp3Encoder.hpp"
#include "StandIn.hpp"
#include "book/description/PageDescription.hpp"
#include "e2e/BookRun.hpp"
#include "platform/audio/SoundLoader.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using namespace llyfr::align;
using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

const std::string BIN = LLYFR_BIN_DIR;
const std::string PAGE = "swf/story/story_1";
constexpr double TICK = 1.0 / 30;

std::vector<int16_t> pcm(const Mono& m) {
    std::vector<int16_t> out(m.samples.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(std::lround(std::clamp(m.samples[i], -1.0f, 1.0f) * 32767.0f));
    return out;
}

}  // namespace

TEST(AlignedPageRead, ARecordedPageIsMarkedWhereItsWordsAreHeard) {
    test::TempFolder tmp;
    const std::string book = tmp / "book";
    fs::copy(std::string(LLYFR_BUILD_DIR) + "/books/sample", book, fs::copy_options::recursive);
    const std::string description = book + "/" + PAGE + "_cy.xml";
    book::PageDescription page =
        book::PageDescription::parse(test::read_file(description), description, false);
    ASSERT_EQ(page.texts().size(), 3u);
    ASSERT_EQ(page.voice_overs().size(), 3u);

    // Each block read by another voice, put where the page's narration was, and aligned.
    narrate::Speaker speaker;
    narrate::Voice reader;
    reader.name = "cy+m3";
    reader.rate = 150;
    reader.pitch = 55;
    std::vector<std::vector<int>> truth;
    std::vector<double> seconds;
    for (size_t k = 0; k < 3; ++k) {
        std::string plain = narrate::plain_text(page.texts()[k].text);
        Result<StandIn> s = make_stand_in(speaker, plain, reader, 400 + int(k) * 300, 600);
        ASSERT_TRUE(s.ok()) << s.error();
        const std::string sound = book + "/" + page.voice_overs()[k].object_path;
        ASSERT_EQ(narrate::encode_mp3(pcm(s->signal), s->signal.rate, sound), "");
        truth.push_back(s->truth_ms);
        seconds.push_back(s->signal.length_ms() / 1000.0);
        auto r = test::run_program(BIN + "/llyfr-align", {sound, "--lang", "cy", "--block",
                                                          description + ":" + std::to_string(k), "--update"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
    }
    auto check = test::run_program(BIN + "/llyfr-check", {book});
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    EXPECT_EQ(check.out, "");

    // Read the page: each block plays a second after it is shown; a tap on the forward arrow
    // moves on once it has been read.
    test::BookRun run(tmp);
    run.book = book;
    run.store()->set_many(
        {{"language", std::string("cy")}, {"text_voiceover", true}, {"text_hightlight", true}});
    std::string script;
    for (double s : seconds)
        script += "wait " + std::to_string(std::ceil((1.0 + s + 0.5) * 10) / 10) + "\ntap 980 382\n";
    run.go(PAGE, script + "quit\n");

    std::vector<double> started(3, -1);
    std::vector<std::map<int, double>> marked(3);
    for (const json& e : run.trace) {
        if (e["event"] == "sound_play" && e["channel"] == "narration") {
            for (size_t k = 0; k < 3; ++k)
                if (e["file"].get<std::string>().find(page.voice_overs()[k].object_path) != std::string::npos)
                    started[k] = e["t"];
        } else if (e["event"] == "word_mark") {
            std::string field = e["field"];
            size_t k = size_t(field[6] - '1');
            if (k < 3 && !marked[k].count(e["index"])) marked[k][e["index"]] = e["t"];
        }
    }
    for (size_t k = 0; k < 3; ++k) {
        ASSERT_GE(started[k], 0) << "block " << k + 1 << " was not read";
        ASSERT_EQ(marked[k].size(), truth[k].size()) << "block " << k + 1;
        for (size_t w = 0; w < truth[k].size(); ++w) {
            // The tick the truth marks the word on: the first after its start.
            const double heard = started[k] + truth[k][w] / 1000.0;
            const double truth_tick = started[k] + (std::floor((heard - started[k]) / TICK) + 1) * TICK;
            EXPECT_NEAR(marked[k][int(w)], truth_tick, TICK + 0.002)  // the trace's times are whole ms
                << "block " << k + 1 << " word " << w << ": heard at " << heard << " s";
        }
    }
}
