// Whole headless runs of the sample book's two toy pages: the seaside's ball grabbed and
// flung, the kitchen's sixteen servings, each in Welsh and in English.

#include <gtest/gtest.h>

#include <sstream>

#include "e2e/BookRun.hpp"
#include "platform/render/Png.hpp"

using namespace llyfr;
using namespace llyfr::test;

namespace {

// A run of a page in `language`, as a reader who chose it left the store.
void go(BookRun& run, const std::string& start, const std::string& language, const std::string& script) {
    run.store()->set("language", language);
    run.go(start, script);
}

// The ball waits in the air at (150, 230): taken in the first ticks, carried right, flung up.
const char* FLING =
    "wait 0.1\n"
    "press 150 233\n"
    "move 250 225\nmove 350 215\nmove 450 205\n"
    "wait 0.5\n"
    "move 600 160\nmove 760 110\n"
    "release 760 110\n"
    "wait 5\n"
    "shot fling\n"
    "quit\n";

}  // namespace

TEST(ToyPagesRun, TheBallIsFlungAlikeInEveryRun) {
    for (const char* lang : {"cy", "en"}) {
        BookRun a, b;
        go(a, "swf/story/story_6", lang, FLING);
        go(b, "swf/story/story_6", lang, FLING);
        EXPECT_EQ(read_file(a.trace_file()), read_file(b.trace_file())) << lang;
        EXPECT_EQ(read_file(a.dir / "shots/fling.png"), read_file(b.dir / "shots/fling.png")) << lang;

        auto shown = a.events("page_shown");
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0]["type"], "BallBounce");
        EXPECT_EQ(shown[0]["language"], lang);
        ASSERT_EQ(a.events("ball_grab").size(), 1u) << lang;
        auto released = a.events("ball_release");
        ASSERT_EQ(released.size(), 1u) << lang;
        EXPECT_GT(released[0]["vx"].get<double>(), 100) << "flung to the right";
        EXPECT_LT(released[0]["vy"].get<double>(), 0) << "and upwards";
        size_t bounces = 0;
        for (auto& s : a.events("sound_play")) {
            const std::string file = s["file"];
            if (file.find("3_bounce_") == std::string::npos) continue;
            ++bounces;
            EXPECT_EQ(s["volume"], 0.3);
            EXPECT_EQ(s["channel"], "effects");
        }
        EXPECT_GE(bounces, 2u) << lang;
        EXPECT_EQ(bounces, a.events("ball_contact").size());
        EXPECT_EQ(a.events("page_shown").size(), 1u) << "the page did not turn";
    }
}

// The bowls stand at x 395, 490, 585, 680 on the table's back, the plates at its front.
TEST(ToyPagesRun, SixteenServingsFillThePlatesInBothLanguages) {
    const int columns[] = {395, 490, 585, 680};
    std::ostringstream script;
    script << "wait 1\n";
    for (int p = 0; p < 4; ++p)
        for (int v = 0; v < 4; ++v) {
            script << "press " << columns[v] << " 420\n"
                   << "move " << (columns[v] + columns[p]) / 2 << " 440\n"
                   << "move " << columns[p] << " 458\n"
                   << "release " << columns[p] << " 458\n"
                   << "wait 0.8\n";
        }
    script << "wait 8\nshot plates\nquit\n";
    BookRun cy, en;
    go(cy, "swf/story/story_8", "cy", script.str());
    go(en, "swf/story/story_8", "en", script.str());
    for (BookRun* run : {&cy, &en}) {
        const std::string lang = run == &cy ? "cy" : "en";
        EXPECT_EQ(run->events("page_shown")[0]["type"], "PlateVeg");
        auto serves = run->events("plate_serve");
        ASSERT_EQ(serves.size(), 16u) << lang;
        for (auto& s : serves) EXPECT_TRUE(s["served"].get<bool>()) << s;
        auto names = run->played_on("talking");
        ASSERT_EQ(names.size(), 16u) << lang;
        const char* want[] = {"peas_sfx_", "carrots_sfx_", "spinach_sfx_", "cauliflower_sfx_"};
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_NE(names[i].find(want[i % 4] + lang + ".mp3"), std::string::npos) << names[i];
        EXPECT_EQ(run->events("page_shown").size(), 1u);
    }
    // Only the text block differs between the two languages.
    Image a = cy.shot("plates"), b = en.shot("plates");
    ASSERT_EQ(a.width(), b.width());
    int differ_above = 0, differ_in_block = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y)) continue;
            (y < 640 ? differ_above : differ_in_block)++;
        }
    EXPECT_EQ(differ_above, 0);
    EXPECT_GT(differ_in_block, 1000);
}
