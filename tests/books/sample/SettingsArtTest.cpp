// The sample book's settings screen and gate as drawn: every text the screen shows, in both
// languages, is drawn whole inside its field (no glyph clipped, no line out of view), and each
// switch label lies inside its own half of the switch.

#include <gtest/gtest.h>

#include <sstream>

#include "book/gate/ParentalGate.hpp"
#include "book/settings/AppContext.hpp"
#include "book/ui/AboutScreen.hpp"
#include "book/ui/LanguageBtn.hpp"
#include "book/ui/onOffBtn.hpp"
#include "platform/Platform.hpp"
#include "platform/bundle/BundleLoader.hpp"
#include "platform/bundle/SymbolSpace.hpp"
#include "platform/core/Utf8.hpp"
#include "platform/text/TextField.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

const std::string BOOK = std::string(LLYFR_BUILD_DIR) + "/books/sample";

// The characters of a field that are drawn only partly or not at all.
std::vector<std::string> clipped(const TextField& f) {
    std::vector<std::string> out;
    const std::string& text = f.text();
    size_t index = 0;
    for (size_t pos = 0; pos < text.size(); ++index) {
        size_t start = pos;
        char32_t cp = utf8::decode(text, pos);
        if (cp == ' ' || cp == '\n') continue;
        auto r = f.char_boundaries(index);
        if (!r || r->x < 0 || r->y < 0 || r->x + r->width > f.box_width() ||
            r->y + r->height > f.box_height()) {
            std::ostringstream why;
            why << text.substr(start, pos - start) << " at " << index;
            if (r) why << ": " << r->x << "," << r->y << " " << r->width << "x" << r->height;
            why << " in " << f.box_width() << "x" << f.box_height();
            out.push_back(why.str());
        }
    }
    return out;
}

}  // namespace

TEST(SettingsArt, EveryTextIsDrawnWholeAndEachLabelFitsItsHalf) {
    Platform platform;
    BundleLoader library(platform);
    auto bytes = test::read_file(BOOK + "/library.llb");
    library.load_bytes(std::make_shared<const Bytes>(bytes.begin(), bytes.end()), "library.llb");
    for (int i = 0; i < 100 && library.loading(); ++i) platform.step();
    ASSERT_TRUE(library.bundle());
    auto screen = platform.symbols().create_as<AboutScreen>("AboutScreen", platform);
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->locked());
    ASSERT_TRUE(screen->autoread_btn());
    platform.stage().add_child(screen);
    screen->init(AppContext{}, "about_screen");

    for (const char* language : {"cy", "en"}) {
        SCOPED_TRACE(language);
        const std::string rel = std::string("xml/language_") + language + ".xml";
        auto file = XmlDocument::parse(test::read_file(BOOK + "/" + rel), rel);
        ASSERT_TRUE(file);
        screen->setup_text(*file, language);
        // The widest sum there is.
        do screen->settings_gate()->show_gate();
        while (screen->settings_gate()->answer() != 30);
        screen->settings_gate()->gate_answer()->set_text("888");
        screen->find_as<Clip>("reset_btn")->goto_and_stop(2);
        int fields = 0;
        for_each_in_tree(*screen, [&](DisplayObject& o) {
            auto* f = dynamic_cast<TextField*>(&o);
            if (!f) return;
            // The confirmation window is never shown.
            for (DisplayObject* p = f; p; p = p->parent())
                if (!p->visible()) return;
            ++fields;
            EXPECT_EQ(clipped(*f), std::vector<std::string>{}) << f->describe() << ": " << f->text();
        });
        EXPECT_GE(fields, 20) << "the screen's texts were all looked at";

        for (SwitchButton* s : std::vector<SwitchButton*>{screen->language_btn(), screen->voiceover_btn(),
                                                          screen->highlight_btn(), screen->autoread_btn()}) {
            ASSERT_TRUE(s && s->btn_txt_left() && s->btn_txt_right());
            EXPECT_FALSE(s->btn_txt_left()->text().empty()) << s->name();
            const double half = s->bounds().width / 2;
            // Each label inside its half: the left one left of the middle, the right one right of it.
            EXPECT_LE(s->btn_txt_left()->x() + s->btn_txt_left()->box_width(), 0) << s->name();
            EXPECT_GE(s->btn_txt_left()->x(), -half) << s->name();
            EXPECT_GE(s->btn_txt_right()->x(), 0) << s->name();
            EXPECT_LE(s->btn_txt_right()->x() + s->btn_txt_right()->box_width(), half) << s->name();
            EXPECT_EQ(s->x(), 860) << s->name();
        }
    }
}
