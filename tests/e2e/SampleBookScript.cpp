#include "e2e/SampleBookScript.hpp"

#include <cmath>
#include <sstream>

#include "book/description/PageDescription.hpp"
#include "book/text/HighlightStamps.hpp"
#include "platform/audio/SoundLoader.hpp"
#include "platform/text/HtmlText.hpp"
#include "support/TempFolder.hpp"

namespace llyfr::test {

using namespace llyfr::book;

namespace {
// Where a child taps: the title page's buttons.
constexpr const char* TAP_LISTEN = "tap 250 660";
constexpr const char* TAP_LANGUAGE = "tap 512 715";
}  // namespace

std::string sample_book() { return std::string(LLYFR_BUILD_DIR) + "/books/sample"; }

std::vector<SamplePage> sample_story(const std::string& lang) {
    const std::string book = sample_book();
    std::vector<std::string> paths;
    for (int k = 1; k <= 10; ++k) paths.push_back("swf/story/story_" + std::to_string(k));
    paths.push_back("swf/story/end");
    std::vector<SamplePage> pages;
    for (auto& path : paths) {
        std::string rel = path + "_" + lang + ".xml";
        PageDescription d = PageDescription::parse(read_file(book + "/" + rel), rel, false);
        SamplePage page{path, {}};
        for (size_t k = 0; k < d.voice_overs().size() && k < d.texts().size(); ++k) {
            SampleBlock b;
            b.sound = d.voice_overs()[k].object_path;
            SoundLoad load = SoundLoader::load_file(book + "/" + b.sound);
            b.seconds = load.ok() ? load.sound->length_ms() / 1000.0 : 5;
            std::string plain = HtmlText::plain(HtmlText::parse(d.texts()[k].text).runs);
            b.words = word_count(word_boundaries(split_characters(plain)));
            page.blocks.push_back(b);
        }
        pages.push_back(page);
    }
    return pages;
}

std::string sample_reading_script(const std::vector<SamplePage>& pages, bool english, bool shots) {
    std::ostringstream s;
    s << "wait 5\n";  // the intro, then the title
    if (english) s << TAP_LANGUAGE << "\nwait 2\n";
    const double title = SoundLoader::load_file(sample_book() + std::string("/audio/") +
                                                (english ? "en" : "cy") + "/title.mp3")
                             .sound->length_ms() /
                         1000.0;
    s << TAP_LISTEN << "\n";
    // From here the book reads itself: each block's narration a second after the block becomes
    // current, the next block 1.2 s after its end, the page turn 1.5 s after the step past the
    // last block, then the slide. The times below follow that plan (a tick or so late at each
    // step), to shoot each block while its narration marks words.
    double now = 0, at = title + 1.1;
    auto wait_until = [&](double t) {
        if (t <= now) return;
        const double d = std::ceil((t - now) * 10) / 10;
        s << "wait " << d << "\n";
        now += d;
    };
    for (const SamplePage& p : pages) {
        for (size_t k = 0; k < p.blocks.size(); ++k) {
            const double spoken = at + 1;
            if (shots) {
                // Two seconds in, the narration is marking its words.
                std::string name = p.path + "_" + std::to_string(k + 1);
                for (char& c : name)
                    if (c == '/') c = '_';
                wait_until(spoken + 2);
                s << "shot " << name << "\n";
            }
            at = spoken + p.blocks[k].seconds + 1.2;
        }
        if (&p != &pages.back()) at += 1.5 + 1.1;
    }
    // The end page is read and stays.
    wait_until(at + 3);
    s << "quit\n";
    return s.str();
}

}  // namespace llyfr::test
