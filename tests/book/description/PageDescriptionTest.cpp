/*
 * Checks how a page's XML description is turned into typed values, and which problems are reported
 * on the way. PageDescription::parse gets the text and a file name that is used in reports; the
 * result holds the page, anims, buttons, texts and voice-overs next to a list of problems.
 * Problems are either errors or warnings, and a bad value costs as little as possible: the entry
 * around it stays and the value falls back to a harmless one. One test reads a faultless document,
 * the next ones feed single values outside the grammar, and the last looks at what reaches the
 * log.
 */
#include <gtest/gtest.h>

#include "book/description/PageDescription.hpp"
#include "platform/display/Clip.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

// Nothing is read from this path; it is the name that problems and log lines carry.
const char* FILE_NAME = "swf/story/story_1_cy.xml";

// Passes false as the last argument, while the logging test leaves it at its default and expects
// the errors in the log. Problems are collected either way.
PageDescription read_quietly(const std::string& xml) { return PageDescription::parse(xml, FILE_NAME, false); }

// One anim element with the given attributes, on line 3.
PageDescription anim(const std::string& attrs) {
    return read_quietly("<settings>\n<anims>\n<anim object_path=\"scene\" " + attrs +
                        "/>\n</anims>\n</settings>\n");
}

}  // namespace

TEST(PageDescription, ReadsEveryPartOfAWellFormedDescription) {
    auto d = read_quietly(R"~(<settings>
  <page type="BasicPage" music="audio/a.mp3:audio/b.mp3" music_loop="yes" music_volume="1" swipe="off" arrows="false" back_page="swf/menu"/>
  <anims>
    <anim object_path="scene" auto_play="no" stop="1:48:end" trigger="text1,0,gotoAndPlay(1):text2,10500,GOTOANDSTOP(62)"/>
    <anim object_path="scene.cow" onEvent="swipe1:gotoAndStop:3" onClick="change_page:moo:swf/story/story_2:slide_right"
          action="change_page:12:swf/story/title:appear" gotoAndStop="5:moo" gotoAndPlay="7:1"/>
    <anim object_path="scene.seed_btn" stop="1" onClick="play" dorrik_bone="scene.seed_btn.seed"/>
    <anim object_path="room3" auto_play="false" dorrik_result="3" onClick="change_lang"/>
  </anims>
  <buttons>
    <button object_path="scene.door" type="basic" action="play_anim:scene.door:open:shut" action_if="tl_check:scene:5"/>
    <button object_path="scene.bell" type="animOnClick" action="play_sound:sound_storage.ding"/>
    <button object_path="scene.rock" type="movieclip" action="change_page:swf/story/story_3:fade_in"/>
  </buttons>
  <texts>
    <text pos_y="600.7"><![CDATA[Helo <b>Dorrik</b>]]></text>
    <text>Two</text>
  </texts>
  <voice_overs>
    <voice_over object_path="audio/story_1_1_cy.mp3" highlight_stamps="Helo:100,Dorrik:600,undefined:1200,"/>
  </voice_overs>
  <videos><video/><video/></videos>
</settings>
)~");
    // Nothing an author may not mean: "appear" is the data's own name for a cut, and
    // auto_play "false" is the form of a bones page's room entry (elsewhere it is a warning).
    EXPECT_EQ(d.error_count(), 0u);
    // Problems include warnings, so this is stricter than the error count above.
    EXPECT_EQ(d.problems().size(), 0u);

    auto& p = d.page();
    EXPECT_EQ(p.line, 2);
    EXPECT_EQ(p.type, "BasicPage");
    // One attribute holds a playlist whose files are separated by colons, kept in the order
    // written.
    EXPECT_EQ(p.music, (std::vector<std::string>{"audio/a.mp3", "audio/b.mp3"}));
    EXPECT_TRUE(p.music_loop);
    EXPECT_EQ(p.music_volume, 1);
    EXPECT_TRUE(p.swipe_off());
    EXPECT_TRUE(p.arrows_off());
    EXPECT_EQ(p.back_page, "swf/menu");

    ASSERT_EQ(d.anims().size(), 4u);
    auto& scene = d.anims()[0];
    EXPECT_EQ(scene.line, 4);
    EXPECT_TRUE(scene.stopped_at_start());
    // A frame reference keeps its text and has a number only if the text is one. The label "end"
    // thus has no number and must be looked up by name.
    EXPECT_EQ(scene.stop, (std::vector<FrameRef>{{"1", 1}, {"48", 48}, {"end", std::nullopt}}));
    ASSERT_EQ(scene.trigger.size(), 2u);
    // Items are separated by colons and their parts by commas: "text2,10500,GOTOANDSTOP(62)"
    // becomes block text2, time 10500, the verb and frame 62.
    EXPECT_EQ(scene.trigger[0].swipe, "text1");
    EXPECT_EQ(scene.trigger[0].time, 0);
    EXPECT_TRUE(scene.trigger[0].is_goto_and_play());
    EXPECT_EQ(scene.trigger[1].time, 10500);
    // The verb of a trigger is recognised in any mix of case, so the upper-case form counts as a
    // stop.
    EXPECT_TRUE(scene.trigger[1].is_goto_and_stop());
    EXPECT_EQ(scene.trigger[1].type, "GOTOANDSTOP");  // kept as written
    EXPECT_EQ(scene.trigger[1].frame_number, 62);

    auto& cow = d.anims()[1];
    // The element runs over two lines and is reported at the line where it starts.
    EXPECT_EQ(cow.line, 5);
    ASSERT_TRUE(cow.on_event);
    // The step is the digit of the swipe name: "swipe1:gotoAndStop:3" gives step 1, the verb and
    // frame 3.
    EXPECT_EQ(cow.on_event->step, 1);
    EXPECT_EQ(cow.on_event->verb, "gotoAndStop");
    EXPECT_EQ(cow.on_event->frame, 3);
    EXPECT_EQ(cow.on_click, ClickKind::ChangePage);
    // The parts after the verb are frame, page path and transition. The frame may be a label, as
    // here, or a number, as the 12 in the action attribute.
    EXPECT_EQ(cow.click_change_page->frame.text, "moo");
    EXPECT_EQ(cow.click_change_page->page_path, "swf/story/story_2");
    EXPECT_EQ(cow.click_change_page->transition, "slide_right");
    EXPECT_EQ(cow.action->frame.number, 12);
    // These attributes take a pair, the frame at which to act and the frame to go to: "5:moo" acts
    // at 5 and goes to the label moo.
    EXPECT_EQ(cow.goto_and_stop->to.text, "moo");
    EXPECT_EQ(cow.goto_and_play->at.number, 7);
    EXPECT_FALSE(cow.dorrik_bone);

    EXPECT_EQ(d.anims()[2].on_click, ClickKind::Play);
    EXPECT_EQ(d.anims()[2].dorrik_bone, "scene.seed_btn.seed");
    EXPECT_FALSE(d.anims()[3].stopped_at_start());
    EXPECT_EQ(d.anims()[3].dorrik_result, 3);
    // Records that the attribute was written, apart from its value, because a refused value leaves
    // dorrik_result empty.
    EXPECT_TRUE(d.anims()[3].dorrik_result_given);
    EXPECT_FALSE(d.anims()[2].dorrik_result_given);
    EXPECT_EQ(d.anims()[3].on_click, ClickKind::ChangeLang);

    ASSERT_EQ(d.buttons().size(), 3u);
    auto& door = d.buttons()[0];
    EXPECT_EQ(door.kind, ButtonKind::Basic);
    EXPECT_EQ(door.action, "play_anim:scene.door:open:shut");
    EXPECT_EQ(door.parsed_action->kind, ButtonActionSpec::PlayAnim);
    // After the path come the frame to start from and the frame to stop at, so "open:shut" plays
    // from one label to the other.
    EXPECT_EQ(door.parsed_action->from->text, "open");
    EXPECT_EQ(door.parsed_action->stop_at->text, "shut");
    EXPECT_EQ(door.condition.kind, ButtonCondition::TimelineCheck);
    // "tl_check:scene:5" splits into the kind of check, the path of the clip and the frame.
    EXPECT_EQ(door.condition.path, "scene");
    EXPECT_EQ(door.condition.frame, 5);
    EXPECT_EQ(d.buttons()[1].kind, ButtonKind::AnimOnClick);
    EXPECT_EQ(d.buttons()[1].parsed_action->kind, ButtonActionSpec::PlaySound);
    // A button without action_if is unconditional, unlike one whose action_if cannot be read,
    // which gets Never.
    EXPECT_EQ(d.buttons()[1].condition.kind, ButtonCondition::Always);
    EXPECT_EQ(d.buttons()[2].kind, ButtonKind::Movieclip);

    ASSERT_EQ(d.texts().size(), 2u);
    // The CDATA section lets the markup through as plain characters, so the tags are part of the
    // text.
    EXPECT_EQ(d.texts()[0].text, "Helo <b>Dorrik</b>");
    // The fraction is dropped, not rounded: 600.7 becomes 600. The second text has no pos_y and
    // stays empty instead of becoming 0.
    EXPECT_EQ(d.texts()[0].pos_y, 600);
    EXPECT_FALSE(d.texts()[1].pos_y);
    ASSERT_EQ(d.voice_overs().size(), 1u);
    EXPECT_EQ(d.voice_overs()[0].object_path, "audio/story_1_1_cy.mp3");
    // The stamps are handed on as one string, trailing comma included; they are not taken apart
    // here.
    EXPECT_EQ(d.voice_overs()[0].highlight_stamps, "Helo:100,Dorrik:600,undefined:1200,");
    EXPECT_EQ(d.video_count(), 2u);
}

// The small helpers on their own. whole_number trims blanks and cuts towards zero, so -3.9 gives
// -3, and it yields nothing for text with trailing letters or a value too large for an int.
// has_fraction is about value and not spelling, so "2.0" has none, and text that is no number has
// none either.
TEST(PageDescription, Values) {
    struct Case {
        const char* text;
        std::optional<int> whole;
        bool fraction;
    } numbers[] = {{"12", 12, false},
                   {" 7 ", 7, false},
                   {"0.5", 0, true},
                   {"-3.9", -3, true},
                   {"2.0", 2, false},
                   {"abc", std::nullopt, false},
                   {"", std::nullopt, false},
                   {"12px", std::nullopt, false},
                   {"99999999999", std::nullopt, false}};
    for (auto& c : numbers) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(whole_number(c.text), c.whole);
        EXPECT_EQ(has_fraction(c.text), c.fraction);
    }

    // Empty pieces are kept, also the one after a trailing colon; this is how "1::5" can be
    // reported as having an empty frame.
    EXPECT_EQ(split_text("1::48:", ':'), (std::vector<std::string>{"1", "", "48", ""}));
    EXPECT_EQ(step_name(0), "swipe0");
    // Steps are named from 0 but blocks from 1, so index 0 is swipe0 in one and text1 in the
    // other.
    EXPECT_EQ(block_name(0), "text1");
    // Only swipe0 to swipe3 are accepted, in exactly this spelling.
    EXPECT_EQ(step_of_name("swipe3"), 3);
    EXPECT_FALSE(step_of_name("swipe4"));
    EXPECT_FALSE(step_of_name("Swipe0"));
}

// Each row spoils one attribute and must yield exactly one problem, so a value reported twice
// fails as much as one not reported. Rows marked as warnings are values that still have a defined
// effect or are simply ignored, such as a transition that acts as "instant".
TEST(PageDescription, ValuesOutsideTheGrammarAreReportedWithTheirElementLineAndAttribute) {
    struct Case {
        const char* attrs;
        const char* attribute;
        const char* says;
        bool warning;
    } cases[] = {
        {R"~(trigger="text2,gotoAndPlay(2)")~", "trigger", "has no delay", false},
        {R"~(trigger="text2,soon,gotoAndPlay(2)")~", "trigger", "not a number", false},
        {R"~(trigger="text2,100,gotoAndPlay(abc)")~", "trigger", "not a frame number", false},
        {R"~(trigger="text2,100,gotoAndPlay")~", "trigger", "verb(frame)", false},
        {R"~(trigger="text2,100,jump(3)")~", "trigger", "unknown verb", false},
        {R"~(trigger="swipe1,100,gotoAndPlay(3)")~", "trigger", "never fires", false},
        {R"~(onEvent="swipe9:gotoAndPlay:3")~", "onEvent", "not swipe0 to swipe3", false},
        {R"~(onEvent="swipe1:gotoAndPlay:abc")~", "onEvent", "plays on", false},
        {R"~(onEvent="swipe1:gotoandplay:4")~", "onEvent", "not written exactly", true},
        {R"~(onClick="tap")~", "onClick", "unknown value", false},
        {R"~(onClick="change_page:10:swf/story/story_2")~", "onClick",
         "needs change_page:frame:page path:transition", false},
        {R"~(action="goto_page:10:swf/a:instant")~", "action", "unknown verb", false},
        {R"~(action="change_page:10:swf/a:dissolve")~", "action", "acts as \"instant\"", true},
        {R"~(gotoAndStop="10")~", "gotoAndStop", "needs two frames", false},
        {R"~(stop="1::5")~", "stop", "empty frame", false},
        {R"~(auto_play="false")~", "auto_play", "has no effect", true},
        {R"~(dorrik_result="12")~", "dorrik_result", "not a slot", false},
        {R"~(onclick="play")~", "onclick", "unknown attribute", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.attrs);
        auto d = anim(c.attrs);
        ASSERT_EQ(d.problems().size(), 1u);
        auto& p = d.problems()[0];
        EXPECT_EQ(p.file, FILE_NAME);
        EXPECT_EQ(p.line, 3);
        EXPECT_EQ(p.element, "anim");
        EXPECT_EQ(p.attribute, c.attribute);
        // Only a fragment of the message is compared, so its wording may change around that
        // fragment.
        EXPECT_NE(p.message.find(c.says), std::string::npos) << p.message;
        EXPECT_EQ(p.warning, c.warning);
        EXPECT_EQ(d.anims().size(), 1u);  // the entry itself is kept
    }

    // What is kept of each: skipped items are gone, the rest follows the book's rules.
    auto t = anim(
        R"~(trigger="text1,0,gotoAndPlay(1):text2,gotoAndPlay(2):text3,5,jump(1):text4,9,gotoAndStop(x)")~");
    // Of the four items, text2 has no delay and text4 no frame number, so both are dropped. The
    // unknown verb of text3 is reported but its item stays, which leaves text1 and text3.
    ASSERT_EQ(t.anims()[0].trigger.size(), 2u);
    EXPECT_EQ(t.anims()[0].trigger[0].swipe, "text1");
    EXPECT_EQ(t.anims()[0].trigger[1].type, "jump");  // kept; schedules nothing
    auto refused = anim(R"~(dorrik_result="12")~");
    EXPECT_FALSE(refused.anims()[0].dorrik_result);
    EXPECT_TRUE(refused.anims()[0].dorrik_result_given) << "a bones page still makes a room of it";
    auto e = anim(R"~(onEvent="swipe1:gotoAndPlay:abc")~");
    // A frame that is no number becomes -1 and the event itself is kept, whereas a step outside
    // the range below removes the event altogether.
    EXPECT_EQ(e.anims()[0].on_event->frame, -1);
    EXPECT_FALSE(anim(R"~(onEvent="swipe9:gotoAndPlay:3")~").anims()[0].on_event);
    // The transition is missing, and an incomplete change_page makes the click do nothing instead
    // of half of it.
    EXPECT_EQ(anim(R"~(onClick="change_page:10:swf/x")~").anims()[0].on_click, ClickKind::None);
}

TEST(PageDescription, PageButtonAndTextValues) {
    auto d = read_quietly(R"~(<settings>
<page music_volume="0.5" music_loop="true" swipe="no"/>
<buttons>
<button object_path="a" type="toggle" action="play_anim:a"/>
<button object_path="b" type="basic" action="play_anim"/>
<button object_path="c" type="basic" action="wiggle:c"/>
<button object_path="d" type="basic" action="play_anim:d" action_if="tl_check:scene:five"/>
<button object_path="e" type="basic" action="play_anim:e" action_if="when:scene:5"/>
<button object_path="f" type="movieclip" action="anything at all"/>
</buttons>
<texts><text pos_y="low">x</text></texts>
<voice_overs><voice_over highlight_stamps="a:1"/></voice_overs>
<sounds/>
</settings>
)~");
    std::vector<std::string> got;
    // An unknown element has no attribute to name, which is why the entry for sounds has two
    // blanks in a row.
    for (auto& p : d.problems())
        got.push_back(std::to_string(p.line) + " " + p.element + " " + p.attribute +
                      (p.warning ? " w" : " e"));
    EXPECT_EQ(got,
              (std::vector<std::string>{"2 page music_loop w", "2 page music_volume w", "2 page swipe w",
                                        "4 button type e", "5 button action e", "6 button action e",
                                        "7 button action_if e", "8 button action_if e", "11 text pos_y e",
                                        "12 voice_over object_path e", "13 sounds  w"}));
    // The volume is read as a whole number, so 0.5 is cut to 0 and comes with a warning.
    EXPECT_EQ(d.page().music_volume, 0);
    // The value has to be "yes"; "true" is warned about and counts as no. In the same way swipe is
    // turned off by "off" but not by "no".
    EXPECT_FALSE(d.page().music_loop);
    EXPECT_FALSE(d.page().swipe_off());
    EXPECT_EQ(d.buttons()[0].kind, ButtonKind::Unknown);
    // A known verb without its path gives no parsed action at all, while the unknown verb of the
    // next button gives one of kind None.
    EXPECT_FALSE(d.buttons()[1].parsed_action);
    EXPECT_EQ(d.buttons()[2].parsed_action->kind, ButtonActionSpec::None);
    // A condition that cannot be read counts as never met, so the button stays idle instead of
    // acting unconditionally.
    EXPECT_EQ(d.buttons()[3].condition.kind, ButtonCondition::Never);
    EXPECT_EQ(d.buttons()[4].condition.kind, ButtonCondition::Never);
    EXPECT_FALSE(d.texts()[0].pos_y);
    // Eleven problems less the three page warnings and the one for sounds leave seven errors.
    EXPECT_EQ(d.error_count(), 7u);
}

TEST(PageDescription, ErrorsAreLoggedOnceWithFileAndLineAndWarningsAreNot) {
    test::LogCapture log;
    auto d = PageDescription::parse(
        "<settings>\n<anims>\n<anim object_path=\"scene\" trigger=\"text2,gotoAndPlay(2)\" "
        "auto_play=\"false\"/>\n</anims>\n</settings>",
        FILE_NAME);
    // The whole log is compared, so the auto_play warning on the same element would show up here
    // as a second line.
    EXPECT_EQ(
        log.lines(),
        std::vector<std::string>{
            "swf/story/story_1_cy.xml:3: anim trigger: \"text2,gotoAndPlay(2)\" has no delay; skipped"});

    log.clear();
    auto broken = PageDescription::parse("<settings>\n<page>\n</settings>", FILE_NAME);
    EXPECT_EQ(log.count_containing({"swf/story/story_1_cy.xml:", "not well-formed"}), 1u);
    // The page element was opened before the mistake, yet nothing of it is kept: a document that
    // is not well-formed gives an empty description.
    EXPECT_FALSE(broken.has_page());
    EXPECT_TRUE(broken.anims().empty());

    log.clear();
    // Well-formed XML with a valid page element, refused only because that element is the root.
    auto wrong_root = PageDescription::parse("<page type=\"BasicPage\"/>", FILE_NAME);
    EXPECT_EQ(log.count_containing({"root element must be settings"}), 1u);
    EXPECT_FALSE(wrong_root.has_page());
}
