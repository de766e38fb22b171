/*
 * Plays whole games of SpotTheDifPage with simulated taps and clock ticks, then checks the clips,
 * sounds, page requests, traced events and log lines that result. Spot builds the artwork in its
 * constructor, so a test that wants damaged artwork alters the tree before it calls start(). After
 * that, taps and step() drive the game, and progress is read mostly from frame numbers. An unfound
 * difference rests on frame 1 in the first picture and frame 2 in the second, and a found one on 3
 * and 4. The win follows the last find by a second, so tests step through that wait before they
 * look for the window.
 */
#include <gtest/gtest.h>

#include "book/activities/GameFixture.hpp"
#include "book/activities/SpotTheDifPage.hpp"
#include "book/sound/SoundControl.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;
using namespace llyfr::book;
using llyfr::test::clip_with_box;

namespace {

// A spot-the-difference bundle made in code: two pictures at (24, 130) and (520, 130), each with
// `n` four-frame differences 60 px across at (70k, 100) of its picture, and the five markers
// (six frames) in a row at y 620.
struct Spot : test::GameFixture {
    std::shared_ptr<Clip> pictures[2];

    // `fps` sets how many ticks make one second, which the tests of the delayed win depend on.
    // With `library` false the page finds no symbol of its own and no sounds. `n` may be 0, which
    // leaves both holders empty.
    explicit Spot(int n, double fps = 30, bool library = true) : GameFixture(fps, library) {
        for (int i = 0; i < 2; ++i) {
            pictures[i] = std::make_shared<Clip>();
            pictures[i]->set_name("theImage" + std::to_string(i + 1));
            pictures[i]->set_position(i == 0 ? 24 : 520, 130);
            auto holder = std::make_shared<Clip>();
            holder->set_name("mc_array");
            for (int k = 1; k <= n; ++k) {
                auto d = clip_with_box(4, 60, 60, "find_" + std::to_string(k));
                // Boxes 60 px wide set 70 px apart leave a gap of 10 px, so a tap meets one
                // difference alone. Even the sixth, at x 24 + 420 = 444, stays clear of the second
                // picture at 520.
                d->set_position(70.0 * k, 100);
                holder->add_child(d);
            }
            pictures[i]->add_child(holder);
            root->add_child(pictures[i]);
        }
        for (int k = 1; k <= 5; ++k) {
            // Six frames: frame 1 is the unlit marker, and frame k + 1 stands for difference k, so
            // difference 5 uses the last one.
            auto m = clip_with_box(6, 40, 40, "found" + std::to_string(k));
            m->set_position(300 + 60.0 * k, 620);
            root->add_child(m);
        }
    }
    SpotTheDifPage& spot() { return static_cast<SpotTheDifPage&>(*page); }
    // The lookup is dereferenced unchecked, so the clip must still be in the tree. After a test
    // removes find_3 from the second picture, difference(2, 3) must not be called.
    Clip& difference(int picture, int k) {
        return *root->find_as<Clip>("theImage" + std::to_string(picture) + ".mc_array.find_" +
                                    std::to_string(k));
    }
    // One tap in either picture is enough, because the page marks the difference in both.
    void find(int k, int picture = 1) { tap_on(difference(picture, k)); }
    // Needs all five markers in the tree; a test that removes one reads the row through
    // markers_but_third().
    std::vector<int> markers() {
        std::vector<int> out;
        for (int k = 1; k <= 5; ++k)
            out.push_back(root->find_as<Clip>("found" + std::to_string(k))->current_frame());
        return out;
    }
    std::vector<int> frames(int picture, int n) {
        std::vector<int> out;
        for (int k = 1; k <= n; ++k) out.push_back(difference(picture, k).current_frame());
        return out;
    }
    // Skips found3 so that the row can still be read when that marker has been removed.
    std::vector<int> markers_but_third() {
        std::vector<int> out;
        for (int k : {1, 2, 4, 5})
            out.push_back(root->find_as<Clip>("found" + std::to_string(k))->current_frame());
        return out;
    }
    // Taps in number order in the first picture only, so it also works when the second picture
    // lacks a difference. With three differences the markers end at 2, 3, 4, 1, 1.
    void find_all(int n) {
        for (int k = 1; k <= n; ++k) find(k);
    }
};

}  // namespace

TEST(SpotTheDifPage, FindsMarkBothPicturesAndFillTheRowInTheOrderFound) {
    struct Case {
        // In the second case the order 2, 3, 1 lights the first three markers at 3, 4 and 2, and
        // the two left over stay at 1.
        int n;
        std::vector<int> order;    // (picture alternates: odd finds in the second picture)
        std::vector<int> markers;  // after the last find
    } cases[] = {
        {5, {3, 1, 5, 2, 4}, {4, 2, 6, 3, 5}},
        {3, {2, 3, 1}, {3, 4, 2, 1, 1}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.n);
        Spot f(c.n);
        f.start(SpotTheDifPage::TYPE);
        EXPECT_EQ(f.frames(1, c.n), std::vector<int>(c.n, 1));
        EXPECT_EQ(f.frames(2, c.n), std::vector<int>(c.n, 2));
        EXPECT_EQ(f.markers(), std::vector<int>(5, 1));
        // The expected frames of both pictures, updated find by find, so a tap that changed some
        // other difference would fail at once.
        std::vector<int> found1(c.n, 1), found2(c.n, 2);
        for (size_t i = 0; i < c.order.size(); ++i) {
            int k = c.order[i];
            // `i` counts from 0, so the first, third and fifth finds are made in the second
            // picture.
            f.find(k, i % 2 == 0 ? 2 : 1);
            found1[k - 1] = 3;
            found2[k - 1] = 4;
            EXPECT_EQ(f.frames(1, c.n), found1);
            EXPECT_EQ(f.frames(2, c.n), found2);
            EXPECT_EQ(f.spot().state().foundNum, static_cast<int>(i + 1));
            // Tapped again, in either picture: nothing changes.
            auto before = f.markers();
            f.find(k, 1);
            f.find(k, 2);
            EXPECT_EQ(f.markers(), before);
            EXPECT_EQ(f.spot().state().foundNum, static_cast<int>(i + 1));
        }
        EXPECT_EQ(f.markers(), c.markers);
        auto found = f.traced("difference_found");
        ASSERT_EQ(found.size(), c.order.size());
        EXPECT_EQ(found[0]["difference"], c.order[0]);
        EXPECT_EQ(found[0]["found"], 1);
    }
}

TEST(SpotTheDifPage, TheWindowAndItsChimeComeOneSecondAfterTheLastFind) {
    for (double fps : {30.0, 60.0}) {
        SCOPED_TRACE(fps);
        Spot f(3, fps);
        f.start(SpotTheDifPage::TYPE);
        f.find_all(3);  // the last tap lands in the tick that ends this
        // One second in ticks: 30 or 60. Running both rates shows that the wait is measured in
        // time and not in a fixed number of ticks.
        int ticks = static_cast<int>(fps);
        // Stops one tick short of the second, at 29 of 30 or 59 of 60, so the single step below
        // pins the exact tick on which the window opens.
        f.step(ticks - 1);
        EXPECT_FALSE(f.spot().window_open());
        EXPECT_EQ(f.win_sounds(), 0u);
        EXPECT_FALSE(f.part("congratulation_window").visible());
        f.step();
        EXPECT_TRUE(f.spot().window_open());
        EXPECT_TRUE(f.part("congratulation_window").visible());
        EXPECT_EQ(f.win_sounds(), 1u);
        EXPECT_EQ(f.traced("game_won").size(), 1u);
        // Raised above the bundle, which lies above everything else of the page.
        EXPECT_EQ(f.page->child_at(f.page->num_children() - 1), &f.part("congratulation_window"));
    }
}

TEST(SpotTheDifPage, TheWindowSpeaksTheLanguageOfTheBook) {
    struct Case {
        const char* language;
        const char* title;
        const char* no;
    } cases[] = {{"cy", "Da iawn ti!", "Nac ydw"}, {"en", "Congratulations", "No"}};
    for (auto& c : cases) {
        Spot f(1);
        f.start(SpotTheDifPage::TYPE, "back_page=\"swf/story/story_2\"", c.language);
        EXPECT_EQ(f.page->find_as<TextField>("congratulation_window.congratulation_title")->text(), c.title);
        ASSERT_TRUE(f.page->no_btn());
        EXPECT_EQ(f.page->no_btn()->btn_txt()->text(), c.no);
        // Nothing has been tapped yet, so the first sound traced is the spoken prompt, whose name
        // ends in the language code.
        auto spoken = f.traced("sound_play");
        ASSERT_FALSE(spoken.empty());
        EXPECT_EQ(spoken[0]["file"], std::string("spot_") + c.language);
    }
}

// "No" and the backdrop close the window and leave the finished game; reset starts afresh.
TEST(SpotTheDifPage, NoAndTheBackdropKeepTheMarksAndResetEmptiesTheRow) {
    for (const char* closer : {"congratulation_window.no_btn", "congratulation_window.warning_bg"}) {
        SCOPED_TRACE(closer);
        Spot f(3);
        f.start(SpotTheDifPage::TYPE);
        f.find_all(3);
        f.step(30);
        ASSERT_TRUE(f.spot().window_open());
        // Taken while the window is open, to show below that closing it leaves the row as it was.
        auto marks = f.markers();
        // The backdrop away from the buttons and texts; "No" at its middle.
        Point where =
            std::string(closer).find("no_btn") != std::string::npos ? f.at(f.part(closer)) : Point{100, 700};
        test::tap(f.platform, where);
        EXPECT_FALSE(f.spot().window_open());
        EXPECT_FALSE(f.part("congratulation_window").visible());
        EXPECT_EQ(f.markers(), marks);
        EXPECT_EQ(f.frames(1, 3), (std::vector<int>{3, 3, 3}));
        EXPECT_TRUE(f.requests.empty());

        f.tap_on(f.part("reset_button"));
        EXPECT_EQ(f.markers(), std::vector<int>(5, 1));
        EXPECT_EQ(f.frames(1, 3), (std::vector<int>{1, 1, 1}));
        EXPECT_EQ(f.frames(2, 3), (std::vector<int>{2, 2, 2}));
        EXPECT_EQ(f.spot().state().foundNum, 0);
        EXPECT_EQ(f.traced("game_reset").size(), 1u);
        f.find(2);
        // Difference 2 shows as frame 2 + 1 = 3, and in the first marker: the row fills from its
        // start again after a reset.
        EXPECT_EQ(f.markers()[0], 3);
    }
}

TEST(SpotTheDifPage, YesPlaysAgain) {
    Spot f(2);
    f.start(SpotTheDifPage::TYPE);
    f.find_all(2);
    f.step(30);
    f.tap_on(f.part("congratulation_window.yes_btn"));
    EXPECT_FALSE(f.spot().window_open());
    EXPECT_EQ(f.markers(), std::vector<int>(5, 1));
    EXPECT_EQ(f.frames(1, 2), (std::vector<int>{1, 1}));
    // With the window closed its button must be disabled as well as out of sight.
    EXPECT_FALSE(f.page->yes_btn()->enabled());
}

// A restart or a departure in the second before the window: no window and no chime, ever.
TEST(SpotTheDifPage, NothingOpensAfterARestartOrADepartureDuringTheWait) {
    for (bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "leave" : "restart");
        Spot f(2);
        f.start(SpotTheDifPage::TYPE);
        f.find_all(2);
        // 10 of the 30 ticks of the wait, so the win is pending but has not happened yet.
        f.step(10);
        if (leave) {
            f.tap_on(f.part("btn_back"));
            ASSERT_EQ(f.requests.size(), 1u);
            EXPECT_EQ(f.requests[0].page_path, "swf/story/story_2");
            EXPECT_EQ(f.requests[0].page_tran, NewPageObject::INSTANT);
            EXPECT_TRUE(f.requests[0].hide_toolbar);
            // The tap on the back button only records a request in the fixture, so the test ends
            // the page itself.
            f.page->cleanUp();
        } else {
            f.tap_on(f.part("reset_button"));
        }
        // Twice the full wait, so a timer that had survived would have fired by now.
        f.step(60);
        EXPECT_FALSE(f.spot().window_open());
        EXPECT_EQ(f.win_sounds(), 0u);
        EXPECT_TRUE(f.traced("game_won").empty());
    }
}

// cleanUp leaves nothing registered, whatever the game was doing.
TEST(SpotTheDifPage, CleanUpLeavesNoRegistrationBehind) {
    // The three cases stop a game at different stages: one find of three leaves it unfinished, 5
    // ticks after the third find fall inside the wait, and 30 ticks open the window.
    struct Case {
        const char* when;
        int finds;
        int ticks;
    } cases[] = {{"playing", 1, 0}, {"waiting", 3, 5}, {"window open", 3, 30}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.when);
        Spot f(3);
        // Taken before start(), so it holds only what the fixture itself registers.
        auto before = f.counts();
        f.start(SpotTheDifPage::TYPE);
        for (int k = 1; k <= c.finds; ++k) f.find(k);
        f.step(c.ticks);
        f.page->cleanUp();
        f.page->remove_from_parent();
        EXPECT_EQ(f.counts(), before);
        // The clips belong to the fixture and outlive the page, so a listener left on one would
        // still be there to count.
        for (int i = 0; i < 2; ++i)
            for (int k = 1; k <= 3; ++k) EXPECT_EQ(f.difference(i + 1, k).event_listener_count(), 0u);
    }
}

// Artwork that is not as the page expects: one log line each, and the rest of the page works.
TEST(SpotTheDifPage, BadArtworkIsLoggedAndThePageStillRuns) {
    // A stray child of the first picture's differences, a difference the second picture
    // lacks, and no back page.
    test::LogCapture log;
    Spot f(3);
    auto stray = clip_with_box(1, 30, 30, "tree");
    f.root->find_as<Clip>("theImage1.mc_array")->add_child(stray);
    auto* second = f.root->find_as<Clip>("theImage2.mc_array");
    second->remove_child(second->child_by_name("find_3"));
    f.start(SpotTheDifPage::TYPE, "");
    // The stray clip is not counted, while find_3 is, although only the first picture has it.
    EXPECT_EQ(f.spot().difference_count(), 3);
    f.find_all(3);
    f.step(30);
    EXPECT_TRUE(f.spot().window_open()) << "the stray clip must not make the game unwinnable";
    f.tap_on(f.part("btn_back"));
    // Tapped twice, yet the missing back_page may be logged only once, as the count below checks.
    f.tap_on(f.part("btn_back"));
    EXPECT_TRUE(f.requests.empty());
    f.tap_on(f.part("reset_button"));
    // The reset just above must not log the missing partner a second time.
    EXPECT_EQ(log.count_containing({"SpotTheDifPage", "find_3", "first alone"}), 1u);
    EXPECT_EQ(log.count_containing({"SpotTheDifPage", "swf/games/game_cy.xml:1", "back_page"}), 1u);

    // No pictures at all: nothing armed, back and reset still answer.
    Spot bare(0);
    // Swapped before start(), so the page meets a bundle with neither pictures nor markers.
    bare.root = std::make_shared<Clip>();
    bare.start(SpotTheDifPage::TYPE);
    EXPECT_EQ(bare.spot().difference_count(), 0);
    bare.tap_on(bare.part("reset_button"));
    bare.tap_on(bare.part("btn_back"));
    EXPECT_EQ(bare.requests.size(), 1u);
}

// Six differences, a marker missing, no library symbol and no sounds: each logged once, and the
// game is still played through (past the fifth find, no marker lights).
TEST(SpotTheDifPage, MissingPartsAreSkipped) {
    test::LogCapture log;
    Spot f(6, 30, false);
    f.root->remove_child(f.root->child_by_name("found3"));
    f.start(SpotTheDifPage::TYPE);
    EXPECT_EQ(f.spot().difference_count(), 6);
    // Without the library symbol there is no "Yes" button, so the win is checked through the trace
    // further down.
    EXPECT_FALSE(f.page->yes_btn());
    f.find_all(6);
    // A missing marker still uses up its turn. The third find lights nothing, the fourth goes to
    // found4 as frame 5 and the fifth to found5 as frame 6; the sixth has no marker.
    EXPECT_EQ(f.markers_but_third(), (std::vector<int>{2, 3, 5, 6}));
    f.step(30);
    EXPECT_EQ(f.traced("game_won").size(), 1u);
    EXPECT_EQ(log.count_containing({"SpotTheDifPage", "the library has no symbol SpotTheDifPage"}), 1u);
    EXPECT_EQ(log.count_containing({"SpotTheDifPage", "6 differences"}), 1u);
    EXPECT_EQ(log.count_containing({"SpotTheDifPage", "no marker found3"}), 1u);
    EXPECT_GE(log.count_containing({"The following error occured: "}), 2u) << "the prompt and the chime";
    // Clean-up has to cope with the absent parts too.
    f.page->cleanUp();
}
