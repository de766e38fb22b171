/*
 * Checks what the settings screen does with a touch: what it writes to the store, which page views
 * it sends and which events it announces. A test takes a mark in the trace and the length of the
 * event list, acts, and compares only what came after. The controls are locked behind a gate, so a
 * test that wants to use them has to open the screen and pass the gate first. Loops call start and
 * finish around each case, with the stored values that the case asks for.
 */
#include <gtest/gtest.h>

#include "book/ui/SettingsFixture.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/store/KeyValueStore.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;
using namespace llyfr::book;
using namespace llyfr::test;
using nlohmann::json;

namespace {

// What one action left in the trace and on the toolbar.
struct Effects {
    std::vector<std::pair<std::string, json>> writes;
    std::vector<std::string> views;
    std::vector<std::string> events;
};

}  // namespace

class AboutScreenTest : public SettingsFixture {
protected:
    // from is a place in the trace and events_from a length of the event list. The two do not grow
    // together, so both have to be taken before the action, and events_from may not be more than
    // the list's present length.
    Effects effects_since(size_t from, size_t events_from) {
        Effects e;
        for (auto& j : traced(from, {"store_write", "page_view"})) {
            if (j["event"] == "store_write")
                e.writes.emplace_back(j["key"], j["value"]);
            else
                e.views.push_back(j["path"]);
        }
        e.events.assign(events.begin() + static_cast<long>(events_from), events.end());
        return e;
    }
    // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test goes
    // on.
    void open_and_pass() {
        open();
        pass_gate();
        ASSERT_FALSE(gate()->shown());
    }
};

TEST_F(AboutScreenTest, EachSwitchStoresSendsAndAnnouncesOnEveryTap) {
    // stored prepares the settings, y picks the switch and left the side that is tapped. Left
    // means English or off, right means Welsh or on.
    struct Case {
        const char* what;
        double y;
        std::function<void(GlobalVars&)> stored;
        bool left;
        std::vector<std::pair<std::string, json>> writes;
        std::vector<std::string> views;
        std::vector<std::string> events;
    };
    // welsh and none change nothing, so the cases using them rest on what a fresh store holds:
    // Welsh, narration and marking on, read to me off.
    auto english = [](GlobalVars& g) { g.set_language("en"); };
    auto welsh = [](GlobalVars&) {};
    auto voice_off = [](GlobalVars& g) { g.set_text_voiceover(false); };
    auto marks_off = [](GlobalVars& g) { g.set_text_hightlight(false); };
    auto none = [](GlobalVars&) {};
    auto read_on = [](GlobalVars& g) { g.set_auto_read(true); };
    // The language switch writes and sends only when the language changes, but asks for the page
    // to be rebuilt either way. The other three write and send even when the value stays the same:
    // with marking already off, a tap on the left stores false again. Narration and marking
    // announce their new state, while read to me announces nothing.
    const Case cases[] = {
        {"English, left: nothing changes but the page is rebuilt",
         LANGUAGE_Y,
         english,
         true,
         {},
         {},
         {"refresh_page"}},
        {"English, right",
         LANGUAGE_Y,
         english,
         false,
         {{"language", "cy"}},
         {"/tulka_eBook_change_lang_cy"},
         {"refresh_page"}},
        {"Welsh, left",
         LANGUAGE_Y,
         welsh,
         true,
         {{"language", "en"}},
         {"/tulka_eBook_change_lang_en"},
         {"refresh_page"}},
        {"Welsh, right", LANGUAGE_Y, welsh, false, {}, {}, {"refresh_page"}},
        {"narration on, ON again",
         VOICEOVER_Y,
         none,
         false,
         {{"text_voiceover", true}},
         {"/tulka_eBook_voiceover_on"},
         {"voiceover_on"}},
        {"narration on, OFF",
         VOICEOVER_Y,
         none,
         true,
         {{"text_voiceover", false}},
         {"/tulka_eBook_voiceover_off"},
         {"voiceover_off"}},
        {"narration off, ON",
         VOICEOVER_Y,
         voice_off,
         false,
         {{"text_voiceover", true}},
         {"/tulka_eBook_voiceover_on"},
         {"voiceover_on"}},
        {"marking on, OFF",
         HIGHLIGHT_Y,
         none,
         true,
         {{"text_hightlight", false}},
         {"/tulka_eBook_hightlight_off"},
         {"hightlight_off"}},
        {"marking off, OFF again",
         HIGHLIGHT_Y,
         marks_off,
         true,
         {{"text_hightlight", false}},
         {"/tulka_eBook_hightlight_off"},
         {"hightlight_off"}},
        {"read to me off, ON: stored only",
         AUTOREAD_Y,
         none,
         false,
         {{"auto_read", true}},
         {"/tulka_eBook_autoread_on"},
         {}},
        {"read to me on, OFF",
         AUTOREAD_Y,
         read_on,
         true,
         {{"auto_read", false}},
         {"/tulka_eBook_autoread_off"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(true, c.stored);
        open_and_pass();
        size_t from = mark(), events_from = events.size();
        tap_switch(c.y, c.left);
        Effects e = effects_since(from, events_from);
        EXPECT_EQ(e.writes, c.writes);
        EXPECT_EQ(e.views, c.views);
        EXPECT_EQ(e.events, c.events);
        finish();
    }
}

TEST_F(AboutScreenTest, OpeningShowsTheStoreAndChangesNothing) {
    // Every combination of the four settings, with the switches left standing the other way.
    for (int combo = 0; combo < 16; ++combo) {
        // Each bit of combo is one setting. 5, for example, is 1 + 4: English and marking on, with
        // narration and read to me off.
        const bool english = combo & 1, voice = combo & 2, marks = combo & 4, read = combo & 8;
        SCOPED_TRACE(combo);
        start(true, [&](GlobalVars& g) {
            g.set_language(english ? "en" : "cy");
            g.set_text_voiceover(voice);
            g.set_text_hightlight(marks);
            g.set_auto_read(read);
        });
        AboutScreen* s = screen();
        ASSERT_TRUE(s);
        // Puts each switch on the side that is wrong for its stored value, so a screen that did
        // not read the store on opening would show the wrong frames. English belongs on the left,
        // so a stored English sends the switch to the right.
        auto stand = [](SwitchButton* b, bool right) { right ? b->switch_right() : b->switch_left(); };
        stand(s->language_btn(), english);
        stand(s->voiceover_btn(), !voice);
        stand(s->highlight_btn(), !marks);
        stand(s->autoread_btn(), !read);
        size_t from = mark();
        open();
        close();
        open();
        EXPECT_TRUE(traced(from, {"store_write", "page_view"}).empty());
        EXPECT_TRUE(events.empty());
        // Frame 1 is the left side and frame 2 the right. English is on the left but on is on the
        // right, hence the opposite order in this line.
        EXPECT_EQ(s->language_btn()->current_frame(), english ? 1 : 2);
        EXPECT_EQ(s->voiceover_btn()->current_frame(), voice ? 2 : 1);
        EXPECT_EQ(s->highlight_btn()->current_frame(), marks ? 2 : 1);
        EXPECT_EQ(s->autoread_btn()->current_frame(), read ? 2 : 1);
        finish();
    }
}

TEST_F(AboutScreenTest, ResetClearsTheBonesAloneAndShowsThereIsNothingLeft) {
    // Something the reset has to leave alone. Narration serves the same end and is stored as off,
    // since on is what a fresh store has and would show nothing.
    StoreValue::List mounds{StoreValue::Record{{"id", 1}, {"growth", 2}}};
    start(true, [&](GlobalVars& g) {
        g.set_bone_array(2);
        g.set_bone_array(7);
        g.saveMounds(mounds);
        g.set_text_voiceover(false);
    });
    open_and_pass();
    Clip* reset = screen()->reset_btn();
    ASSERT_TRUE(reset);
    EXPECT_EQ(reset->current_frame(), 1) << "bones found: something to reset";

    size_t from = mark(), events_from = events.size();
    tap(RESET);
    Effects e = effects_since(from, events_from);
    // Has to stop the test when it fails, because the next lines read the first write.
    ASSERT_EQ(e.writes.size(), 1u) << "the bones alone";
    EXPECT_EQ(e.writes[0].first, "bone_array");
    // The whole list of 11 is written back as false, not just the two bones that were set.
    EXPECT_EQ(e.writes[0].second, json(std::vector<bool>(11, false)));
    EXPECT_EQ(e.views, std::vector<std::string>{"/tulka_eBook_bone_reset"});
    EXPECT_EQ(e.events, std::vector<std::string>{"refresh_page"});
    EXPECT_EQ(reset->current_frame(), 2);
    EXPECT_EQ(store->getMounds(), mounds);
    EXPECT_FALSE(store->text_voiceover());

    // Nothing to reset: frame 2, and a tap still resets, sends and rebuilds.
    from = mark();
    tap(RESET);
    // The first reset added one event, so one more is skipped here.
    EXPECT_EQ(effects_since(from, events_from + 1).views,
              std::vector<std::string>{"/tulka_eBook_bone_reset"});
    close();
    open();
    EXPECT_EQ(reset->current_frame(), 2) << "reopened with no bone";
    close();
    // Stored while the screen is closed: the button's frame has to come from reading the store
    // again at the next opening.
    store->set_bone_array(0);
    open();
    EXPECT_EQ(reset->current_frame(), 1) << "reopened with a bone";
}

TEST_F(AboutScreenTest, WhileTheGateShowsNoControlHearsATouch) {
    start();
    open();
    ASSERT_TRUE(gate()->shown());
    int stage_presses = 0;
    auto heard = platform->stage().add_event_listener(pointer::DOWN, [&](Event&) { ++stage_presses; });
    size_t from = mark();
    // Both sides are tapped, since the language switch writes nothing for the language already set
    // and one side alone could hide a control that hears.
    for (double y : {LANGUAGE_Y, VOICEOVER_Y, HIGHLIGHT_Y, AUTOREAD_Y})
        for (bool left : {true, false}) tap_switch(y, left);
    tap(RESET);
    tap({200, 480});  // the other-apps panel
    EXPECT_TRUE(traced(from, {"store_write", "page_view"}).empty());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(stage_presses, 0) << "a drag cannot start through the gate";
    EXPECT_TRUE(gate()->shown());

    // The bar below the panel is not covered: its handle closes the screen.
    tap({512, OPEN_Y + 105});
    run(0.6);
    EXPECT_EQ(toolbar->state().toolbar_status, "closed");
}

TEST_F(AboutScreenTest, WithoutAGateThatCanBePassedTheControlsStayOff) {
    struct Case {
        const char* what;
        std::string left_out;
        bool plain_answer = false;
    } cases[] = {
        {"no gate", "settings_gate"},
        {"no answer field", "settings_gate.gate_window.gate_answer"},
        {"an answer field that takes no typing", "", true},
        {"no accept button", "settings_gate.gate_window.accept_btn"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both are fixture members and would keep the last case's value, so each round sets them
        // anew, before start builds the screen.
        left_out = {c.left_out};
        answer_not_input = c.plain_answer;
        LogCapture log;
        start();
        EXPECT_TRUE(screen()->locked());
        EXPECT_EQ(log.count_containing({"AboutScreen:", "the settings stay locked"}), 1u);
        open();
        // Null in the case where the gate itself is left out.
        if (gate()) {
            // Whatever gets past the gate finds nothing switched on.
            gate()->set_visible(false);
            // Hidden and deaf to touches, the gate cannot be what stops the taps below, so the
            // switches themselves have to be off.
            gate()->set_mouse_enabled(false);
        }
        size_t from = mark();
        tap_switch(LANGUAGE_Y, true);
        tap_switch(VOICEOVER_Y, true);
        tap(RESET);
        EXPECT_TRUE(traced(from, {"store_write", "page_view"}).empty());
        EXPECT_TRUE(events.empty());
        EXPECT_FALSE(screen()->language_btn()->enabled());
        finish();
    }
}

TEST_F(AboutScreenTest, OtherMissingPartsAreLeftOutOneLineEach) {
    // None of these is needed to pass the gate, so the screen is not locked without them and each
    // costs one log line.
    left_out = {"reset_btn", "highlight_btn", "about_txt", "sure_window.no_btn"};
    LogCapture log;
    start(false);
    EXPECT_FALSE(screen()->locked());
    EXPECT_FALSE(screen()->autoread_btn()) << "a screen drawn before read-to-me has none";
    // Opened twice, so that the counts below also show that a second opening does not repeat the
    // lines.
    open();
    close();
    open();
    pass_gate();
    for (const char* part : {"reset_btn", "highlight_btn", "about_txt", "sure_window.no_btn"})
        EXPECT_EQ(log.count_containing({"AboutScreen", part}), 1u) << part;
    EXPECT_EQ(log.count_containing({"autoread"}), 0u);
    size_t from = mark();
    tap_switch(VOICEOVER_Y, true);
    EXPECT_EQ(traced(from, {"page_view"}).size(), 1u) << "the switches that are there work";
}

TEST_F(AboutScreenTest, TextsComeFromTheLanguageFileAndFollowAChange) {
    start();
    open_and_pass();
    auto text = [&](const std::string& path) { return screen()->find_as<TextField>(path)->text(); };
    EXPECT_EQ(text("settings_title"), "Gosodiadau");
    EXPECT_EQ(screen()->voiceover_btn()->btn_txt_left()->text(), "I ffwrdd");
    EXPECT_EQ(screen()->voiceover_btn()->btn_txt_right()->text(), "Ymlaen");
    EXPECT_EQ(screen()->language_btn()->btn_txt_left()->text(), "EN");
    EXPECT_EQ(screen()->language_btn()->btn_txt_right()->text(), "CY");
    EXPECT_EQ(text("reset_btn.btn_txt"), "AILOSOD");
    EXPECT_EQ(text("autoread_lbl"), "Darllen i mi");
    EXPECT_EQ(text("sure_window.yes_btn.btn_txt"), "Ydw");
    // The left side is English and the book started in Welsh, so this is a real change of
    // language.
    tap_switch(LANGUAGE_Y, true);
    EXPECT_EQ(text("settings_title"), "Settings") << "re-texted in place, the screen still open";
    EXPECT_EQ(screen()->highlight_btn()->btn_txt_left()->text(), "OFF");
    EXPECT_EQ(screen()->language_btn()->btn_txt_left()->text(), "EN");
    EXPECT_EQ(toolbar->state().toolbar_status, "open");

    // The first of two support texts, as HTML; a key a file lacks leaves its text empty, said once.
    auto odd = XmlDocument::parse(
                   "<language><support_txt><![CDATA[one<br>two]]></support_txt>"
                   "<support_txt>plain</support_txt></language>",
                   "xml/language_en.xml")
                   .value_or({});
    // setup_text is called twice with the same file, so a count of one shows that a missing key is
    // not reported again.
    LogCapture log;
    screen()->setup_text(odd, "en");
    screen()->setup_text(odd, "en");
    // CDATA keeps the br from being read as an element of the language file. It reaches the field
    // as HTML and becomes a line break there.
    EXPECT_EQ(text("support_txt"), "one\ntwo");
    // The title said Settings until now: a missing key empties the field instead of leaving the
    // old text.
    EXPECT_EQ(text("settings_title"), "");
    EXPECT_EQ(log.count_containing({"AboutScreen: xml/language_en.xml has no key settings_title"}), 1u);
}
