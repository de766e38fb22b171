// The built sample book with its settings screen open over story page 1: two language taps in
// quick succession, the second arriving while the first rebuild is under way, end on one page
// in the language tapped last, with no snapshot of the old page left behind and the toolbar
// still open.

#include <gtest/gtest.h>

#include "book/gate/ParentalGate.hpp"
#include "book/navigation/PageLoader.hpp"
#include "book/navigation/PageTypeRegistry.hpp"
#include "book/settings/GlobalVars.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "book/shell/Main.hpp"
#include "book/ui/AboutScreen.hpp"
#include "platform/Platform.hpp"
#include "support/BookInProcess.hpp"
#include "support/TempFolder.hpp"
#include "support/Touch.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

const std::string BOOK = std::string(LLYFR_BUILD_DIR) + "/books/sample";

}  // namespace

TEST(SettingsBook, TwoQuickLanguageTapsEndOnOnePageWithNoSnapshotLeft) {
    test::TempFolder dir;
    PlatformConfig c;
    c.book_dir = BOOK;
    c.data_dir = dir / "data";
    Platform platform(c);
    platform.trace().set_capture(true);
    test::BookInProcess book(platform, "swf/story/story_1");
    ASSERT_TRUE(book.running());
    Main& main = book.main;
    platform.run_for(1);

    test::tap(platform, {512, 20});
    platform.run_for(0.7);
    test::tap(platform, {939, 43});
    platform.run_for(0.8);
    auto* screen = dynamic_cast<AboutScreen*>(main.state().toolbar->state().current_submenu.get());
    ASSERT_TRUE(screen);
    platform.input().text(std::to_string(screen->settings_gate()->answer()));
    platform.input().key_down("Return");
    platform.step();
    ASSERT_FALSE(screen->settings_gate()->shown());

    const size_t from = platform.trace().captured().size();
    // Both within one tick: the second request comes while the first page is being made.
    for (Point p : {Point{815, 120}, Point{905, 120}}) {
        platform.input().move(p);
        platform.input().press(p);
        platform.input().release(p);
    }
    platform.step();
    EXPECT_TRUE(main.state().page_control->busy());
    auto& loader = *main.state().page_control;
    for (int i = 0; i < 200 && loader.busy(); ++i) platform.step();
    platform.run_for(0.5);

    EXPECT_EQ(main.state().global_vars->language(), "cy");
    std::vector<std::string> shown;
    for (size_t i = from; i < platform.trace().captured().size(); ++i) {
        const std::string& line = platform.trace().captured()[i];
        if (line.find("\"event\":\"page_shown\"") != std::string::npos)
            shown.push_back(line.find("\"language\":\"cy\"") != std::string::npos ? "cy" : "en");
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"en", "cy"})) << "each request made its page, in order";
    EXPECT_FALSE(loader.state().page_bitmap) << "no snapshot left";
    ASSERT_EQ(loader.num_children(), 1u) << "one page";
    EXPECT_EQ(loader.child_at(0), loader.state().current_page.get());
    EXPECT_EQ(main.state().toolbar->state().toolbar_status, "open");
    EXPECT_EQ(screen->find_as<TextField>("settings_title")->text(), "Gosodiadau");
    main.shutdown();
}
