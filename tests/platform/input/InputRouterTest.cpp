/*
 * Feeds presses, moves, releases and keys into a Platform's InputRouter and checks which display
 * objects hear them and in what order. The tests stack squares made by box(), attach listeners
 * that write to a shared log, send input, then call platform.step() before comparing. Logs are
 * compared as whole lists, so an extra entry or a changed order fails a test. Notices and drag
 * claims registered on the router itself are checked against these ordinary listeners.
 */
#include <gtest/gtest.h>

#include "platform/Platform.hpp"
#include "platform/display/Clip.hpp"
#include "platform/display/Shape.hpp"
#include "platform/input/InputRouter.hpp"
#include "platform/input/PointerEvent.hpp"

using namespace llyfr;

namespace {

// A clip with a filled square, at (x, y).
std::shared_ptr<Clip> box(const char* name, double x, double y, double size = 100) {
    // The square is drawn from the clip's own origin and the clip is then moved, so box("btn", 50,
    // 50) covers 50 to 150 on both axes of its parent. The points used in the tests follow from
    // this.
    auto c = std::make_shared<Clip>();
    c->set_name(name);
    auto s = std::make_shared<Shape>();
    s->begin_fill(Color::rgb(0x3366CC));
    s->draw_rect(0, 0, size, size);
    s->end_fill();
    c->add_child(s);
    c->set_position(x, y);
    return c;
}

// Logs each heard event as type@listener<target: pointer_down@page<btn is a press on btn heard by
// page while bubbling. The listener keeps a reference to the object and the bare type pointer, so
// both, and the Recorder, must still exist when the event is delivered.
struct Recorder {
    std::vector<std::string> log;
    void on(DisplayObject& o, const char* type) {
        o.add_event_listener(type, [this, type, &o](Event& e) {
            auto* t = dynamic_cast<DisplayObject*>(e.target());
            log.push_back(std::string(type) + "@" + o.name() + "<" + (t ? t->name() : "?"));
        });
    }
};

// The two references are bound from platform, so platform has to stay declared before them.
struct InputFixture : ::testing::Test {
    Platform platform;
    InputRouter& input = platform.input();
    Stage& stage = platform.stage();
    Recorder rec;
};

}  // namespace

TEST_F(InputFixture, EventsBubbleFromTargetToStageAndStopWhereAsked) {
    auto page = box("page", 0, 0, 500);
    auto btn = box("btn", 50, 50);
    stage.add_child(page);
    page->add_child(btn);
    for (auto* o : {static_cast<DisplayObject*>(btn.get()), static_cast<DisplayObject*>(page.get()),
                    static_cast<DisplayObject*>(&stage)})
        rec.on(*o, pointer::DOWN);
    // The point lies on page and on btn; the child is on top and becomes the target, which stays
    // btn in the entries of page and stage.
    input.press({60, 60});
    platform.step();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"pointer_down@btn<btn", "pointer_down@page<btn",
                                                 "pointer_down@stage<btn"}));

    // stop_propagation: containers above hear nothing; later listeners on the same object do.
    rec.log.clear();
    btn->add_event_listener(pointer::UP, [&](Event& e) {
        rec.log.push_back("first");
        e.stop_propagation();
    });
    btn->add_event_listener(pointer::UP, [&](Event&) { rec.log.push_back("second"); });
    rec.on(stage, pointer::UP);
    input.release({60, 60});
    platform.step();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"first", "second"}));

    // stop_immediate_propagation skips the later listeners too.
    rec.log.clear();
    btn->add_event_listener(pointer::MOVE, [&](Event& e) {
        rec.log.push_back("a");
        e.stop_immediate_propagation();
    });
    btn->add_event_listener(pointer::MOVE, [&](Event&) { rec.log.push_back("b"); });
    input.move({61, 61});
    platform.step();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"a"}));
}

TEST_F(InputFixture, ReleaseGoesWhereThePointerIsAndTapNeedsTheSameObject) {
    auto a = box("a", 0, 0);
    auto b = box("b", 200, 0);
    stage.add_child(a);
    stage.add_child(b);
    for (auto* o : {a.get(), b.get()}) {
        rec.on(*o, pointer::UP);
        rec.on(*o, pointer::TAP);
    }
    rec.on(stage, pointer::UP);

    // Box a covers x from 0 to 100 and b from 200 to 300. A press at 10 released at 250 thus gives
    // an up on b and no tap; 600 hits neither box, and the stage itself becomes the target.
    struct Case {
        Point press, release;
        std::vector<std::string> expect;
    } cases[] = {
        {{10, 10}, {250, 10}, {"pointer_up@b<b", "pointer_up@stage<b"}},
        {{250, 10}, {10, 10}, {"pointer_up@a<a", "pointer_up@stage<a"}},
        {{10, 10}, {90, 90}, {"pointer_up@a<a", "pointer_up@stage<a", "tap@a<a"}},
        {{10, 10}, {600, 600}, {"pointer_up@stage<stage"}},
        {{600, 600}, {10, 10}, {"pointer_up@a<a", "pointer_up@stage<a"}},
    };
    for (auto& k : cases) {
        rec.log.clear();
        input.press(k.press);
        input.move({400, 400});  // wander away in between
        input.release(k.release);
        platform.step();
        // In the third case the up reaches the stage before the tap is sent, and the move outside
        // a did not cancel that tap.
        EXPECT_EQ(rec.log, k.expect);
    }
}

TEST_F(InputFixture, PointerOutAndOverFollowThePointerAlsoWhilePressed) {
    auto a = box("a", 0, 0);
    auto b = box("b", 200, 0);
    stage.add_child(a);
    stage.add_child(b);
    for (auto* o : {a.get(), b.get()}) {
        rec.on(*o, pointer::OUT);
        rec.on(*o, pointer::OVER);
    }
    // No move comes first, so the over on a stems from the press itself. At 150 the pointer is in
    // the gap between a, which ends at 100, and b, which starts at 200.
    input.press({10, 10});
    input.move({150, 10});  // leaves a for nothing
    input.move({210, 10});  // enters b
    platform.step();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"pointer_over@a<a", "pointer_out@a<a", "pointer_over@b<b"}));
}

TEST_F(InputFixture, TargetsFollowMouseFlags) {
    // At (10, 10) the stack from the top is overlay, face, button, as later children lie above
    // earlier ones. The flags set below pile up: only the button's visibility is put back.
    auto button = box("button", 0, 0);
    auto face = box("face", 0, 0, 50);
    button->add_child(face);
    stage.add_child(button);
    auto overlay = box("overlay", 0, 0, 300);
    stage.add_child(overlay);

    EXPECT_EQ(input.object_under({10, 10}), overlay.get());
    overlay->set_mouse_enabled(false);  // its drawing lets hits through
    EXPECT_EQ(input.object_under({10, 10}), face.get());
    button->set_mouse_children(false);  // the button takes hits on its children
    EXPECT_EQ(input.object_under({10, 10}), button.get());
    button->set_visible(false);
    // Where nothing is hit the result is null, not the stage, unlike the target of an event on an
    // empty spot.
    EXPECT_EQ(input.object_under({10, 10}), nullptr);
    button->set_visible(true);
    button->set_mouse_enabled(false);  // neither it nor its children
    EXPECT_EQ(input.object_under({10, 10}), nullptr);
}

TEST_F(InputFixture, HandCursorAndPointerPosition) {
    auto b = box("b", 0, 0);
    stage.add_child(b);
    b->set_use_hand_cursor(true);
    input.move({20, 20});
    platform.step();
    EXPECT_TRUE(input.hand_cursor());
    EXPECT_EQ(input.pointer_position(), (Point{20, 20}));
    input.move({500, 500});
    platform.step();
    EXPECT_FALSE(input.hand_cursor());
}

TEST_F(InputFixture, KeysGoToTheFocusThenBubble) {
    auto field = box("field", 0, 0);
    stage.add_child(field);
    rec.on(*field, key::DOWN);
    rec.on(stage, key::DOWN);
    // With no focus the stage itself is the target. Once field has the focus, it hears the key
    // first and stays the target while the stage hears it.
    input.key_down("Left");
    platform.step();
    stage.set_focus(field.get());
    input.key_down("Right");
    platform.step();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"key_down@stage<stage", "key_down@field<field",
                                                 "key_down@stage<field"}));
}

TEST_F(InputFixture, DragHoldersHearEveryReleaseWhateverStopsIt) {
    auto page = box("page", 0, 0, 500);
    auto btn = box("btn", 50, 50);
    stage.add_child(page);
    page->add_child(btn);
    // A button takes its release and keeps it from everything after it.
    btn->add_event_listener(pointer::UP, [&](Event& e) {
        rec.log.push_back("up@btn");
        e.stop_immediate_propagation();
    });
    rec.on(stage, pointer::UP);
    rec.on(*btn, pointer::TAP);
    std::vector<Point> heard;
    Connection late;
    Connection holder = input.on_pointer_up([&](const PointerEvent& e) {
        rec.log.push_back("holder");
        heard.push_back(e.stage_point());
        // Registered while a release is delivered: hears the next one only.
        if (!late.connected())
            late = input.on_pointer_up([&](const PointerEvent&) { rec.log.push_back("late"); });
    });

    // Pressed on page and released on btn, so there is no tap. btn keeps the event from the stage
    // listener, yet holder hears it; late is registered during this delivery and stays out of the
    // log.
    input.press({300, 300});
    input.move({60, 60});
    input.release({60, 60});  // on the button
    platform.step();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"up@btn", "holder"}));

    rec.log.clear();
    input.press({60, 60});
    input.release({60, 60});  // a tap on the button: the notice comes before the tap
    platform.step();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"up@btn", "holder", "late", "tap@btn<btn"}));

    rec.log.clear();
    holder.disconnect();
    input.press({300, 300});
    input.release({900, 700});  // over nothing
    platform.step();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"pointer_up@stage<stage", "late"}));
    EXPECT_EQ(heard, (std::vector<Point>{{60, 60}, {60, 60}}));
}

TEST_F(InputFixture, AClaimedDragMarksItsReleaseForEveryObjectButThePressedOne) {
    auto a = box("a", 0, 0);
    auto b = box("b", 200, 0);
    auto inner = box("inner", 10, 10, 20);
    stage.add_child(a);
    stage.add_child(b);
    a->add_child(inner);
    // What one event said about the claim. The three records are not cleared between cases, so tap
    // keeps its values through a case that ends without a tap.
    struct Seen {
        bool claimed = false, elsewhere_a = false, elsewhere_b = false;
    } up, tap, notice;
    auto look = [&](Seen& s, const PointerEvent& e) {
        s = {e.drag_claimed(), e.claimed_elsewhere(*a), e.claimed_elsewhere(*b)};
    };
    for (auto* o : {a.get(), b.get()}) {
        o->add_event_listener(pointer::UP, [&](Event& e) { look(up, *e.as<PointerEvent>()); });
        o->add_event_listener(pointer::TAP, [&](Event& e) { look(tap, *e.as<PointerEvent>()); });
    }
    auto holder = input.on_pointer_up([&](const PointerEvent& e) { look(notice, e); });
    std::vector<Point> asked;
    bool claim = false;
    // Called with the release point; the answer decides whether the drag counts as claimed. It
    // reads claim by reference, so each case sets its answer before the press.
    auto claimant = input.claim_drag([&](Point p) {
        asked.push_back(p);
        return claim;
    });

    struct Case {
        const char* what;
        bool claim;
        Point press, release;
        // Expected claimed, elsewhere_a and elsewhere_b. Pressed on b at 250 and released on a at
        // 50, a claimed drag is elsewhere for a but not for b; unclaimed, it is elsewhere for
        // neither.
        Seen up;
    } cases[] = {
        {"not claimed", false, {250, 50}, {50, 50}, {false, false, false}},
        {"claimed, pressed on b, released on a", true, {250, 50}, {50, 50}, {true, true, false}},
        {"claimed, pressed and released on a", true, {50, 50}, {60, 60}, {true, false, true}},
        // Pressed on a child of a: the drag began on a too.
        {"claimed, pressed inside a, released on a", true, {15, 15}, {50, 50}, {true, false, true}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        claim = c.claim;
        asked.clear();
        input.press(c.press);
        input.release(c.release);
        platform.step();
        EXPECT_EQ(asked, std::vector<Point>{c.release}) << "asked once, with the release point";
        for (const Seen* s : {&up, &notice}) {
            EXPECT_EQ(s->claimed, c.up.claimed);
            EXPECT_EQ(s->elsewhere_a, c.up.elsewhere_a);
            EXPECT_EQ(s->elsewhere_b, c.up.elsewhere_b);
        }
    }
    EXPECT_TRUE(tap.claimed && !tap.elsewhere_a) << "the tap of a claimed touch carries the claim";

    // claim is still true and up still holds a claimed release from the last case, so the false
    // below must come from a new release that nothing claimed.
    claimant.disconnect();
    input.press({250, 50});
    input.release({50, 50});
    platform.step();
    EXPECT_FALSE(up.claimed) << "a dropped claim claims nothing";
}

TEST_F(InputFixture, PressNoticesHearEveryPressBeforeItIsDispatched) {
    auto page = box("page", 0, 0, 500);
    auto btn = box("btn", 50, 50);
    stage.add_child(page);
    page->add_child(btn);
    btn->add_event_listener(pointer::DOWN, [&](Event& e) {
        rec.log.push_back("down@btn");
        e.stop_immediate_propagation();
    });
    // The notice is given the target already found. The cast to int shapes the text: to_string on
    // the double would give 60.000000 instead of 60.
    Connection notice = input.on_pointer_down([&](Point p, DisplayObject& target) {
        rec.log.push_back("notice<" + target.name() + "@" + std::to_string(int(p.x)));
    });
    input.press({60, 60});
    input.release({60, 60});
    input.press({900, 700});  // over nothing: the stage
    input.release({900, 700});
    platform.step();
    EXPECT_EQ(rec.log,
              (std::vector<std::string>{"notice<btn@60", "down@btn", "notice<" + stage.name() + "@900"}));
    rec.log.clear();
    notice.disconnect();
    input.press({60, 60});
    platform.step();
    EXPECT_EQ(rec.log, (std::vector<std::string>{"down@btn"}));
}
