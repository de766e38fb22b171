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
// Where a child taps: the title page's buttons and the right turn-page arrow.
constexpr const char* TAP_LISTEN = "tap 250 660";
constexpr const char* TAP_LANGUAGE = "tap 512 715";
constexpr const char* TAP_FORWARD = "tap 980 382";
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
    double title = SoundLoader::load_file(sample_book() + std::string("/audio/") + (english ? "en" : "cy") +
                                          "/title.mp3")
                       .sound->length_ms() /
                   1000.0;
    s << TAP_LISTEN << "\nwait " << std::ceil(title + 2) << "\n";
    for (const SamplePage& p : pages) {
        // Each block is read a second after it becomes current; one more press after the last
        // block turns the page.
        for (size_t k = 0; k < p.blocks.size(); ++k) {
            double wait = std::ceil((1.0 + p.blocks[k].seconds + 0.8) * 10) / 10;
            if (shots) {
                // Two seconds in, the narration is marking its words.
                std::string name = p.path + "_" + std::to_string(k + 1);
                for (char& c : name)
                    if (c == '/') c = '_';
                s << "wait 2\nshot " << name << "\n";
                wait -= 2;
            }
            s << "wait " << wait << "\n" << TAP_FORWARD << "\n";
        }
        if (&p != &pages.back()) s << TAP_FORWARD << "\nwait 2\n";
    }
    s << "quit\n";
    return s.str();
}

}  // namespace llyfr::test
