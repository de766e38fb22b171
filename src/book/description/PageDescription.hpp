#pragma once
// A page description read into typed entries: the page's attributes, the clips to drive, the
// buttons, the text blocks and their narration. Every ":" and "," grammar is parsed here once,
// and texts that the runtime compares exactly ("no", "off", "false", "yes", verbs, step
// names) are kept as written. Each entry keeps the line of its element so that messages can
// say where the author went wrong.
//
// Values that break a grammar are reported as problems. An error is a value the runtime
// cannot use: the item is skipped, or handled the way the book's rules say for it (an unknown
// verb does nothing, a missing onEvent frame plays the clip on). A warning is a value the
// runtime reads in a way an author may not expect (auto_play "false" has no effect).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.hpp"
#include "platform/display/FrameRef.hpp"
#include "platform/xml/Xml.hpp"

namespace llyfr::book {

// [SECTION] values

// Cuts `text` at every `sep`; an empty text gives one empty item.
std::vector<std::string> split_text(std::string_view text, char sep);
// A decimal number (sign and fraction allowed, spaces around it ignored) cut to a whole
// number toward zero; nothing when the text is not such a number or does not fit an int.
std::optional<int> whole_number(std::string_view text);
// Did whole_number drop a fraction that was not zero ("0.5", "2.25")?
bool has_fraction(std::string_view text);

// Is this a transition an author may write without surprise? The four names of the page
// loader, and "appear", the name the book data uses for a cut (it acts as "instant" like any
// other name). Anything else also acts as "instant", which is worth a warning.
bool is_expected_transition(std::string_view name);

// Steps of the text layer. Step s is called "swipe" + s and is also the beginning of text
// block "text" + (s + 1); steps 0 to 3 exist.
inline constexpr int STEP_COUNT = 4;
std::string step_name(int step);
std::string block_name(int step);
// The step of "swipe0" ... "swipe3" (exact text); nothing for anything else.
std::optional<int> step_of_name(std::string_view name);

// [SECTION] entries

struct PageAttributes {
    int line = 0;
    std::string type;                // empty: none given
    std::vector<std::string> music;  // the ":" list; empty when absent or empty
    bool music_loop = false;         // exactly "yes"
    // Whole-number value, fraction cut (not a number: 0); absent: nothing. The player keeps
    // it within 0 to 1.
    std::optional<int> music_volume;
    std::string swipe;  // as written
    std::string arrows;
    std::string back_page;
    bool swipe_off() const { return swipe == "off" || swipe == "false"; }
    bool arrows_off() const { return arrows == "off" || arrows == "false"; }
};

// A page change at a frame of a clip (anim `onClick` "change_page" and `action`).
struct FramePageChange {
    FrameRef frame;
    std::string page_path;
    std::string transition;
};

// `gotoAndStop` / `gotoAndPlay`: when the clip reaches `at`, it goes to `to`.
struct FrameJump {
    FrameRef at;
    FrameRef to;
};

// One item of `trigger`: after `time` ms of text block `swipe`, go to `frame` with `type`.
struct TimedEvent {
    std::string swipe;
    int time = 0;
    std::string type;   // the verb as written; matched without regard to case
    std::string frame;  // as written
    int frame_number = 0;
    bool is_goto_and_play() const;
    bool is_goto_and_stop() const;
};

// `onEvent`: at step `step`, `verb` (exactly "gotoAndPlay" or "gotoAndStop" with a frame
// above 0), else the clip plays on.
struct StepEvent {
    int step = 0;
    std::string verb;
    int frame = -1;  // -1: none written
};

enum class ClickKind { None, Play, ChangeLang, ChangePage };

struct AnimEntry {
    int line = 0;
    std::string object_path;
    std::string auto_play;  // as written; only exactly "no" stops the clip at start
    bool stopped_at_start() const { return auto_play == "no"; }
    std::vector<FrameRef> stop;
    std::vector<TimedEvent> trigger;
    std::optional<StepEvent> on_event;
    ClickKind on_click = ClickKind::None;
    std::optional<FramePageChange> click_change_page;  // with on_click ChangePage
    std::optional<FramePageChange> action;             // `action` "change_page:..."
    std::optional<FrameJump> goto_and_stop;
    std::optional<FrameJump> goto_and_play;
    std::optional<std::string> dorrik_bone;  // path of the bone graphic
    std::optional<int> dorrik_result;        // 0 to 9
    // The attribute was there, also when its value was refused: a bones page still makes a
    // room of the entry, which then never shows a bone.
    bool dorrik_result_given = false;
};

enum class ButtonKind { Basic, Movieclip, AnimOnClick, Unknown };
ButtonKind button_kind(std::string_view type);

// What a button's `action` says.
struct ButtonActionSpec {
    enum Kind { None, ChangePage, PlayAnim, PlaySound } kind = None;
    std::string verb;                 // the first field as written
    std::string path;                 // page path (ChangePage) or object path
    std::string transition;           // ChangePage
    std::optional<FrameRef> from;     // PlayAnim: go there and play
    std::optional<FrameRef> stop_at;  // PlayAnim: stop there
    // Reads an `action` text; a failure says how it breaks the grammar. Any other verb (or
    // none) reads as kind None, which does nothing.
    static Result<ButtonActionSpec> parse(std::string_view text);
};

// What a button's `action_if` says.
struct ButtonCondition {
    enum Kind { Always, TimelineCheck, Never } kind = Always;
    std::string path;  // TimelineCheck: the clip whose current frame is compared
    int frame = 0;
    // Reads an `action_if` text (empty: always). A condition other than "tl_check", or one
    // whose frame is not a number, fails with the reason; such a condition never holds.
    static Result<ButtonCondition> parse(std::string_view text);
    static ButtonCondition never() { return ButtonCondition{Never, {}, 0}; }
};

struct ButtonEntry {
    int line = 0;
    std::string object_path;
    std::string type;  // as written
    ButtonKind kind = ButtonKind::Unknown;
    std::string action;     // as written: the button carries it in its action list
    std::string action_if;  // as written, empty when absent
    std::optional<ButtonActionSpec> parsed_action;
    ButtonCondition condition;
};

struct TextEntry {
    int line = 0;
    std::string text;  // HTML-formatted
    std::optional<int> pos_y;
};

struct VoiceOverEntry {
    int line = 0;
    std::string object_path;       // narration file, relative to the book
    std::string highlight_stamps;  // as written, for llyfr-check's strict reading
    // The word times and the end as the player reads them (stamp_array), milliseconds.
    std::vector<long long> stamp_times;
};

struct DescriptionProblem {
    std::string file;
    int line = 0;
    std::string element;
    std::string attribute;  // empty for a problem of the element itself
    std::string message;
    bool warning = false;
    // "file:line: element attribute: message" ("file:line: warning: ..." for a warning)
    std::string text() const;
};

// [SECTION] the description

class PageDescription {
public:
    PageDescription() = default;
    // Reads a parsed description. Errors are written to the log (one line each) unless
    // `log_errors` is false; warnings only go to problems().
    static PageDescription read(const XmlDocument& doc, bool log_errors = true);
    // Parses and reads; a document that is not well-formed gives an empty description with
    // one problem.
    static PageDescription parse(std::string_view xml_text, std::string source_name, bool log_errors = true);

    const std::string& source_name() const { return _source; }
    const XmlDocument& xml() const { return _doc; }
    bool has_page() const { return _has_page; }
    const PageAttributes& page() const { return _page; }
    const std::vector<AnimEntry>& anims() const { return _anims; }
    const std::vector<ButtonEntry>& buttons() const { return _buttons; }
    bool has_texts() const { return _has_texts; }
    const std::vector<TextEntry>& texts() const { return _texts; }
    bool has_voice_overs() const { return _has_voice_overs; }
    const std::vector<VoiceOverEntry>& voice_overs() const { return _voice_overs; }
    size_t video_count() const { return _videos; }

    const std::vector<DescriptionProblem>& problems() const { return _problems; }
    size_t error_count() const;

private:
    class Reader;
    std::string _source;
    XmlDocument _doc;
    bool _has_page = false;
    PageAttributes _page;
    std::vector<AnimEntry> _anims;
    std::vector<ButtonEntry> _buttons;
    bool _has_texts = false;
    std::vector<TextEntry> _texts;
    bool _has_voice_overs = false;
    std::vector<VoiceOverEntry> _voice_overs;
    size_t _videos = 0;
    std::vector<DescriptionProblem> _problems;
};

}  // namespace llyfr::book
