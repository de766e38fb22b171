// Whole runs of bin/llyfr on the sample book with its toolbar, from story page 1, in Welsh and
// in English: the handle, the Pages menu and a chosen page; a tap on the dim layer and the
// Right key while the menu covers the page; a page tap closing the open toolbar. Screenshots
// closed, mid-way, open and with the menu.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "e2e/BookRun.hpp"
#include "platform/render/Png.hpp"

using namespace llyfr;
using namespace llyfr::test;
using json = nlohmann::json;

namespace {

const std::string BOOK = std::string(LLYFR_BUILD_DIR) + "/books/sample";

const char* const SCRIPT = R"(wait 1
shot closed
tap 512 20
wait 0.2
shot midway
wait 0.5
shot open
tap 512 43
wait 1
shot menu
tap 300 600
wait 0.5
key Right
wait 0.5
tap 700 108
wait 2
shot chosen
tap 512 20
wait 1
tap 512 500
wait 1
)";

// The script from story 1, in `language`.
void go(BookRun& run, const std::string& language) {
    // The store as a reader who chose English left it.
    if (language != "cy") run.store()->set("language", language);
    run.go("swf/story/story_1", SCRIPT);
}

// The events of `kind` from the start of the script command `from` to that of `to`.
std::vector<json> between(const BookRun& run, const std::string& kind, const std::string& from,
                          const std::string& to) {
    std::vector<json> out;
    bool in = false;
    for (auto& e : run.trace) {
        if (e["event"] == "script") {
            if (e["command"] == from)
                in = true;
            else if (e["command"] == to && in)
                break;
        }
        if (in && e["event"] == kind) out.push_back(e);
    }
    return out;
}

Color at(const Image& img, int x, int y) { return img.color_at(x, y); }

int channel(double v) { return static_cast<int>(std::lround(v * 255)); }

}  // namespace

class ToolbarBookRun : public ::testing::TestWithParam<const char*> {};

TEST_P(ToolbarBookRun, TheHandleThePagesMenuAndAChosenPage) {
    if (!std::filesystem::exists(BOOK + "/library.llb")) GTEST_SKIP() << "the sample book is not built";
    const std::string language = GetParam();
    BookRun run;
    go(run, language);
    ASSERT_FALSE(testing::Test::HasFatalFailure());

    auto opened = between(run, "toolbar", "tap 512 20", "wait 0.2");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["status"], "open");
    EXPECT_EQ(opened[0]["y"], 0.0);
    auto menu = between(run, "toolbar", "tap 512 43", "wait 1");
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0]["submenu"], "PageMenu");
    EXPECT_EQ(menu[0]["y"], 218.0);

    // The dim layer takes the tap and Right stops at the menu: nothing moves, nothing steps.
    for (const char* kind : {"toolbar", "text_step", "page_view"})
        EXPECT_TRUE(between(run, kind, "tap 300 600", "tap 700 108").empty()) << kind;

    auto views = between(run, "page_view", "tap 700 108", "wait 2");
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0]["path"], "/tulka_eBook/swf/story/story_3");
    // One close: the chosen page's own request to hide the toolbar finds it closing already.
    auto closing = between(run, "toolbar", "tap 700 108", "wait 2");
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(closing[0]["status"], "closed");
    auto shown = between(run, "page_shown", "tap 700 108", "shot chosen");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["path"], "swf/story/story_3");
    EXPECT_EQ(shown[0]["language"], language);

    // Open without a menu, a tap on the page closes the toolbar (and changes no page).
    auto reopened = between(run, "toolbar", "tap 512 20", "wait 1");
    ASSERT_FALSE(reopened.empty());
    auto tapped = between(run, "toolbar", "tap 512 500", "wait 1");
    ASSERT_EQ(tapped.size(), 1u);
    EXPECT_EQ(tapped[0]["status"], "closed");
    EXPECT_TRUE(between(run, "page_view", "tap 512 500", "wait 1").empty());

    // On screen: the bar (drawn at y 0..85) hangs above the screen, then comes down.
    Image closed = run.shot("closed"), midway = run.shot("midway"), open = run.shot("open"),
          with_menu = run.shot("menu");
    const Color bar = at(open, 700, 40);
    EXPECT_NE(at(closed, 700, 40), bar);
    EXPECT_EQ(at(closed, 470, 20), at(open, 470, 105)) << "the handle hangs below the bar";
    // 0.2 s of the half-second movement: at y -51, the bar's lower edge at 34.
    EXPECT_EQ(at(midway, 700, 20), at(open, 700, 54));
    EXPECT_NE(at(midway, 700, 50), bar);
    // With the menu the page below the bar is a tenth darker.
    for (Point p : {Point{300, 600}, Point{800, 450}}) {
        Color before = at(open, int(p.x), int(p.y)), after = at(with_menu, int(p.x), int(p.y));
        EXPECT_NEAR(channel(after.r), channel(before.r * 0.9), 2) << p.x;
        EXPECT_NEAR(channel(after.g), channel(before.g * 0.9), 2) << p.x;
        EXPECT_NEAR(channel(after.b), channel(before.b * 0.9), 2) << p.x;
    }
    EXPECT_EQ(at(with_menu, 700, 43 + 218), bar) << "the bar below the menu";
}

INSTANTIATE_TEST_SUITE_P(Languages, ToolbarBookRun, ::testing::Values("cy", "en"));

TEST(ToolbarBookRuns, TheLabelsAndCaptionsAreInTheReadersLanguage) {
    if (!std::filesystem::exists(BOOK + "/library.llb")) GTEST_SKIP() << "the sample book is not built";
    BookRun cy, en;
    go(cy, "cy");
    go(en, "en");
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    Image a = cy.shot("menu"), b = en.shot("menu");
    auto differs = [&](Rect r) {
        int n = 0;
        for (int y = int(r.y); y < int(r.bottom()); ++y)
            for (int x = int(r.x); x < int(r.right()); ++x) n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    EXPECT_GT(differs({437, 218 + 27, 150, 30}), 50) << "the Pages label (Tudalennau / Pages)";
    EXPECT_GT(differs({620, 172, 160, 30}), 50) << "story 3's caption (Tudalen 3 / Page 3)";
    EXPECT_EQ(differs({0, 0, 1024, 40}), 0) << "the menu's own drawing is the same";
}
