/*
 * Checks the gate that asks for the sum of two numbers before it lets anyone on. The first test
 * feeds strings straight to the answer parser; the others start the book, open the toolbar's gate
 * through the fixture and work it by keys and taps. Results are read from the gate and its answer
 * field, and from the "gate" trace lines, which carry the operands and each change of state. A
 * test calls start() before open(), and reads the answer again after every opening, since the sum
 * changes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "book/ui/SettingsFixture.hpp"
#include "platform/input/PointerEvent.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;
using namespace llyfr::book;
using namespace llyfr::test;
using nlohmann::json;

// Text that is no plain decimal number gives 0, which can't pass: operands start at 5, so the
// smallest sum is 10. Fractions are cut towards zero, so "-17.5" gives -17, and one past LLONG_MAX
// gives 0 instead of being clamped.
TEST(ParentalGateAnswer, OnlyADecimalNumberCountsCutToItsWholePart) {
    const std::string many_digits(100000, '7');
    const struct {
        // A std::string keeps the zero byte inside the three-byte case. That literal is split in
        // two because "\07" would be read as a single octal escape.
        std::string text;
        long long value;
    } cases[] = {
        {"17", 17},
        {" 17 ", 17},
        {"\t17\r\n", 17},
        {"17.9", 17},
        {"017", 17},
        {"17.", 17},
        {"+17", 17},
        {"-17.5", -17},
        {"9223372036854775807", LLONG_MAX},
        {std::string(5000, ' ') + "17" + std::string(5000, '\n'), 17},
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {"1 7", 0},
        {"0x11", 0},
        {"1e1", 0},
        {"17abc", 0},
        {".", 0},
        {"-", 0},
        {"1..7", 0},
        {"\xef\xbc\x91\xef\xbc\x97", 0},  // full-width digits
        {std::string("1\0"
                     "7",
                     3),
         0},
        {"\xff\xfe"
         "17",
         0},
        {"9223372036854775808", 0},
        {many_digits, 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(ParentalGate::answer_value(c.text), c.value) << json(c.text.substr(0, 40));
}

class ParentalGateTest : public SettingsFixture {};

TEST_F(ParentalGateTest, ShowsANewSumAndPassesOnlyItsAnswer) {
    start();
    open();
    ParentalGate* g = gate();
    TextField* field = answer_field();
    ASSERT_TRUE(g && field);
    auto shown = traced(0, {"gate"});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["state"], "shown");
    int a = shown[0]["a"], b = shown[0]["b"];
    // The operands come from the trace, so the gate's own answer is checked against what it says
    // it showed.
    EXPECT_EQ(g->answer(), a + b);
    EXPECT_EQ(screen()->find_as<TextField>("settings_gate.gate_window.gate_equation")->text(),
              std::to_string(a) + " + " + std::to_string(b) + " = ");
    EXPECT_EQ(screen()->find_as<TextField>("settings_gate.gate_window.gate_title")->text(), "Adran oedolion");

    // Written as a grown-up might: padded, with a fraction, with a leading zero; or pasted.
    const std::string sum = std::to_string(g->answer());
    // Each of these reads as 0: nothing at all, two numbers with a space between, a hex prefix,
    // and a number too large to hold.
    for (const std::string& wrong : {std::string(""), sum + " 1", "0x" + sum, std::string(3000, '9')}) {
        field->set_text(wrong);
        tap(ACCEPT);
        EXPECT_TRUE(g->shown()) << wrong.substr(0, 20);
    }
    using Form = std::string (*)(const std::string&);
    // The unary plus turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not share one braced list.
    for (Form form :
         {+[](const std::string& n) { return " " + n + " "; }, +[](const std::string& n) { return n + ".9"; },
          +[](const std::string& n) { return "0" + n; }}) {
        open();
        const std::string right = form(std::to_string(g->answer()));
        field->set_text(right);
        tap(ACCEPT);
        EXPECT_FALSE(g->shown()) << right;
        EXPECT_FALSE(g->visible());
        close();
    }
    std::vector<std::string> states;
    for (auto& j : traced(0, {"gate"})) states.push_back(j["state"]);
    // One "wrong" for each of the four rejected texts and one "accepted" for each of the three
    // forms.
    EXPECT_EQ(std::count(states.begin(), states.end(), "wrong"), 4);
    EXPECT_EQ(std::count(states.begin(), states.end(), "accepted"), 3);
}

TEST_F(ParentalGateTest, AWrongAnswerIsRedUntilTheNextEditWithOneListener) {
    start();
    open();
    TextField* field = answer_field();
    const Color black = Color::rgb(0x000000), red = Color::rgb(0xFF0000);
    const size_t listeners = field->event_listener_count();
    EXPECT_EQ(field->text_color(), black);
    // 1 is below the smallest possible sum, so it is wrong whatever was drawn.
    type("1");
    key("Return");
    EXPECT_EQ(field->text_color(), red);
    key("Return");
    // Third wrong answer in a row, by button this time; the count below must still be one above
    // the baseline.
    tap(ACCEPT);
    EXPECT_EQ(field->text_color(), red);
    EXPECT_EQ(field->event_listener_count(), listeners + 1) << "one waiting listener, never two";
    type("2");
    EXPECT_EQ(field->text(), "12");
    EXPECT_EQ(field->text_color(), black);
    EXPECT_EQ(field->event_listener_count(), listeners);
    // Operands from 5 to 15 can add up to 12, so this step needs a drawn sum other than that.
    key("Return");
    EXPECT_EQ(field->text_color(), red);
    // A new opening starts black with an empty answer and nothing waiting.
    close();
    open();
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(field->text_color(), black);
    EXPECT_EQ(field->event_listener_count(), listeners);
}

// The spread is that of a uniform number from 5 to 15 rounded to the nearest whole. With 11001
// sums there are 22002 operands over ten units of width: about 2200 for each inner value and 1100
// for each end, a ratio of 0.5.
TEST_F(ParentalGateTest, OperandsRunFromFiveToFifteenTheEndsHalfAsOften) {
    start(true, {}, 20240611);
    open();
    std::map<int, int> seen;
    for (int i = 0; i < 11000; ++i) gate()->show_gate();
    for (auto& j : traced(0, {"gate"})) {
        if (j["state"] != "shown") continue;
        ++seen[j["a"].get<int>()];
        ++seen[j["b"].get<int>()];
    }
    EXPECT_EQ(seen.begin()->first, 5);
    EXPECT_EQ(seen.rbegin()->first, 15);
    // Checked before the loops below, because seen[v] would insert a value that never came up.
    EXPECT_EQ(seen.size(), 11u);
    double inner = 0;
    for (int v = 6; v <= 14; ++v) inner += seen[v];
    inner /= 9;
    for (int v : {5, 15}) {
        EXPECT_GT(seen[v] / inner, 0.4) << v;
        EXPECT_LT(seen[v] / inner, 0.6) << v;
    }
    for (int v = 6; v <= 14; ++v) EXPECT_NEAR(seen[v] / inner, 1.0, 0.1) << v;
}

TEST_F(ParentalGateTest, TheRunsSeedFixesTheSums) {
    auto sums_of = [&](uint64_t seed) {
        start(true, {}, seed);
        open();
        std::vector<int> sums{gate()->answer()};
        for (int i = 1; i < 20; ++i) {
            close();
            open();
            sums.push_back(gate()->answer());
        }
        // Ends this run so that the next call can start afresh with its own seed.
        finish();
        return sums;
    };
    auto first = sums_of(7);
    EXPECT_EQ(sums_of(7), first);
    EXPECT_NE(sums_of(8), first);
}

TEST_F(ParentalGateTest, TheAnswerFieldHasTheKeysOnlyWhileTheGateShows) {
    start();
    open();
    TextField* field = answer_field();
    EXPECT_TRUE(field->has_focus()) << "the gate takes the keys as it shows";
    type("a1");
    EXPECT_EQ(field->text(), "1") << "digits reach the field";
    size_t caret_moves = 0;
    // The listener sits on the field itself, so it counts arrow keys only while they are sent
    // there.
    auto heard = field->add_event_listener(llyfr::key::DOWN, [&](Event& e) {
        auto* k = e.as<KeyEvent>();
        if (k && (k->name() == "Left" || k->name() == "Right")) ++caret_moves;
    });
    key("Left");
    EXPECT_EQ(caret_moves, 1u);
    field->set_text("");
    type(std::to_string(gate()->answer()));
    key("Return");
    EXPECT_FALSE(gate()->shown()) << "Return accepts";
    EXPECT_FALSE(field->has_focus());
    EXPECT_EQ(platform->stage().focus(), nullptr);
    key("Left");
    key("Right");
    EXPECT_EQ(caret_moves, 1u) << "the page's arrow keys are the page's again";

    // Removed while the gate shows: the field lets the keys go.
    close();
    open();
    EXPECT_TRUE(field->has_focus());
    close();
    EXPECT_FALSE(field->has_focus());
    EXPECT_TRUE(gate()->shown()) << "a closing leaves the gate up for the next opening";
}

TEST_F(ParentalGateTest, EscapeAndCancelCloseTheToolbar) {
    start();
    for (bool by_key : {true, false}) {
        SCOPED_TRACE(by_key ? "Escape" : "cancel");
        open();
        ASSERT_EQ(toolbar->state().toolbar_status, "open");
        // Marks the place in the trace, so the second pass doesn't count the first one's lines.
        size_t from = mark();
        if (by_key)
            key("Escape");
        else
            tap(CANCEL);
        EXPECT_EQ(toolbar->state().toolbar_status, "closed");
        // The status changes at once, but the submenu is let go only after the closing has had
        // time to run.
        run(0.6);
        EXPECT_FALSE(toolbar->state().current_submenu);
        if (!by_key) {
            auto states = traced(from, {"gate"});
            ASSERT_EQ(states.size(), 1u);
            EXPECT_EQ(states[0]["state"], "cancelled");
        }
    }
}

TEST_F(ParentalGateTest, CancelWithoutAToolbarSaysSo) {
    start();
    toolbar->cleanUp();
    ASSERT_EQ(Toolbar::instance, nullptr);
    // Built by hand and put straight on the stage, since there is no toolbar left to hold it. It
    // is placed at OPEN_Y so that the CANCEL point lands on its button.
    auto g = gate_symbol()->create_as<ParentalGate>(*platform);
    platform->stage().add_child(g);
    g->set_y(OPEN_Y);
    g->init(AppContext{}, "");
    g->show_gate();
    LogCapture log;
    tap(CANCEL);
    EXPECT_EQ(log.count_containing({"ParentalGate: [cancel] there is no toolbar to close"}), 1u);
    EXPECT_FALSE(g->gate_answer()->has_focus());
}
