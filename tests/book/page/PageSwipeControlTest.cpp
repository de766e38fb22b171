/*
 * Drives a swipe control on a test platform whose clock, pointer and keys the tests move by hand,
 * and checks which text block is current, what gets narrated and when a page turn is asked for.
 * Each test builds a Fixture, which writes silent narrations, attaches the control to a TestPage
 * and records step events; the page notes requests instead of loading anything. Input is given to
 * the platform first, then ticks are stepped, then the result is read. The block position comes
 * from current_text, which counts down: with three blocks it is 3 on the first, 1 on the last and
 * 0 once the text has slid away. The later tests pass in a ReadAlong for stepping by itself and
 * for finding words, and that object has to outlive the Fixture.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "SwipeParts.hpp"
#include "book/buttons/BasicButton.hpp"
#include "book/navigation/PageNodes.hpp"
#include "book/page/PageSwipeControl.hpp"
#include "book/settings/GlobalVars.hpp"
#include "book/settings/ReadAlong.hpp"
#include "book/sound/VoiceOverControl.hpp"
#include "platform/Platform.hpp"
#include "platform/audio/SoundLoader.hpp"
#include "platform/display/Shape.hpp"
#include "platform/text/TextField.hpp"
#include "support/LogCapture.hpp"
#include "support/SilentWav.hpp"
#include "support/TempFolder.hpp"
#include "support/Touch.hpp"
#include "support/Traced.hpp"

using namespace llyfr;
using namespace llyfr::book;
using json = nlohmann::json;
using test::swipe_symbol;

namespace {

// The square is drawn from the clip's own origin, so a clip placed at (600, 100) covers 600..660 x
// 100..160. The taps and releases in the tests are aimed with that in mind.
std::shared_ptr<Clip> arrow() {
    auto a = std::make_shared<Clip>();
    auto s = std::make_shared<Shape>();
    s->begin_fill(Color::rgb(0x3060C0));
    s->draw_rect(0, 0, 60, 60);
    s->end_fill();
    a->add_child(s);
    return a;
}

// The members stand in the argument order of change_page, because the brace list there fills them
// by position.
struct Request {
    std::string path, transition;
    bool hide_toolbar;
    Seconds trans_speed;
};

// A page as the basic page lays one out: a picture to press on, the two arrows, the layer.
class TestPage : public IPageHolder, public PageSwipeControl::Owner {
public:
    // Made before the constructor body runs, which places them. The page keeps them alive; the
    // control gets bare pointers through owner_btn_left and owner_btn_right.
    std::shared_ptr<Clip> btn_left = arrow(), btn_right = arrow();
    std::vector<Request> requests;

    // The picture goes in before the arrows, so that it lies beneath them and a tap at an arrow
    // reaches the arrow.
    TestPage() {
        auto back = std::make_shared<Shape>();
        back->begin_fill(Color::rgb(0xE0F0E0));
        back->draw_rect(0, 0, 1024, 768);
        back->end_fill();
        add_child(back);
        btn_left->set_position(-25, 355);
        btn_right->set_position(1050, 410);
        // Turned half round about its origin, the square reaches up and to the left of its
        // position: it covers 990..1050 x 350..410, which is where forward() taps.
        btn_right->set_rotation(180);
        add_child(btn_left);
        add_child(btn_right);
    }
    void init(const PageContext&) override {}
    void cleanUp() override {}
    Clip& owner_clip() override { return *this; }
    Clip* owner_btn_left() override { return btn_left.get(); }
    Clip* owner_btn_right() override { return btn_right.get(); }
    // Recording is all that happens, so the page stays on the stage and a test can still read its
    // position, the control's state and the number of requests afterwards.
    void change_page(const std::string& path, const std::string& tran, bool hide, Seconds speed) override {
        requests.push_back({path, tran, hide, speed});
    }
};

// The second block alone gives a pos_y, and with a fraction: the start test expects its clip at
// 600 and the first block's at 660. The bold tags in the first text must not show up in the
// field's plain text.
const char* THREE_BLOCKS = R"(<settings><page/>
  <texts>
    <text><![CDATA[Mae <b>Dorrik</b> yn cysgu.]]></text>
    <text pos_y="600.7"><![CDATA[Mae'r haul yn codi.]]></text>
    <text><![CDATA[Bore da, Dorrik!]]></text>
  </texts>
  <voice_overs>
    <voice_over object_path="audio/n0.wav" highlight_stamps="Mae:100,Dorrik:400,yn:700,cysgu.:900,undefined:1200,"/>
    <voice_over object_path="audio/n1.wav" highlight_stamps="Mae'r:100,haul:400,yn:600,codi.:800,undefined:1000,"/>
    <voice_over object_path="audio/n2.wav" highlight_stamps="Bore:100,da,:300,Dorrik!:500,undefined:800,"/>
  </voice_overs></settings>)";

// One text and no voice-over, so nothing is narrated and one step forward already leaves the text
// behind.
const char* ONE_BLOCK = R"(<settings><texts><text>Un</text></texts></settings>)";
const char* NO_TEXT = R"(<settings><page/></settings>)";

// One category of three pages in a row. Page b has a neighbour on both sides, a has none on its
// left and c none on its right, and tests choose among them to allow or forbid a page turn.
const char* CATALOGUE = R"(<settings><menu_buttons><button visible="yes" submenu_node="story"/></menu_buttons>
  <story><page path="swf/story/a"/><page path="swf/story/b"/><page path="swf/story/c"/></story></settings>)";

// Members are built in the order they are declared, and the order matters: the platform's
// configuration needs the folder, and the variables hold on to the platform.
struct Fixture {
    test::TempFolder book;
    Platform platform;
    GlobalVars vars{platform};
    PageNodes nodes;
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<PageSwipeControl> control;
    std::vector<std::string> steps;

    // Static, because it runs while the platform member is still being built. It also writes the
    // three narrations of 1.5 s, so the files exist before the platform is given the folder.
    static PlatformConfig config(const test::TempFolder& book, double fps) {
        for (int i = 0; i < 3; ++i)
            book.write("audio/n" + std::to_string(i) + ".wav", test::silent_wav(1500));
        PlatformConfig c;
        c.book_dir = book.path();
        c.ticks_per_second = fps;
        return c;
    }
    // `at`: the page being shown ("swf/story/b" has neighbours on both sides).
    explicit Fixture(const char* xml = THREE_BLOCKS, const std::string& at = "swf/story/b",
                     const std::string& trans = "slide_right", double fps = 30,
                     ReadAlong* read_along = nullptr, bool auto_read = false)
        : platform(config(book, fps)) {
        // Switched on before the control starts, since the first step already happens inside init
        // and must be in the trace for step_times to count it.
        platform.trace().set_capture(true);
        vars.init();
        // Set before the control starts, so that reading aloud is already on when the first step
        // is taken.
        if (auto_read) vars.set_auto_read(true);
        nodes.init(*XmlDocument::parse(CATALOGUE, "xml/settings.xml"));
        // The current page decides which neighbours the control finds, and so which arrows show
        // and which path a page turn asks for.
        nodes.set_current_page(at);
        platform.stage().add_child(page);
        control = std::make_shared<PageSwipeControl>(platform, swipe_symbol());
        // Listening has to begin before init, which raises the first step event itself: steps
        // holds one entry as soon as the Fixture is built. The lambda keeps a pointer to this
        // Fixture, so a Fixture must stay where it was made.
        for (auto* s : {PageSwipeControl::SWIPE_0, PageSwipeControl::SWIPE_1, PageSwipeControl::SWIPE_2,
                        PageSwipeControl::SWIPE_3})
            control->add_event_listener(s, [this](Event& e) { steps.push_back(e.type()); });
        control->use_read_along(read_along);
        // The description is parsed under one fixed file name, whatever page is being shown. The
        // test of the overlong block looks for that name in the log.
        control->init(
            platform.stage(), *page, &nodes,
            std::make_shared<const PageDescription>(PageDescription::parse(xml, "swf/story/b_cy.xml")), &vars,
            true, trans);
        page->add_child(control);
    }

    void step(int ticks = 1) { test::ticks(platform, ticks); }
    void tap(Point p) { test::tap(platform, p); }
    // Both points lie inside the arrows' squares: (1010, 380) in 990..1050 x 350..410, and (10,
    // 380) in -25..35 x 355..415.
    void forward() { tap({1010, 380}); }
    void back() { tap({10, 380}); }
    // As a script's drag: press, one move a tick, the last together with the release.
    void drag(double x0, double x1, int ticks, double y = 300) {
        // The pointer is brought to the start before the press, so the jump from its last place is
        // not part of the drag.
        platform.input().move({x0, y});
        platform.input().press({x0, y});
        step();
        for (int i = 1; i <= ticks; ++i) {
            // Worked out from the start each time rather than added up, so the last move lands
            // exactly on x1. For example, 300 to 350 in 20 ticks goes 2.5 px a tick and ends on
            // 350.
            double x = x0 + (x1 - x0) * i / ticks;
            platform.input().move({x, y});
            if (i == ticks) platform.input().release({x, y});
            step();
        }
    }
    // A drag in time rather than ticks: the press at `x0`, then each move (seconds after the
    // press, x) at the first tick at or after its time, then the release at `release_at`.
    struct Move {
        Seconds t;
        double x;
    };
    // Moves must be sorted by time, because they are taken from the front and the scan stops at
    // the first one that is not yet due.
    void drag_in_time(double x0, const std::vector<Move>& moves, Seconds release_at, double y = 300) {
        platform.input().move({x0, y});
        platform.input().press({x0, y});
        step();
        // Read after the press has had its tick, so the times of the moves count from the moment
        // the control could have seen the press.
        const Seconds start = platform.scheduler().now();
        double x = x0;
        size_t next = 0;
        for (bool released = false; !released;) {
            // The time of the coming tick, counted from the press. The small addition keeps
            // rounding from pushing a move due exactly on a tick to the next one: at 30 ticks a
            // second a move at 1/30 s goes out before the first step, at 60 before the second.
            const Seconds t =
                platform.scheduler().now() + platform.scheduler().tick_interval() - start + 1e-6;
            // Several moves can fall due in one tick. With a move every 1/60 s at 30 ticks a
            // second, two are sent before each step, and x keeps the later one for the release.
            for (; next < moves.size() && moves[next].t <= t; ++next) {
                x = moves[next].x;
                platform.input().move({x, y});
            }
            // Checked after the moves, so a move due at the same time as the release still comes
            // first. Moves later than the releasing tick are not sent.
            if (release_at <= t) {
                platform.input().release({x, y});
                released = true;
            }
            step();
        }
    }
    std::vector<json> events(const std::string& kind) { return test::traced(platform.trace(), kind); }
    // Files in the order they started, repeats included, so a narration that starts again appears
    // twice. Sounds on other channels, such as music, are left out.
    std::vector<std::string> narrations() {
        std::vector<std::string> out;
        for (auto& e : events("sound_play"))
            if (e["channel"] == "narration") out.push_back(e["file"]);
        return out;
    }
    // Frame 1 marks the blocks up to and including the current one and frame 2 those still to
    // come: {1, 2, 2} on the first of three blocks, {1, 1, 2} on the second, {1, 1, 1} on the
    // last.
    std::vector<int> frames() const {
        return {control->state().swipe_1->current_frame(), control->state().swipe_2->current_frame(),
                control->state().swipe_3->current_frame()};
    }
    // What a drag would move: the current block, or the page itself once no text is left. The lock
    // lasts for this expression alone, so use the pointer at once and do not keep it.
    DisplayObject* moving() const { return control->state().swiping_object.lock().get(); }
};

}  // namespace

// [SECTION] start

TEST(PageSwipeControl, StartsOnTheFirstBlockAndNarratesItASecondLater) {
    Fixture f;
    EXPECT_EQ(f.control->state().current_text, 3);
    EXPECT_EQ(f.control->state().max_text, 4);
    EXPECT_EQ(f.frames(), (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(f.moving(), f.control->state().swipe_1.get());
    EXPECT_EQ(f.steps, std::vector<std::string>{"swipe0"});
    auto* tf = dynamic_cast<TextField*>(f.control->state().swipe_1->child_by_name("bubble_txt"));
    EXPECT_EQ(tf->text(), "Mae Dorrik yn cysgu.");
    EXPECT_EQ(f.control->state().swipe_1->y(), 660);
    EXPECT_EQ(f.control->state().swipe_2->y(), 600);
    EXPECT_TRUE(f.page->btn_left->visible() && f.page->btn_right->visible());

    // 29 ticks are 0.97 s and 31 are 1.03 s, so the two checks close in on the one-second wait
    // from both sides.
    f.step(29);
    EXPECT_TRUE(f.narrations().empty());
    f.step(2);
    EXPECT_EQ(f.narrations(), std::vector<std::string>{"audio/n0.wav"});
    // The marks layer stands where the text does.
    auto* layer = f.control->state().swipe_1->child_by_name("highlight_sprite");
    EXPECT_EQ(layer->x(), tf->x());
    EXPECT_EQ(layer->y(), tf->y());
}

TEST(PageSwipeControl, AnOverlongBlockIsCutWithALogLineNamingItsLine) {
    std::string xml = "<settings><texts>\n<text>" + std::string(70000, 'a') + "</text></texts></settings>";
    // In place before the Fixture is built, since the cut is logged while the control is starting.
    test::LogCapture log;
    Fixture f(xml.c_str());
    auto* tf = dynamic_cast<TextField*>(f.control->state().swipe_1->child_by_name("bubble_txt"));
    EXPECT_EQ(tf->length(), TextField::MAX_CHARS);
    EXPECT_EQ(log.count_containing({"swf/story/b_cy.xml:2: ", "bubble_txt", "70000 characters"}), 1u);
}

TEST(PageSwipeControl, ArrivingBackFromTheNextPageStartsOnTheLastBlock) {
    // The transition alone tells the control that the reader came from the next page; the page and
    // its texts are the same as in the start test.
    Fixture f(THREE_BLOCKS, "swf/story/b", "slide_left");
    // -888 is where a block stands once it has slid out to the left. The first two are put there
    // at the start without sliding, and the third stands at 0, in view.
    EXPECT_EQ(f.control->state().swipe_1->x(), -888);
    EXPECT_EQ(f.control->state().swipe_2->x(), -888);
    EXPECT_EQ(f.control->state().swipe_3->x(), 0);
    EXPECT_EQ(f.control->state().current_text, 1);
    EXPECT_EQ(f.frames(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(f.steps, std::vector<std::string>{"swipe2"});
    f.step(32);
    EXPECT_EQ(f.narrations(), std::vector<std::string>{"audio/n2.wav"});

    // With two blocks the last one is the second, so the event is swipe1: the events number the
    // steps from zero, not the blocks left.
    const char* two = "<settings><texts><text>a</text><text>b</text></texts></settings>";
    Fixture g(two, "swf/story/b", "slide_left");
    EXPECT_EQ(g.control->state().swipe_1->x(), -888);
    EXPECT_EQ(g.control->state().swipe_2->x(), 0);
    EXPECT_FALSE(g.control->state().swipe_3->visible());
    EXPECT_EQ(g.steps, std::vector<std::string>{"swipe1"});
}

TEST(PageSwipeControl, PagesWithoutTextTurnAtTheFirstStep) {
    // One text more than the three block clips can show. Such a page is expected to behave exactly
    // like one without text.
    const char* four =
        "<settings><texts><text>1</text><text>2</text><text>3</text><text>4</text></texts></settings>";
    // Reached back from the next page, such a page arrives on its one step as well, so what
    // that step sets shows at once and one press leads on.
    for (auto [xml, trans] : {std::pair{NO_TEXT, "slide_right"},
                              {four, "slide_right"},
                              {NO_TEXT, "slide_left"},
                              {four, "slide_left"}}) {
        SCOPED_TRACE(std::string(xml) + " " + trans);
        Fixture f(xml, "swf/story/b", trans);
        EXPECT_EQ(f.control->state().current_text, 0);
        EXPECT_FALSE(f.control->state().swipe_1->visible() || f.control->state().swipe_2->visible() ||
                     f.control->state().swipe_3->visible());
        EXPECT_EQ(f.steps, std::vector<std::string>{"swipe0"});
        EXPECT_EQ(f.moving(), f.page.get());
        // current_text is already 0, so this one press asks for the page and there is no block to
        // slide away first.
        f.forward();
        ASSERT_EQ(f.page->requests.size(), 1u);
        EXPECT_EQ(f.page->requests[0].path, "swf/story/c");
    }
}

// [SECTION] arrows

TEST(PageSwipeControl, ForwardArrowStepsEveryBlockThenTurnsThePage) {
    Fixture f;
    // 40 ticks are 1.33 s. The narration began at 1 s and lasts 1.5 s, so it is still playing when
    // the arrow is pressed.
    f.step(40);  // narration 0 is playing
    ASSERT_EQ(f.platform.audio().playing_count(), 1u);

    f.forward();
    EXPECT_EQ(f.platform.audio().playing_count(), 0u) << "the arrow stops the narration";
    EXPECT_EQ(f.steps, (std::vector<std::string>{"swipe0", "swipe1"}));
    EXPECT_EQ(f.frames(), (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(f.moving(), f.control->state().swipe_2.get());
    // Long enough for both the slide and the one-second wait before the second narration.
    f.step(32);
    EXPECT_EQ(f.control->state().swipe_1->x(), -888) << "the first block slid away";
    EXPECT_EQ(f.narrations(), (std::vector<std::string>{"audio/n0.wav", "audio/n1.wav"}));

    // These two presses take current_text from 2 to 0. The second raises swipe3, the step past the
    // last block, which by itself does not ask for a page; the press after it does.
    f.forward();
    f.forward();
    EXPECT_EQ(f.steps, (std::vector<std::string>{"swipe0", "swipe1", "swipe2", "swipe3"}));
    EXPECT_EQ(f.control->state().current_text, 0);
    EXPECT_TRUE(f.page->requests.empty());
    f.forward();
    ASSERT_EQ(f.page->requests.size(), 1u);
    EXPECT_EQ(f.page->requests[0].path, "swf/story/c");
    EXPECT_EQ(f.page->requests[0].transition, "slide_right");
    EXPECT_TRUE(f.page->requests[0].hide_toolbar);
    EXPECT_EQ(f.page->requests[0].trans_speed, 1);
    // Once the page has asked to go, the control takes no more steps. The keys test checks the
    // same state with a key press.
    EXPECT_TRUE(f.control->state().disabled);
}

TEST(PageSwipeControl, OneBlockSlidesAwayThenThePageTurns) {
    Fixture f(ONE_BLOCK);
    f.forward();
    EXPECT_EQ(f.steps, (std::vector<std::string>{"swipe0", "swipe1"}));
    EXPECT_TRUE(f.page->requests.empty());
    f.forward();
    ASSERT_EQ(f.page->requests.size(), 1u);
}

TEST(PageSwipeControl, BackArrowOnTheFirstBlockOfACategory) {
    // Page a is the first of its category, so there is no page to go back to and the back arrow is
    // hidden from the start.
    Fixture f(THREE_BLOCKS, "swf/story/a");
    EXPECT_FALSE(f.page->btn_left->visible());
    f.step(40);
    // The hidden arrow's release, by its key.
    f.platform.input().key_down("Left");
    f.step();
    EXPECT_EQ(f.control->state().current_text, 3);
    // A step back on the first block begins that block again: swipe0 is raised a second time and
    // its narration plays once more after the usual wait.
    EXPECT_EQ(f.steps, (std::vector<std::string>{"swipe0", "swipe0"}));
    EXPECT_FALSE(f.page->btn_left->visible());
    f.step(32);
    EXPECT_EQ(f.narrations(), (std::vector<std::string>{"audio/n0.wav", "audio/n0.wav"}));
    EXPECT_TRUE(f.page->requests.empty());
}

TEST(PageSwipeControl, BackArrowBeforeTheFirstBlockAsksForTheLeftPage) {
    Fixture f;
    f.forward();
    // Gives the first block time to slide out, so that its return to 0 below is a real movement.
    f.step(30);
    f.back();
    EXPECT_EQ(f.steps, (std::vector<std::string>{"swipe0", "swipe1", "swipe0"}));
    f.step(30);
    EXPECT_EQ(f.control->state().swipe_1->x(), 0) << "the first block came back";
    // The first block is current again and page b has a left neighbour, so this press leaves the
    // page instead of stepping.
    f.back();
    ASSERT_EQ(f.page->requests.size(), 1u);
    EXPECT_EQ(f.page->requests[0].path, "swf/story/a");
    EXPECT_EQ(f.page->requests[0].transition, "slide_left");
    // The page was not dragged: no distance, so the toolbar is left as it is.
    EXPECT_FALSE(f.page->requests[0].hide_toolbar);
}

TEST(PageSwipeControl, ForwardArrowOfTheLastPageShowsWhileALaterBlockExists) {
    const char* two = "<settings><texts><text>a</text><text>b</text></texts></settings>";
    struct Case {
        const char* what;
        const char* xml;
        const char* trans;
        // Forward presses on the arrow, and whether it shows before each and after the last.
        std::vector<bool> shown;
    } cases[] = {
        {"three blocks", THREE_BLOCKS, "slide_right", {true, true, false}},
        {"two blocks", two, "slide_right", {true, false}},
        {"one block", ONE_BLOCK, "slide_right", {false}},
        {"no text", NO_TEXT, "slide_right", {false}},
        {"back on the last block", THREE_BLOCKS, "slide_left", {false}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.xml, "swf/story/c", c.trans);
        // Presses are made just where the arrow is expected to show, so a row of {true, true,
        // false} means two presses and three looks. The last entry is false in every row and
        // leaves the test where the arrow is hidden.
        for (size_t i = 0; i < c.shown.size(); ++i) {
            EXPECT_EQ(f.page->btn_right->visible(), c.shown[i]) << "before press " << i;
            if (c.shown[i]) f.forward();
        }
        // Where it is hidden, neither a tap there nor its key slides the last text away.
        const int at = f.control->state().current_text;
        f.forward();
        f.platform.input().key_down("Right");
        f.step(30);
        EXPECT_EQ(f.control->state().current_text, at);
        // At 1 the last block is the one that would move. The row without text has no block to
        // look at.
        if (at == 1) {
            EXPECT_EQ(f.moving()->x(), 0) << "the last block stays in view";
        }
        EXPECT_TRUE(f.page->requests.empty());
    }
    // Stepping back from the last block brings the arrow back.
    Fixture f(two, "swf/story/c");
    f.forward();
    ASSERT_FALSE(f.page->btn_right->visible());
    f.back();
    EXPECT_TRUE(f.page->btn_right->visible());
}

TEST(PageSwipeControl, EveryStepStopsAllSound) {
    Fixture f;
    // Five seconds long, so it cannot have run out by the time of the check: if it has stopped,
    // the step stopped it.
    auto music = SoundLoader::decode_bytes("music.wav",
                                           [] {
                                               auto s = test::silent_wav(5000);
                                               return std::vector<uint8_t>(s.begin(), s.end());
                                           }())
                     .sound;
    // Played on a channel of its own and not started by the control, which shows that a step
    // silences more than the narration.
    auto channel = f.platform.audio().play(music, {0, 1, 0, "music"});
    f.forward();
    EXPECT_FALSE(channel.playing());
}

// [SECTION] drags

// Speeds count in time, so every row holds at any tick rate.
TEST(PageSwipeControl, DragsStepWhenFarOrFastAndSpringBackOtherwise) {
    using Move = Fixture::Move;
    // `n` moves of `px` to the left, one every `period` seconds, from x 700.
    auto every_frame = [](int n, double px, Seconds period = 1 / 30.0) {
        std::vector<Move> m;
        for (int i = 1; i <= n; ++i) m.push_back({i * period, 700 - px * i});
        return m;
    };
    // A drag of 40 px, a rest, then `px` in one move at 0.5 s.
    auto after_pause = [](double px) {
        return std::vector<Move>{{1 / 30.0, 680}, {2 / 30.0, 660}, {0.5, 660 - px}};
    };
    const Seconds frame = 1 / 30.0;
    // The rows lie close around two limits. By distance, 301 px in a second steps on and 300 px
    // does not. By speed, 16 px in the last 1/30 s (480 px a second) steps on and 15 px (450) does
    // not. A fast drag loses its speed if the finger rests 150 ms before the release, and neither
    // limit helps where there is no page to the right of the last block.
    struct Case {
        const char* what;
        std::vector<Move> moves;
        Seconds release_at;
        int current_after;  // 3: still block 1
        // The page shown ("swf/story/c" has nothing on its right) and the forward steps
        // taken before the drag.
        const char* at = "swf/story/b";
        int steps_before = 0;
    } cases[] = {
        {"301 px, slowly", every_frame(30, 301 / 30.0), 1.0, 2},
        {"300 px, slowly", every_frame(30, 10), 1.0, 3},
        {"20 px every 1/30 s, released with the last move", every_frame(5, 20), 5 * frame, 2},
        {"20 px every 1/30 s, released 1/30 s after the last move", every_frame(5, 20), 6 * frame, 2},
        {"16 px in the last 1/30 s after a pause", after_pause(16), 0.5 + frame, 2},
        {"15 px in the last 1/30 s after a pause", after_pause(15), 0.5 + frame, 3},
        {"14 px every 1/30 s", every_frame(5, 14), 5 * frame, 3},
        {"10 px every 1/60 s, released with the last move", every_frame(10, 10, 1 / 60.0), 10 / 60.0, 2},
        {"20 px every 1/30 s, released 150 ms after the last move", every_frame(5, 20), 5 * frame + 0.15, 3},
        {"3 px: a tap", {{frame, 697}}, frame, 3},
        {"301 px on the last block of the last page: springs back", every_frame(30, 301 / 30.0), 1.0, 1,
         "swf/story/c", 2},
        {"20 px every 1/30 s on the last block of the last page: springs back", every_frame(5, 20), 5 * frame,
         1, "swf/story/c", 2},
    };
    for (double fps : {30.0, 60.0}) {
        for (auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(int(fps)) + " ticks a second");
            Fixture f(THREE_BLOCKS, c.at, "slide_right", fps);
            for (int i = 0; i < c.steps_before; ++i) f.forward();
            // Lets earlier slides finish and the narration of the current block begin, so the drag
            // starts from a block at rest.
            f.platform.run_for(1.4);
            const int before = f.control->state().current_text;
            const size_t steps = f.steps.size();
            f.drag_in_time(700, c.moves, c.release_at);
            EXPECT_EQ(f.control->state().current_text, c.current_after);
            EXPECT_EQ(f.steps.size(), steps) << "drags raise no step events";
            f.platform.run_for(1.4);
            // The clip under the finger. The rows start on the first block or, after two steps, on
            // the last, so before is 3 or 1 here.
            Clip* left = before == 3 ? f.control->state().swipe_1.get() : f.control->state().swipe_3.get();
            if (c.current_after < before) {
                EXPECT_EQ(left->x(), -888);
                // A drag raises no step event, but the new block is narrated all the same.
                EXPECT_EQ(f.narrations().back(), "audio/n1.wav");
            } else {
                EXPECT_EQ(left->x(), 0) << "back in view";
                EXPECT_TRUE(f.page->requests.empty());
            }
        }
    }
}

// Where the finger ends a drag, a button may take the release and stop it there.
TEST(PageSwipeControl, ReleasesOverButtonsAndArrows) {
    // Drag mode: the arrows are there but transparent; the basic button covers 600..660 x 100..160,
    // the back arrow -25..35 x 355..415.
    struct Case {
        const char* what;
        bool from_block_2;  // else block 1 is current
        Point from, to;
        int ticks;
        int current_after;
        size_t clicks;
    } cases[] = {
        {"a forward swipe ending on the invisible back arrow", false, {400, 380}, {10, 380}, 5, 2, 0},
        {"a swipe ending on a basic button", false, {900, 130}, {630, 130}, 5, 2, 0},
        {"a press on the invisible back arrow, then a drag right", true, {10, 380}, {400, 380}, 5, 3, 0},
        {"a 2 px tap on the invisible back arrow", true, {10, 380}, {12, 380}, 1, 3, 0},
        {"a press elsewhere that never became a swipe, released on the button",
         false,
         {630, 600},
         {630, 130},
         3,
         3,
         1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // Makes the arrows transparent without taking them away: the row with the 2 px tap expects
        // the back arrow to answer still.
        f.control->alpha_arrows();
        if (c.from_block_2) {
            // A key rather than a tap brings in the second block, which keeps the pointer out of
            // the test until the press that matters.
            f.platform.input().key_down("Right");
            f.step(40);
            ASSERT_EQ(f.control->state().current_text, 2);
        }
        auto button = std::make_shared<BasicButton>();
        auto face = arrow();
        face->set_position(600, 100);
        button->set_the_mc(face);
        f.page->add_child(button);
        button->enableBtn();
        size_t clicks = 0;
        button->add_event_listener(ButtonClicked::BUTTON_CLICKED, [&](Event&) { ++clicks; });
        f.step();

        f.platform.input().move(c.from);
        f.platform.input().press(c.from);
        f.step();
        for (int i = 1; i <= c.ticks; ++i) {
            Point p{c.from.x + (c.to.x - c.from.x) * i / c.ticks,
                    c.from.y + (c.to.y - c.from.y) * i / c.ticks};
            f.platform.input().move(p);
            // The release shares a tick with the last move, so the control sees both at once while
            // the pointer is over the button or arrow.
            if (i == c.ticks) f.platform.input().release(p);
            f.step();
        }
        EXPECT_EQ(f.control->state().current_text, c.current_after);
        EXPECT_EQ(clicks, c.clicks);
        // The drag is over: nothing follows the pointer, and the keys step again.
        EXPECT_FALSE(f.control->state().tween_started);
        f.step(40);
        // Taken after the slide has come to rest. The pointer then moves with nothing pressed, and
        // the block must stay where it is.
        const double x = f.control->state().swipe_1->x();
        f.platform.input().move({100, 130});
        f.step();
        EXPECT_EQ(f.control->state().swipe_1->x(), x);
        // One step further from wherever the row ended, 2 to 1 or 3 to 2: a drag that was not
        // closed properly would block it.
        f.platform.input().key_down("Right");
        f.step();
        EXPECT_EQ(f.control->state().current_text, c.current_after - 1);
    }
}

TEST(PageSwipeControl, ADraggedBlockStaysBetweenItsEnds) {
    Fixture f;
    f.platform.input().move({500, 300});
    f.platform.input().press({500, 300});
    f.step();
    // Runs back and forth past both ends. From the press at 500, x 900 would put the block at 400
    // and x -600 at -1100; it has to stop at 0 and at -888 instead.
    for (double x : {480.0, 200.0, 900.0, 100.0, -600.0}) {
        f.platform.input().move({x, 300});
        f.step();
        EXPECT_GE(f.control->state().swipe_1->x(), -888);
        EXPECT_LE(f.control->state().swipe_1->x(), 0);
    }
    EXPECT_EQ(f.control->state().swipe_1->x(), -888);
    EXPECT_EQ(f.control->state().swipe_dir, PageSwipeControl::SWIPE_LEFT);
}

TEST(PageSwipeControl, AShortBackSwipeStillBringsThePreviousBlockIn) {
    Fixture f;
    f.forward();
    f.step(40);
    ASSERT_EQ(f.control->state().current_text, 2);
    // 2.5 px a tick is 75 px a second, and 50 px is short too, so a forward drag like this would
    // spring back. Going back has no such limits.
    f.drag(300, 350, 20);  // 50 px to the right, slowly
    EXPECT_EQ(f.control->state().current_text, 3);
    f.step(40);
    EXPECT_EQ(f.control->state().swipe_1->x(), 0);
    EXPECT_EQ(f.frames(), (std::vector<int>{1, 2, 2}));
}

TEST(PageSwipeControl, ARecognisedSwipeStopsTheNarration) {
    Fixture f;
    f.step(40);
    ASSERT_EQ(f.platform.audio().playing_count(), 1u);
    f.platform.input().move({700, 300});
    f.platform.input().press({700, 300});
    f.step();
    f.platform.input().move({698, 300});
    f.step();
    EXPECT_EQ(f.platform.audio().playing_count(), 1u) << "2 px is no swipe yet";
    f.platform.input().move({690, 300});
    f.step();
    EXPECT_EQ(f.platform.audio().playing_count(), 0u);
}

TEST(PageSwipeControl, DraggingPastTheLastBlockTurnsThePage) {
    Fixture f(ONE_BLOCK);
    // With the only block gone, the drag takes hold of the page itself.
    f.forward();
    ASSERT_EQ(f.control->state().current_text, 0);
    f.drag(800, 400, 20);
    ASSERT_EQ(f.page->requests.size(), 1u);
    EXPECT_EQ(f.page->requests[0].transition, "slide_right");
    EXPECT_TRUE(f.page->requests[0].hide_toolbar);
    // The page stays where the finger left it; the page loader slides on from there.
    EXPECT_EQ(f.page->x(), -400);
}

TEST(PageSwipeControl, ABackDragThatEndsFarForwardLeavesThePageInPlace) {
    Fixture f;
    f.platform.input().move({300, 300});
    f.platform.input().press({300, 300});
    f.step();
    f.platform.input().move({340, 300});  // backwards: the page itself follows
    f.step();
    ASSERT_EQ(f.moving(), f.page.get());
    // Now 400 px to the left of the press, far enough for a forward step. Since the drag set out
    // backwards, it must neither step forward nor ask for a page, and the page returns to 0.
    f.platform.input().move({-100, 300});
    f.platform.input().release({-100, 300});
    f.step(40);
    EXPECT_TRUE(f.page->requests.empty());
    EXPECT_EQ(f.page->x(), 0);
    EXPECT_EQ(f.control->state().current_text, 3);
}

TEST(PageSwipeControl, SwipingOffMakesDragsDoNothing) {
    Fixture f;
    f.control->disable_swipe();
    // 500 px in ten ticks is beyond both the distance and the speed limit, so the switch alone
    // holds the block in place.
    f.drag(800, 300, 10);
    f.step(30);
    EXPECT_EQ(f.control->state().current_text, 3);
    EXPECT_EQ(f.control->state().swipe_1->x(), 0);
}

TEST(PageSwipeControl, CancelPutsTheBlockBackWithoutNarration) {
    Fixture f;
    f.step(40);
    f.platform.input().move({700, 300});
    f.platform.input().press({700, 300});
    f.step();
    f.platform.input().move({500, 300});
    f.step(2);
    ASSERT_LT(f.control->state().swipe_1->x(), -100);
    // Counted before the cancel, since a drag that springs back by cancelling must not start the
    // narration again.
    const size_t heard = f.narrations().size();
    f.control->cancel_swipe();
    // Checked with no tick in between: the cancel puts the block back at once rather than sliding
    // it.
    EXPECT_EQ(f.control->state().swipe_1->x(), 0);
    EXPECT_EQ(f.control->state().current_text, 3);
    EXPECT_FALSE(f.control->state().tween_started);
    // The finger had gone 200 px in one tick, enough to step on by speed, so this shows that a
    // late release after a cancel is ignored.
    f.platform.input().release({500, 300});
    f.step(40);
    EXPECT_EQ(f.narrations().size(), heard);
    EXPECT_EQ(f.control->state().current_text, 3);

    f.control->cancel_swipe();  // no touch: nothing
    EXPECT_EQ(f.control->state().current_text, 3);
}

// [SECTION] keys and switches

TEST(PageSwipeControl, ArrowKeysFollowTheWayThePageTurns) {
    struct Case {
        // The keys work as long as either way of turning is left, arrows or swiping, even when the
        // arrows cannot be seen. Just the row with both switched off ignores them, and there
        // current_text stays 3 throughout.
        const char* what;
        bool swipe_off, alpha, arrows_off;
        bool steps;
    } cases[] = {
        {"arrows", true, false, false, true},
        {"swiping, arrows hidden", false, true, false, true},
        {"swiping, no arrows", false, false, true, true},
        {"neither", true, false, true, false},
    };
    for (auto& c : cases) {
        Fixture f;
        if (c.swipe_off) f.control->disable_swipe();
        if (c.alpha) f.control->alpha_arrows();
        if (c.arrows_off) f.control->disable_arrows();
        f.platform.input().key_down("Right");
        f.step();
        EXPECT_EQ(f.control->state().current_text, c.steps ? 2 : 3) << c.what;
        f.platform.input().key_down("Left");
        f.step();
        EXPECT_EQ(f.control->state().current_text, 3) << c.what;
    }
    Fixture f(ONE_BLOCK);
    // The first press slides the block away and the second asks for the page, after which the
    // control is disabled.
    f.forward();
    f.forward();
    ASSERT_TRUE(f.control->state().disabled);
    f.platform.input().key_down("Right");
    f.step();
    EXPECT_EQ(f.page->requests.size(), 1u) << "no key acts once the page has asked to go";
}

TEST(PageSwipeControl, SpaceStartsTheNarrationAgain) {
    Fixture f;
    // 45 ticks are 1.5 s, so the narration is half a second in and would go on by itself.
    f.step(45);
    ASSERT_EQ(f.narrations().size(), 1u);
    f.platform.input().key_down("Space");
    // Two ticks are enough: a restart by key skips the one-second wait that follows a step. One
    // sound playing afterwards shows that the earlier run was stopped, not doubled.
    f.step(2);
    EXPECT_EQ(f.narrations(), (std::vector<std::string>{"audio/n0.wav", "audio/n0.wav"}));
    EXPECT_EQ(f.platform.audio().playing_count(), 1u);
}

TEST(PageSwipeControl, SwitchesReachTheNarration) {
    Fixture f;
    // Switched off after the start but before the narration begins, so it has to pick up the
    // settings at the moment it plays.
    f.vars.set_text_voiceover(false);
    f.vars.set_text_hightlight(false);
    f.step(32);
    // The sound is still played, at volume 0, because the word marks go on running beside it.
    EXPECT_EQ(f.events("sound_play").back()["volume"], 0.0);
    auto* layer = f.control->state().swipe_1->child_by_name("highlight_sprite");
    EXPECT_FALSE(layer->visible());
    f.step(8);
    EXPECT_FALSE(f.events("word_mark").empty()) << "silent and hidden, the marks still run";
    f.control->highlights_on();
    EXPECT_TRUE(layer->visible());
    // From here on no ticks are run, so each switch has to reach the running narration at once.
    f.control->voiceover_on();
    EXPECT_DOUBLE_EQ(f.control->state().sound_control->state().voice_channel.volume(), 1.0);
    f.control->voiceover_off();
    EXPECT_DOUBLE_EQ(f.control->state().sound_control->state().voice_channel.volume(), 0.0);
}

TEST(PageSwipeControl, CleanUpLeavesNothingBehind) {
    Fixture f;
    auto& sched = f.platform.scheduler();
    // Counted once the control has started, as the level that cleaning up must come back to.
    const size_t before = sched.tick_listener_count();
    f.step(40);
    // Pressed and not released, so that cleaning up happens in the middle of a touch, with the
    // narration playing too.
    f.platform.input().move({700, 300});
    f.platform.input().press({700, 300});
    f.step(2);
    ASSERT_GT(sched.tick_listener_count(), before);
    f.control->cleanUp();
    f.step();
    EXPECT_EQ(sched.tick_listener_count(), before);
    EXPECT_FALSE(f.control->state().voiceover_tween.connected());
    EXPECT_EQ(f.platform.audio().playing_count(), 0u);
    EXPECT_FALSE(f.page->btn_left->visible() || f.page->btn_right->visible());
    // Neither the key nor a tap where the arrow was may do anything now, and the narration count
    // stays at the one heard before cleaning up.
    f.platform.input().key_down("Right");
    f.forward();
    f.step(40);
    EXPECT_EQ(f.control->state().current_text, 3);
    EXPECT_EQ(f.narrations().size(), 1u);
}

// [SECTION] read-along helps

namespace {

// Keep the result in a variable declared before the Fixture. The control is given a pointer to it,
// and locals are destroyed in reverse order, so it then outlives the control.
ReadAlong reading_to_me() {
    ReadAlongOptions o;
    o.read_to_me = true;
    return ReadAlong(o);
}

// When each step and the page request came, in seconds.
struct Timeline {
    std::vector<double> steps;
    std::vector<std::string> names;
};
// Reads the trace rather than Fixture::steps, because the trace gives the time of each step. The
// first entry is the step taken while starting.
Timeline step_times(Fixture& f) {
    Timeline t;
    for (auto& e : f.events("text_step")) {
        t.steps.push_back(e["t"]);
        t.names.push_back(e["step"]);
    }
    return t;
}

}  // namespace

// Narrations of 1.5 s, each starting a second after its step: each block steps on 1.2 s after
// its narration ends, and the page turns 1.5 s after the step past the last block.
TEST(PageSwipeControl, ReadingToMeStepsAfterEachNarrationAndThenTurnsThePage) {
    auto read_along = reading_to_me();
    Fixture f(THREE_BLOCKS, "swf/story/b", "slide_right", 30, &read_along, true);
    ASSERT_TRUE(f.control->reading_to_me());
    // Steps fall at about 0, 3.7, 7.4 and 11.1 s, and the page turn 1.5 s after the last, at 12.6
    // s. Stopping at 12.5 s and again at 12.7 s catches it from both sides.
    f.platform.run_for(12.5);
    auto t = step_times(f);
    EXPECT_EQ(t.names, (std::vector<std::string>{"swipe0", "swipe1", "swipe2", "swipe3"}));
    ASSERT_EQ(t.steps.size(), 4u);
    // One second of waiting, 1.5 s of narration and 1.2 s after it, with room for one and a half
    // ticks of rounding.
    for (size_t k = 1; k < 4; ++k) EXPECT_NEAR(t.steps[k] - t.steps[k - 1], 1 + 1.5 + 1.2, 1.5 / 30) << k;
    EXPECT_TRUE(f.page->requests.empty()) << "not before 1.5 s";
    f.platform.run_for(0.2);
    ASSERT_EQ(f.page->requests.size(), 1u);
    EXPECT_EQ(f.page->requests[0].path, "swf/story/c");
    EXPECT_EQ(f.page->requests[0].transition, "slide_right");
}

TEST(PageSwipeControl, ReadingToMePausesAtATouchOrAKeyAndGoesOnWithTheChildsStep) {
    struct Case {
        const char* what;
        std::function<void(Fixture&)> touch;
    } cases[] = {
        {"a tap on the picture",
         [](Fixture& f) {
             f.tap({500, 200});
         }},
        {"a tap on a word",
         [](Fixture& f) {
             f.tap({100, 690});
         }},
        {"a key",
         [](Fixture& f) {
             f.platform.input().key_down("Up");
             f.step();
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto read_along = reading_to_me();
        Fixture f(THREE_BLOCKS, "swf/story/b", "slide_right", 30, &read_along, true);
        f.platform.run_for(2);  // narration 0 plays
        c.touch(f);
        EXPECT_TRUE(f.control->read_paused());
        // Without the pause the next step would have come at 3.7 s, well inside this wait.
        f.platform.run_for(5);
        EXPECT_EQ(step_times(f).names.size(), 1u) << "no step of its own";
        f.forward();  // the child steps: reading goes on from the next narration's end
        const double stepped = f.platform.scheduler().now();
        EXPECT_FALSE(f.control->read_paused());
        // Longer than the 3.7 s to the next step and shorter than two of them, so exactly one more
        // step follows: swipe0, the child's swipe1, then swipe2.
        f.platform.run_for(4);
        auto t = step_times(f);
        ASSERT_EQ(t.names.size(), 3u);
        // Allows a tick more than the test above, since the time was read after the whole tap and
        // not at the step itself.
        EXPECT_NEAR(t.steps[2] - stepped, 1 + 1.5 + 1.2, 2.5 / 30);
    }
}

TEST(PageSwipeControl, AnOpenMenuHoldsTheWaitWhichStartsAgainWhenItCloses) {
    auto read_along = reading_to_me();
    Fixture f(THREE_BLOCKS, "swf/story/b", "slide_right", 30, &read_along, true);
    f.platform.run_for(3);  // narration 0 ended at 2.5 s: the step is due at 3.7 s
    read_along.set_menu_open(true);
    EXPECT_TRUE(f.control->read_step_waiting());
    f.platform.run_for(2);
    EXPECT_EQ(step_times(f).names.size(), 1u);
    read_along.set_menu_open(false);
    // When the menu opened 0.7 s of the wait were left. Still no step 1.1 s after it closes means
    // that the full 1.2 s started over, and 0.2 s later it is up.
    f.platform.run_for(1.1);
    EXPECT_EQ(step_times(f).names.size(), 1u) << "the whole wait again";
    f.platform.run_for(0.2);
    EXPECT_EQ(step_times(f).names.size(), 2u);
}

TEST(PageSwipeControl, ReadingToMeWaitsWhereThereIsNothingToRead) {
    // Two texts but one voice-over: the first block is read and steps on, and the second has
    // nothing whose end could move it along, so two steps are expected.
    const char* second_silent = R"(<settings><texts><text>Un</text><text>Dau</text></texts>
      <voice_overs><voice_over object_path="audio/n0.wav" highlight_stamps="Un:100,undefined:500,"/></voice_overs></settings>)";
    // Names a sound the Fixture does not write, so the narration fails to load. Reading then has
    // to wait on the block instead of hurrying past it.
    const char* missing = R"(<settings><texts><text>Un</text></texts>
      <voice_overs><voice_over object_path="audio/none.wav" highlight_stamps="Un:100,undefined:500,"/></voice_overs></settings>)";
    struct Case {
        const char* what;
        const char* xml;
        const char* at;
        size_t steps;
        bool paused;
    } cases[] = {
        {"a block without narration", second_silent, "swf/story/b", 2, true},
        {"a narration that cannot be loaded", missing, "swf/story/b", 1, true},
        {"a page without text", NO_TEXT, "swf/story/b", 1, true},
        {"the last block of the last page", ONE_BLOCK, "swf/story/c", 1, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto read_along = reading_to_me();
        test::LogCapture log;
        Fixture f(c.xml, c.at, "slide_right", 30, &read_along, true);
        f.platform.run_for(10);
        EXPECT_EQ(step_times(f).names.size(), c.steps);
        EXPECT_TRUE(f.page->requests.empty());
    }
    // Off: the store says no, or the book offers no reading to me.
    for (bool offered : {false, true}) {
        ReadAlong none;
        auto read_along = reading_to_me();
        // Each round leaves out one of the two conditions: first the setting is on but the book
        // offers nothing, then the book offers it but the setting is off. Neither may step by
        // itself.
        Fixture f(THREE_BLOCKS, "swf/story/b", "slide_right", 30, offered ? &read_along : &none, !offered);
        f.platform.run_for(10);
        EXPECT_EQ(step_times(f).names.size(), 1u) << offered;
    }
}

TEST(PageSwipeControl, ReadingToMeNeverTurnsAPageThatSaysNo) {
    auto read_along = reading_to_me();
    Fixture f(ONE_BLOCK, "swf/story/b", "slide_right", 30, &read_along, true);
    const char* one = R"(<settings><texts><text>Un</text></texts>
      <voice_overs><voice_over object_path="audio/n0.wav" highlight_stamps="Un:100,undefined:500,"/></voice_overs></settings>)";
    Fixture g(one, "swf/story/b", "slide_right", 30, &read_along, false);
    // Turned on after the start this time, but before the first narration has begun.
    g.vars.set_auto_read(true);
    g.control->set_read_to_me_turns(false);
    // Enough for the step past the text at about 3.7 s and the page turn 1.5 s later, if they were
    // allowed. Refusing the turn holds back the step as well, so the text does not slide away to
    // leave an empty page.
    g.platform.run_for(10);
    EXPECT_EQ(step_times(g).names, std::vector<std::string>{"swipe0"}) << "the last text stays";
    EXPECT_TRUE(g.page->requests.empty());
}

// The first block reads "Mae Dorrik yn cysgu." at 30 px (boxes 48 px tall), its field at
// (60, 668) on the stage.
TEST(PageSwipeControl, EachWordAnswersOverItsGrownBoxesAndTheNearestWins) {
    ReadAlongOptions o;
    o.word_tap = true;
    ReadAlong read_along(o);
    // Character boxes are given relative to the text field, so the field's place on the stage is
    // added to compare them with pointer positions. The index counts characters of the plain text
    // and must be inside it: 4 is the D of Dorrik, 11 and 12 are the two letters of yn.
    auto box_of = [](Fixture& f, size_t i) {
        auto* tf = dynamic_cast<TextField*>(f.control->state().swipe_1->child_by_name("bubble_txt"));
        Rect b = *tf->char_boundaries(i);
        return Rect{b.x + 60, b.y + 668, b.width, b.height};
    };
    Fixture f(THREE_BLOCKS, "swf/story/b", "slide_right", 30, &read_along);
    const Rect dorrik = box_of(f, 4), yn = box_of(f, 11);
    const double yn_right = box_of(f, 12).right(), mid = yn.y + yn.height / 2;
    // Words narrower than 44 px are widened to that, half on each side: one of 30 px gains 7 px
    // left and right. The boxes are 48 px tall already, which is why a point just below the text
    // hits nothing.
    const double grow = (44 - (yn_right - yn.x)) / 2;
    // The rows probe half a pixel on either side of the grown edge, so the word must really have
    // grown for them to mean anything.
    ASSERT_GT(grow, 1) << "short enough to grow";
    struct Case {
        const char* what;
        Point p;
        // The word's place in its block, counted from zero, or empty where no word answers.
        std::optional<int> word;
    } cases[] = {
        {"on Dorrik", {dorrik.x + 1, mid}, 1},
        {"just left of yn, inside its grown box", {yn.x - grow + 0.5, mid}, 2},
        {"left of that, in the space", {yn.x - grow - 0.5, mid}, std::nullopt},
        {"below the text", {yn.x + 5, yn.bottom() + 1}, std::nullopt},
    };
    for (auto& c : cases) EXPECT_EQ(f.control->word_at(1, c.p), c.word) << c.what;

    // One-letter words: their grown boxes overlap, and the nearer word's own box wins.
    const char* letters = R"(<settings><texts><text>a i o</text></texts>
      <voice_overs><voice_over object_path="audio/n0.wav" highlight_stamps="a:100,i:300,o:500,undefined:700,"/></voice_overs></settings>)";
    Fixture g(letters, "swf/story/b", "slide_right", 30, &read_along);
    const Rect a = box_of(g, 0), i = box_of(g, 2);
    // Each letter reaches about half of 44 less its width into the space between them. If the gap
    // is smaller than the two halves together, the grown boxes overlap.
    ASSERT_LT(i.x - a.right(), 44 - a.width) << "the grown boxes overlap";
    // One pixel beyond the first letter and one pixel before the second, both points may lie in
    // two grown boxes, so the distance to the letters themselves has to decide.
    EXPECT_EQ(g.control->word_at(1, {a.right() + 1, mid}), 0);
    EXPECT_EQ(g.control->word_at(1, {i.x - 1, mid}), 1);
    EXPECT_EQ(g.control->word_at(1, {i.x + 1, mid}), 1);

    // Words are known from the narration's time stamps. Without a voice-over, even a point on the
    // text finds none.
    const char* untimed = "<settings><texts><text>Un dau</text></texts></settings>";
    Fixture h(untimed, "swf/story/b", "slide_right", 30, &read_along);
    EXPECT_EQ(h.control->word_at(1, {80, mid}), std::nullopt) << "no word times, no words";
}

TEST(PageSwipeControl, CleanUpLeavesNothingOfTheReadAlongHelpsBehind) {
    ReadAlongOptions o;
    o.word_tap = o.read_to_me = true;
    ReadAlong read_along(o);
    Fixture f(THREE_BLOCKS, "swf/story/b", "slide_right", 30, &read_along, true);
    auto& sched = f.platform.scheduler();
    // Delayed calls are counted as well as tick listeners, because the wait before a step by
    // itself has to be dropped too.
    const size_t ticks = sched.tick_listener_count(), calls = sched.pending_call_count();
    f.platform.run_for(2.6);  // narration 0 has ended: the step is waiting
    ASSERT_TRUE(f.control->read_step_waiting());
    // Held down on a word with the step still waiting, so that cleaning up has both helps to undo
    // at once.
    f.platform.input().move({100, 690});
    f.platform.input().press({100, 690});  // on a word, held
    f.step();
    ASSERT_GT(sched.tick_listener_count(), ticks);
    f.control->cleanUp();
    f.step();
    EXPECT_EQ(sched.tick_listener_count(), ticks);
    // At most, not equal: the first count was taken right at the start, before the first narration
    // had begun, so it need not be the lowest.
    EXPECT_LE(sched.pending_call_count(), calls);
    f.platform.input().release({100, 690});
    // Runs well past 3.7 s, when the waiting step was due, and the release would have completed
    // the tap on the word.
    f.platform.run_for(5);
    EXPECT_TRUE(f.events("word_tap").empty());
    EXPECT_EQ(f.steps, std::vector<std::string>{"swipe0"});
    // Closing a menu starts the wait again for a control that is still listening. The two seconds
    // after it outlast that wait of 1.2 s, so a control still attached would step here.
    read_along.set_menu_open(true);
    read_along.set_menu_open(false);
    f.platform.run_for(2);
    EXPECT_EQ(f.steps, std::vector<std::string>{"swipe0"});
}
