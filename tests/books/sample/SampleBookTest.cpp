// The built sample book: every page the menus list exists in both languages, its description
// reads cleanly and names only objects and frames its bundle has, its narration fits its
// words, and the app library has the parts the runtime creates by name.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "book/description/PageDescription.hpp"
#include "book/text/HighlightStamps.hpp"
#include "platform/Platform.hpp"
#include "platform/audio/SoundLoader.hpp"
#include "platform/bundle/BundleDecoder.hpp"
#include "platform/bundle/BundleLoader.hpp"
#include "platform/bundle/LoadedBundle.hpp"
#include "platform/files/FolderSource.hpp"
#include "platform/text/HtmlText.hpp"
#include "platform/text/TextField.hpp"
#include "platform/xml/Xml.hpp"
#include "support/TempFolder.hpp"

namespace fs = std::filesystem;
using namespace llyfr;
using namespace llyfr::book;

namespace {

// Reads the built sample book as files and as loaded bundles, and holds the two against each
// other. The Book fixture keeps one platform, the library and a map of page bundles for the whole
// suite; root_of() fills the map the first time a page is asked for. The tests mostly walk
// all_pages() in both languages, matching each parsed description with the clips and sounds it
// names. The last two decode the sounds and measure their samples. A test that reads the bundles
// map directly has to call root_of() for that page first.
const std::string BOOK = std::string(LLYFR_BUILD_DIR) + "/books/sample";
const char* LANGS[] = {"cy", "en"};

// A file that does not parse fails the test with the place of the error, and an empty document is
// returned so that the caller can go on.
XmlDocument xml(const std::string& rel) {
    auto doc = XmlDocument::parse(llyfr::test::read_file(BOOK + "/" + rel), rel);
    EXPECT_TRUE(doc) << doc.error().where();
    return doc.value_or({});
}

// Numbered from 1 to 10, without a leading zero.
std::vector<std::string> story_pages() {
    std::vector<std::string> pages;
    for (int k = 1; k <= 10; ++k) pages.push_back("swf/story/story_" + std::to_string(k));
    return pages;
}

// Fifteen pages: five outside the numbered story, then the ten of the story. A page added to the
// book is covered by the tests below only once it is listed here.
std::vector<std::string> all_pages() {
    std::vector<std::string> pages = {"swf/intro/intro", "swf/story/title", "swf/story/end",
                                      "swf/story/bones", "swf/story/clock_game"};
    for (auto& p : story_pages()) pages.push_back(p);
    return pages;
}

// One run's platform with the library loaded first, as the player does; bundles are loaded
// on demand and kept.
class Book : public ::testing::Test {
protected:
    // load() builds its loader on the platform, so the platform has to exist first.
    static void SetUpTestSuite() {
        platform = std::make_unique<Platform>();
        library = load("library.llb");
    }
    // The reverse of the set-up: the loaders were built with a reference to the platform, so they
    // go before it does.
    static void TearDownTestSuite() {
        bundles.clear();
        library.reset();
        platform.reset();
    }

    // Loading goes on over the platform's steps, so the platform is stepped until the loader is
    // done. The loader is what the callers keep, and they reach the bundle through it. A failed
    // load fails the test and gives null.
    static std::shared_ptr<BundleLoader> load(const std::string& rel) {
        auto loader = std::make_shared<BundleLoader>(*platform);
        auto bytes = llyfr::test::read_file(BOOK + "/" + rel);
        loader->load_bytes(std::make_shared<const Bytes>(bytes.begin(), bytes.end()), rel);
        // The limit turns a bundle that never finishes into a failure instead of an endless loop.
        for (int i = 0; i < 100 && loader->loading(); ++i) platform->step();
        EXPECT_TRUE(loader->bundle()) << rel << " did not load";
        return loader->bundle() ? loader : nullptr;
    }

    // The lookup adds an empty entry for a new page. A load that fails leaves it empty, so the
    // next call tries again, and the caller gets null.
    static std::shared_ptr<Clip> root_of(const std::string& page) {
        auto& b = bundles[page];
        if (!b) b = load(page + ".llb");
        return b ? b->bundle()->root() : nullptr;
    }

    // Parsed afresh on each call. Problems stay in the result for the caller to look at, and the
    // relative path becomes the source name shown in failures.
    static PageDescription description(const std::string& page, const std::string& lang) {
        std::string rel = page + "_" + lang + ".xml";
        return PageDescription::parse(llyfr::test::read_file(BOOK + "/" + rel), rel, false);
    }

    // Static because googletest makes a new fixture object for each test, while loading the
    // bundles is wanted only once. The page roots are therefore shared: a test that moves a clip
    // to another frame leaves it so for the tests after it.
    static inline std::unique_ptr<Platform> platform;
    static inline std::shared_ptr<BundleLoader> library;
    static inline std::map<std::string, std::shared_ptr<BundleLoader>> bundles;
};

}  // namespace

TEST_F(Book, TheMenusListOnlyPagesThatExist) {
    XmlDocument settings = xml("xml/settings.xml");
    XmlNode root = settings.root();
    std::string start = root.child("start_page").attribute("path");
    EXPECT_EQ(start, "swf/intro/intro");
    int listed = 0;
    for (XmlNode button : root.child("menu_buttons").children("button")) {
        // A button does not hold its pages: its submenu_node attribute names the node under the
        // root that lists them.
        XmlNode menu = root.child(button.attribute("submenu_node"));
        for (XmlNode page : menu.children("page")) {
            ++listed;
            std::string path = page.attribute("path");
            EXPECT_TRUE(fs::is_regular_file(BOOK + "/" + path + ".llb")) << page.where();
            for (const char* lang : LANGS)
                EXPECT_TRUE(fs::is_regular_file(BOOK + "/" + path + "_" + lang + ".xml"))
                    << page.where() << " " << lang;
            EXPECT_TRUE(fs::is_regular_file(BOOK + "/" + page.attribute("img"))) << page.where();
        }
    }
    // If a menu were not found, its loop would check no pages and pass, so the total is checked
    // too. It has to be changed along with the menus.
    EXPECT_EQ(listed, 18);  // the seed clock game among them, hidden; three games, a colouring page
    for (const char* lang : LANGS) EXPECT_TRUE(fs::is_regular_file(BOOK + "/audio/" + lang + "/title.mp3"));
}

TEST_F(Book, BothLanguageFilesHaveEveryKeyTheBookReads) {
    const char* keys[] = {
        "game_pages",          "create_pages",   "pages_pages",   "about_screen",   "watch_pages",
        "settings_title",      "about_title",    "about_heading", "about_txt",      "lang_lbl",
        "reset_lbl",           "voiceover_lbl",  "highlight_lbl", "on_btn",         "off_btn",
        "reset_btn",           "created_by_txt", "support_txt",   "other_apps_txt", "itunes_txt",
        "warning_title",       "warning_text",   "gate_title",    "gate_msg",       "congratulation_title",
        "congratulation_text", "yes_btn",        "no_btn",        "confirm_title",  "confirm_text"};
    // The names of the pages in the menu are themselves keys in the language files, so a new page
    // needs a caption in both.
    XmlDocument settings = xml("xml/settings.xml");
    std::vector<std::string> captions;
    for (XmlNode page : settings.root().child("pages_pages").children("page"))
        captions.push_back(page.attribute("name"));
    for (const char* lang : LANGS) {
        XmlDocument doc = xml(std::string("xml/language_") + lang + ".xml");
        for (const char* key : keys) EXPECT_FALSE(doc.root().child(key).text().empty()) << lang << " " << key;
        for (auto& key : captions)
            EXPECT_FALSE(doc.root().child(key).text().empty()) << lang << " caption " << key;
    }
}

TEST_F(Book, DescriptionsReadCleanlyAndNameOnlyWhatTheirBundlesHave) {
    for (const std::string& page : all_pages()) {
        auto root = root_of(page);
        ASSERT_TRUE(root) << page;
        size_t blocks = 0;
        for (const char* lang : LANGS) {
            PageDescription d = description(page, lang);
            // Each problem becomes a failure of its own, and the test goes on to the next.
            for (auto& p : d.problems()) ADD_FAILURE() << p.text();
            EXPECT_TRUE(d.has_page()) << page;
            for (const AnimEntry& a : d.anims()) {
                std::string where = d.source_name() + ":" + std::to_string(a.line);
                Clip* clip = a.object_path == "scene" ? root->find_as<Clip>("scene")
                                                      : root->find_as<Clip>(a.object_path);
                ASSERT_NE(clip, nullptr) << where << ": no clip " << a.object_path;
                // Gathers the frames the entry refers to, from its stops, its action, its triggers
                // and its event, so that one loop can check them. An event frame of 0 or less is
                // not looked up.
                std::vector<FrameRef> frames = a.stop;
                if (a.action) frames.push_back(a.action->frame);
                for (auto& t : a.trigger) frames.push_back(FrameRef::parse(t.frame));
                if (a.on_event && a.on_event->frame > 0)
                    frames.push_back(FrameRef::parse(std::to_string(a.on_event->frame)));
                // Each is resolved against the entry's own clip, so a frame that only another clip
                // has does not pass.
                for (const FrameRef& f : frames)
                    EXPECT_TRUE(f.resolve(*clip)) << where << ": no frame " << f.text;
                if (a.dorrik_bone) {
                    // The bone is looked up from the page's root, not from inside the clip that
                    // hides it.
                    EXPECT_NE(root->find(*a.dorrik_bone), nullptr) << where << ": no bone " << *a.dorrik_bone;
                }
            }
            // The same blocks in both languages, each with its narration fitting its words.
            if (blocks == 0) blocks = d.texts().size();
            // With three blocks in the Welsh description, blocks becomes 3 and the English one
            // must have three as well.
            EXPECT_EQ(d.texts().size(), blocks) << page << " " << lang;
            // Must stop here on a mismatch: the loop below pairs texts and voices by their index.
            ASSERT_EQ(d.voice_overs().size(), d.texts().size()) << page << " " << lang;
            for (size_t k = 0; k < d.texts().size(); ++k) {
                const VoiceOverEntry& v = d.voice_overs()[k];
                // Only the length is needed here, so the file is loaded with the default limits,
                // unlike in the loudness tests.
                SoundLoad sound = SoundLoader::load_file(BOOK + "/" + v.object_path);
                ASSERT_TRUE(sound.ok()) << v.object_path << ": " << sound.error;
                // The markup is taken off first so that tags are not counted as words; the stamps
                // are then checked against the number of words that are left and the length of the
                // sound.
                std::string plain = HtmlText::plain(HtmlText::parse(d.texts()[k].text).runs);
                size_t words = word_count(word_boundaries(split_characters(plain)));
                StampCheck check = check_stamps(v.highlight_stamps, words, sound.sound->length_ms());
                for (auto& p : check.problems)
                    ADD_FAILURE() << d.source_name() << ":" << v.line << ": " << p.message;
            }
        }
    }
}

// Young listeners follow 1.8 to 2.2 words a second, counted as they hear a block: its words
// over the time from the first word to the end of the reading.
TEST_F(Book, EveryBlockReadsAtAPaceYoungListenersFollow) {
    size_t blocks = 0;
    for (const std::string& page : all_pages()) {
        for (const char* lang : LANGS) {
            PageDescription d = description(page, lang);
            for (const VoiceOverEntry& v : d.voice_overs()) {
                std::string where = d.source_name() + ":" + std::to_string(v.line);
                StampCheck stamps = check_stamps(v.highlight_stamps);
                // The last item is the end of the reading and not a word, so one word already
                // needs two items.
                ASSERT_GE(stamps.items.size(), 2u) << where;
                double words = double(stamps.items.size() - 1);
                // Any silence before the first word is left out. Items at 100, 600, 1100 and 1600
                // ms are three words in 1.5 s, a pace of 2.0.
                double seconds = double(stamps.items.back().ms - stamps.items.front().ms) / 1000.0;
                // Stops before the division when the end does not lie after the first word.
                ASSERT_GT(seconds, 0) << where;
                EXPECT_GE(words / seconds, 1.8) << where << ": " << v.highlight_stamps;
                EXPECT_LE(words / seconds, 2.2) << where << ": " << v.highlight_stamps;
                ++blocks;
            }
        }
    }
    // Keeps the test from passing because the descriptions held no voices to measure.
    EXPECT_GE(blocks, 60u);
}

TEST_F(Book, EveryStoryPageHidesOneBoneThatATapFinds) {
    for (const std::string& page : all_pages()) {
        // The underscore matters: the title, the end and the games also lie in the story folder,
        // but only the numbered pages have "story_" in their path.
        bool story = page.find("story_") != std::string::npos;
        for (const char* lang : LANGS) {
            PageDescription d = description(page, lang);
            int bones = 0;
            for (const AnimEntry& a : d.anims()) {
                if (!a.dorrik_bone) continue;
                ++bones;
                // Together with the stop on frame 1 below, this makes the clip wait on its first
                // frame until it is tapped, and then play.
                EXPECT_EQ(a.on_click, ClickKind::Play) << page;
                ASSERT_FALSE(a.stop.empty()) << page;
                EXPECT_EQ(a.stop[0].number, 1) << page;
                Clip* hider = root_of(page)->find_as<Clip>(a.object_path);
                ASSERT_NE(hider, nullptr);
                EXPECT_GT(hider->total_frames(), 20) << page << ": the find should be seen";
            }
            // The other pages must have none, so a bone left on the title or in a game fails too.
            EXPECT_EQ(bones, story ? 1 : 0) << page << " " << lang;
            size_t blocks = d.texts().size();
            if (story) {
                // The library's PageSwipeControl, checked further down, has the three blocks
                // swipe_1 to swipe_3.
                EXPECT_TRUE(blocks >= 1 && blocks <= 3) << page;
            }
        }
    }
}

TEST_F(Book, TitleEndAndIntroHaveWhatTheirPagesUse) {
    // The listed clips show their language by frame, so each needs one for Welsh and one for
    // English.
    struct Need {
        const char* page;
        std::vector<const char*> two_faced;
    } needs[] = {
        {"swf/story/title", {"scene.btn_listen", "scene.btn_read", "scene.bone_sticker"}},
        {"swf/story/end", {"scene.btn_dorrik_bones", "scene.btn_start", "scene.end_title"}},
    };
    for (const Need& n : needs) {
        auto root = root_of(n.page);
        for (const char* path : n.two_faced) {
            Clip* c = root->find_as<Clip>(path);
            ASSERT_NE(c, nullptr) << n.page << " " << path;
            EXPECT_GE(c->total_frames(), 2) << path << ": frame 1 Welsh, frame 2 English";
        }
    }
    for (const char* lang : LANGS) {
        PageDescription title = description("swf/story/title", lang);
        EXPECT_EQ(title.page().type, "DorrikTitle");
        EXPECT_TRUE(title.page().swipe_off() && title.page().arrows_off());
        EXPECT_TRUE(title.page().music_loop);
        // Checked with ASSERT because the next line reads the first entry.
        ASSERT_EQ(title.page().music.size(), 1u);
        EXPECT_TRUE(fs::is_regular_file(BOOK + "/" + title.page().music[0]));
        EXPECT_EQ(description("swf/story/end", lang).page().type, "DorrikEnd");

        PageDescription intro = description("swf/intro/intro", lang);
        EXPECT_TRUE(intro.page().swipe_off() && intro.page().arrows_off());
        // The intro has a single entry, and its action is what leads on to the title.
        ASSERT_EQ(intro.anims().size(), 1u);
        const AnimEntry& a = intro.anims()[0];
        ASSERT_TRUE(a.action);
        EXPECT_EQ(a.action->page_path, "swf/story/title");
        Clip* scene = root_of("swf/intro/intro")->find_as<Clip>("scene");
        // Frames count from 1, so the last one has the number total_frames() gives. When the scene
        // grows or shrinks, the action's frame has to move with it, or the intro would be cut
        // short or never reach the title.
        EXPECT_EQ(a.action->frame.resolve(*scene), scene->total_frames())
            << "the title follows the last frame";
    }
}

TEST_F(Book, TheLibraryHasThePartsTheRuntimeCreatesByName) {
    ASSERT_TRUE(library);
    const LoadedBundle& lib = *library->bundle();
    auto main = lib.create("Main");
    ASSERT_TRUE(main);
    EXPECT_NE(main->find("black_bars"), nullptr);

    auto swipe = lib.create("PageSwipeControl");
    ASSERT_TRUE(swipe);
    for (const char* block : {"swipe_1", "swipe_2", "swipe_3"}) {
        // A separate instance of the swipe control is used here, so the frame changes below do not
        // touch the page roots the other tests share.
        Clip* c = swipe->find_as<Clip>(block);
        ASSERT_NE(c, nullptr) << block;
        EXPECT_EQ(c->total_frames(), 2) << block;
        // Null both when the name is missing and when it belongs to something other than a text
        // field.
        auto* field = dynamic_cast<TextField*>(c->find("bubble_txt"));
        ASSERT_NE(field, nullptr) << block;
        EXPECT_NE(dynamic_cast<Clip*>(c->find("highlight_sprite")), nullptr) << block;
        // The text must survive the change to the "comes later" frame and back.
        field->set_html_text("<b>Dyma</b> Dorrik.");
        // A step follows each move so that the frame change is carried out. The pointer is
        // compared afterwards: if coming back to frame 1 made a new field, whatever was set on the
        // old one would be lost.
        c->goto_and_stop(2);
        platform->step();
        c->goto_and_stop(1);
        platform->step();
        EXPECT_EQ(dynamic_cast<TextField*>(c->find("bubble_txt")), field) << block;
    }
    // Block 1 lies on top.
    EXPECT_GT(swipe->child_index(swipe->find("swipe_1")), swipe->child_index(swipe->find("swipe_2")));

    for (const char* name : {"TurnPageBtn", "DorrikBoneSticker", "MenuObject", "BasicButton"})
        EXPECT_TRUE(lib.create(name)) << name;
    auto menu = lib.create("MenuObject");
    EXPECT_NE(dynamic_cast<TextField*>(menu->find("object_txt")), nullptr);
    auto sticker = lib.create("DorrikBoneSticker");
    EXPECT_GT(sticker->total_frames(), 20);
    // Looked up through the platform and not in the bundle, so this also shows that loading the
    // library made the sounds available by name.
    for (const char* sound : {"find_obj_cy", "find_obj_en", "bone_found"})
        EXPECT_TRUE(platform->sounds().find(sound)) << sound;
    // Each of these clips needs a Welsh and an English recording, told apart by the ending "_cy"
    // or "_en".
    for (const char* clip : {"dorrik_hidden_17_bones_sfx", "well_done_all_bones_sfx", "still_more_bones_sfx"})
        for (const char* lang : LANGS)
            EXPECT_TRUE(platform->sounds().find(std::string(clip) + "_" + lang)) << clip << " " << lang;
}

namespace {

// The first channel of one frame as a part of full scale, from -1 to just under 1. The frame must
// lie inside the sound, and the sound must be decoded whole, since the samples are read directly.
double sample_at(const Sound& s, int64_t frame) {
    return s.samples()[size_t(frame * s.channels())] / 32768.0;
}

// How loud a sound is while it sounds: the RMS of its 20 ms windows (one every 5 ms) that lie
// within 30 dB of the loudest, so the silences between a call's parts do not count.
double loudness(const Sound& s) {
    // At 44100 Hz a window is 882 frames long and starts 220 frames after the one before, so
    // neighbouring windows overlap.
    const int64_t n = s.sample_rate() / 50, hop = s.sample_rate() / 200;
    // Running totals: entry i holds the summed squares of the frames before i. The energy of a
    // window is then the difference of two entries, and overlapping windows need not be added up
    // again.
    std::vector<double> sums(size_t(s.frames() + 1), 0.0);
    for (int64_t i = 0; i < s.frames(); ++i)
        sums[size_t(i + 1)] = sums[size_t(i)] + std::pow(sample_at(s, i), 2);
    std::vector<double> levels;
    for (int64_t i = 0; i + n <= s.frames(); i += hop)
        levels.push_back(std::sqrt(std::max(0.0, sums[size_t(i + n)] - sums[size_t(i)]) / double(n)));
    // A sound shorter than one window of 20 ms has no level to judge and counts as 0.
    if (levels.empty()) return 0;
    // 30 dB down is a factor of about 0.032: with a loudest window of 0.2, windows at or under
    // about 0.0063 are left out.
    const double floor = *std::max_element(levels.begin(), levels.end()) * std::pow(10, -30.0 / 20);
    double sum = 0;
    size_t kept = 0;
    for (double v : levels)
        if (v > floor) sum += v * v, ++kept;
    return std::sqrt(sum / double(kept));
}

}  // namespace

TEST_F(Book, SoundsStartAndEndQuietlyAndTheTitleMusicLoopsWithoutAClick) {
    // Effects of every bundle: no jump from silence at the start or into silence at the end.
    size_t effects = 0;
    for (const std::string& page : all_pages()) {
        // Called for its effect alone: it loads the bundle that the next line takes from the map.
        root_of(page);
        for (auto& [name, sound] : bundles[page]->bundle()->decoded().sounds) {
            ASSERT_TRUE(sound) << page << " " << name;
            ASSERT_FALSE(sound->streamed()) << page << " " << name;
            const Sound& s = *sound;
            // Also makes sure there is a first and a last frame to read.
            ASSERT_GT(s.frames(), 100);
            // 0.02 of full scale is about 34 dB below the loudest possible sample.
            EXPECT_LT(std::abs(sample_at(s, 0)), 0.02) << page << " " << name;
            EXPECT_LT(std::abs(sample_at(s, s.frames() - 1)), 0.02) << page << " " << name;
            ++effects;
        }
    }
    EXPECT_GT(effects, 30u);

    // The title's music: the step from its last sample to its first is no larger than the
    // steps around it.
    SoundLoad music = SoundLoader::load_file(BOOK + "/audio/music/title_loop.mp3", {}, 1e9);
    ASSERT_TRUE(music.ok()) << music.error;
    const Sound& m = *music.sound;
    const int64_t n = m.frames();
    const int64_t around = m.sample_rate() / 100;  // 10 ms
    double largest = 0;
    // Looks at the steps between neighbouring samples in the first and the last 10 ms. Starting at
    // 1 keeps i - 1 from going below the first sample and n - i from going past the last.
    for (int64_t i = 1; i < around; ++i) {
        largest = std::max(largest, std::abs(sample_at(m, i) - sample_at(m, i - 1)));
        largest = std::max(largest, std::abs(sample_at(m, n - i) - sample_at(m, n - i - 1)));
    }
    // When the music repeats, its first sample follows its last, so this is the step heard at the
    // join. If the largest step nearby is 0.01, up to 0.017 is allowed; the fixed 0.002 leaves
    // some room where the music is almost silent.
    double seam = std::abs(sample_at(m, 0) - sample_at(m, n - 1));
    EXPECT_LE(seam, largest * 1.5 + 0.002) << "the loop jumps at its join";
    // Padding that MP3 encoding adds would, if it were left in, make the music longer and put a
    // gap at the join.
    EXPECT_NEAR(m.length_ms(), 8000, 1) << "whole bars: 16 beats at 120 a minute";
}

// A tap's answer sounds about half as loud as the story read beside it: every effect of the
// library and the pages lies between 0.4 and 0.6 times the median loudness of the narration.
TEST_F(Book, EffectsSoundAboutHalfAsLoudAsTheNarration) {
    // Takes the recordings of both languages together, so one median serves for all the effects.
    // The spoken title is left out.
    std::vector<double> narration;
    for (const char* lang : LANGS)
        for (auto& entry : fs::directory_iterator(BOOK + "/audio/" + lang)) {
            const std::string name = entry.path().filename().string();
            if (name == "title.mp3") continue;
            auto load = SoundLoader::load_file(entry.path().string(), {}, 1e9);
            ASSERT_TRUE(load.ok()) << load.error;
            narration.push_back(loudness(*load.sound));
        }
    ASSERT_GT(narration.size(), 40u);
    // Only the middle value has to be in its place, so a full sort is not needed. With an even
    // count this is the upper of the two middle values: of 60, the 31st smallest. A median keeps a
    // few unusually loud or quiet readings from moving the measure.
    std::nth_element(narration.begin(), narration.begin() + long(narration.size() / 2), narration.end());
    const double median = narration[narration.size() / 2];

    // Keyed by name, so a sound that several bundles share is measured once, in the copy met last.
    std::map<std::string, SoundPtr> effects;
    // Goes by the last three letters: "find_obj_cy" is speech, "bone_found" an effect. The length
    // is tested first because subtracting 3 from a shorter name's size would wrap round to a huge
    // position.
    auto language_specific = [](const std::string& n) {
        return n.size() > 3 &&
               (n.compare(n.size() - 3, 3, "_cy") == 0 || n.compare(n.size() - 3, 3, "_en") == 0);
    };
    // Talking clips are spoken in a language; everything else is an effect.
    for (auto& [name, sound] : library->bundle()->decoded().sounds)
        if (!language_specific(name)) effects[name] = sound;
    for (const std::string& page : all_pages()) {
        root_of(page);
        for (auto& [name, sound] : bundles[page]->bundle()->decoded().sounds)
            if (!language_specific(name)) effects[name] = sound;
    }
    ASSERT_GT(effects.size(), 20u);
    for (auto& [name, sound] : effects) {
        // With a median of 0.12, an effect has to lie between 0.048 and 0.072. Since it is a
        // ratio, narration recorded at a new level calls for effects at a new level too.
        const double ratio = loudness(*sound) / median;
        EXPECT_GE(ratio, 0.4) << name;
        EXPECT_LE(ratio, 0.6) << name;
    }
}
