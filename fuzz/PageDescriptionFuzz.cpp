// Feeds arbitrary text to the page-description reader, then to what reads its values further:
// frame references on a clip, and each block's word times against the words of its text as
// llyfr-check reads them.
//   build-fuzz/bin/fuzz_pagedescription -dict=fuzz/PageDescriptionFuzz.dict CORPUS_DIR
//       fuzz/seeds/pagedescription

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.hpp"
#include "book/description/PageDescription.hpp"
#include "book/text/HighlightStamps.hpp"
#include "platform/display/Clip.hpp"
#include "platform/log/Log.hpp"
#include "platform/text/HtmlText.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

// A reference that does not resolve passes, since arbitrary input may name a frame the clip lacks.
// One that does resolve must be 1-based: on a clip of 48 frames, 1 and 48 pass, while 0 and 49
// abort.
void check_frame(const FrameRef& ref, const Clip& clip) {
    auto frame = ref.resolve(clip);
    fuzz::check(!frame || (*frame >= 1 && *frame <= clip.total_frames()), "a frame resolves inside its clip");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    PageDescription d = PageDescription::parse(text, "fuzz_en.xml", false);
    for (const DescriptionProblem& p : d.problems()) {
        fuzz::check(p.line >= 0, "a problem's line is 0 or a line");
        fuzz::check(!p.text().empty(), "a problem has a text");
    }

    // Built once and const, so every input meets the same clip. The label "12" sits on frame 30,
    // which makes a reference to 12 ambiguous between number and label; either reading lies within
    // the 48 frames.
    static const Clip clip(48, {{"start", 1}, {"end_sound", 40}, {"12", 30}});
    for (const AnimEntry& a : d.anims()) {
        for (const FrameRef& f : a.stop) check_frame(f, clip);
        for (auto& jump : {a.goto_and_stop, a.goto_and_play})
            if (jump) {
                check_frame(jump->at, clip);
                check_frame(jump->to, clip);
            }
        for (auto& change : {a.click_change_page, a.action})
            if (change) check_frame(change->frame, clip);
    }
    for (const ButtonEntry& b : d.buttons()) {
        if (!b.parsed_action) continue;
        if (b.parsed_action->from) check_frame(*b.parsed_action->from, clip);
        if (b.parsed_action->stop_at) check_frame(*b.parsed_action->stop_at, clip);
    }

    // Voice-overs and texts pair up by index. A voice-over with no text at its index leaves words
    // empty, and its stamps are still checked, without a word count.
    for (size_t i = 0; i < d.voice_overs().size(); ++i) {
        const std::string& stamps = d.voice_overs()[i].highlight_stamps;
        for (long long ms : d.voice_overs()[i].stamp_times)
            fuzz::check(ms > 0, "the player keeps only times above 0");
        std::optional<size_t> words;
        if (i < d.texts().size()) {
            // Spans index this list of characters, not the bytes of the text, so the bounds below
            // compare with chars.size().
            auto chars = split_characters(HtmlText::plain(HtmlText::parse(d.texts()[i].text).runs));
            auto bounds = word_boundaries(chars);
            words = word_count(bounds);
            for (size_t k = 0; k < *words; ++k) {
                auto span = word_span(bounds, k);
                fuzz::check(span.has_value(), "every counted word has a span");
                // The span's end is inclusive: a word over characters 0 to 2 needs at least 3
                // characters. An empty span is written with its end one before its start, such as
                // 5 and 4, and its start must still lie inside the text.
                fuzz::check(span->first < chars.size() &&
                                (span->second < chars.size() || span->second + 1 == span->first),
                            "a word's span lies inside its text");
            }
        }
        StampCheck check = check_stamps(stamps, words, 60000.0);
        // An item number equal to the count is allowed: with 3 items, 0 to 3 pass and 4 aborts.
        for (const StampProblem& p : check.problems)
            fuzz::check(p.item <= check.items.size() && !p.message.empty(), "a stamp problem names its item");
    }
    return 0;
}
