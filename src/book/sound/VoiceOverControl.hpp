#pragma once
// Plays the narration of one text block at a time and marks its words as they are read. The
// word times are milliseconds from the start of the narration (see book/text/HighlightStamps);
// on every display tick the playback position is compared with the next word's time, so the
// marks follow the sound itself rather than a timer, at any tick rate. At most one word moves
// on per tick; once the last word is marked, the marks are cleared 2 seconds later.
//
// With narration switched off the sound still plays, at volume 0, so that the marks keep their
// timing; with marks switched off they are drawn on a hidden layer, ready to show at once.
//
// Each word marked is traced as "word_mark" (field, index, shown).
//
// For books with read-along helps, the player also plays single words: a block's narration
// can be loaded as soon as the block is current (`preload`), and a word of it then plays at
// once as a part of the sound (`play_word`), marked while it plays. A narration that plays
// to its end raises NARRATION_COMPLETE; one that cannot be loaded NARRATION_FAILED. Words
// raise neither.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "book/settings/ReadAlong.hpp"
#include "platform/audio/AudioEngine.hpp"
#include "platform/core/Connection.hpp"
#include "platform/core/Event.hpp"
#include "platform/log/Log.hpp"

namespace llyfr {
class Container;
class Platform;
class TextField;
}  // namespace llyfr

namespace llyfr::book {

class IHighlightStyle;
class TextHighlighter;

// The narration being loaded, or the last one loaded (VoiceOverControl::ImportObject).
struct VoiceOverImport {
    std::string name;  // the file, relative to the book
    double voice_volume = 1;
    // The load on its way; 0 once it has landed, failed or been abandoned.
    uint64_t loading = 0;
};

// What the narration player keeps. The player alone
// changes it; others read it through VoiceOverControl::state().
struct VoiceOverControlState {
    std::vector<long long> _stamp_array;  // milliseconds
    int text_counter = 0;
    std::vector<std::string> text_breakdown;
    std::shared_ptr<Container> _highlight_sprite;
    std::shared_ptr<IHighlightStyle> highlight_style;
    std::unique_ptr<TextHighlighter> highlight_control;
    VoiceOverImport import_object;
    SoundChannel voice_channel;
};

class VoiceOverControl : public EventDispatcher, private VoiceOverControlState {
public:
    using ImportObject = VoiceOverImport;
    using State = VoiceOverControlState;

    // No payload. A narration set up by setup_voice_over has played to its end / cannot be
    // loaded.
    static constexpr const char* NARRATION_COMPLETE = "narration_complete";
    static constexpr const char* NARRATION_FAILED = "narration_failed";
    // A word begins this long before its own time, so its first sound is not cut.
    static constexpr double WORD_LEAD_MS = 30;

    // The narration's marks: yellow, light enough to read through.
    static constexpr uint32_t MARK_COLOR = 0xFFFF00;
    static constexpr double MARK_ALPHA = 0.3;
    // Seconds from the last word's mark to the end of marking.
    static constexpr double END_DELAY = 2;

    explicit VoiceOverControl(Platform& platform);
    ~VoiceOverControl() override;
    VoiceOverControl(const VoiceOverControl&) = delete;
    VoiceOverControl& operator=(const VoiceOverControl&) = delete;

    // Loads the narration at `path` and plays it once at `volume` (0 to 1) when it has loaded,
    // marking the words of `tf` on `highlight` at the `stamps` (milliseconds from the start:
    // one time per word, then the end). The layer is shown when `marks_shown`, else hidden. Replaces whatever
    // narration was set up before: its marks are cleared, its load abandoned, its marking stopped at once.
    // Fewer than two times: the narration plays without marks (logged).
    void setup_voice_over(const std::string& path, std::shared_ptr<Container> highlight,
                          std::shared_ptr<TextField> tf, std::vector<long long> stamps, double volume = 1,
                          bool marks_shown = true);
    // Stops the narration, its marks, a load on its way, the marking and its scheduled end.
    void stop_voiceover();
    // At once, on the narration that plays and on one still loading.
    void voiceover_volume(double volume);
    void highlights_visible(bool visible);
    // Stops everything and lets go of the layer and the text field.
    void cleanup();

    // Marks word `k` of the text (see word_span); a word that does not exist only clears.
    void gotoText(int k);

    // How the marks look from the next narration or word on; none: the plain marks.
    void set_highlight_look(std::optional<HighlightLook> look) { _look = look; }

    // Starts loading the narration at `path` so that its words can play at once (a load of
    // another path on its way is dropped). The narration set up later for the same path plays
    // from it without loading again.
    void preload(const std::string& path);
    // Is the sound at `path` loaded (by preload or a narration)?
    bool loaded(const std::string& path) const { return _cache.sound && _cache.path == path; }

    // Plays word `k` of `tf`'s text from the narration at `path`, from its time (in `stamps`,
    // as for setup_voice_over) less WORD_LEAD_MS to the next word's time (the last word: to
    // the end time, or to the sound's end when the times have none), at volume 1, marking it
    // on `highlight` while it plays (the layer shown when `marks_shown`). The narration that
    // plays and a word before are stopped. While the sound is still loading the word waits
    // for it. Times that do not rise, or pass the sound's end, play nothing (logged once for
    // the block). Returns false when the word has no time of its own.
    bool play_word(const std::string& path, std::shared_ptr<Container> highlight,
                   std::shared_ptr<TextField> tf, const std::vector<long long>& stamps, int k,
                   bool marks_shown);
    // The word playing (or waiting for its sound); nothing once it has ended or was stopped.
    const SoundChannel& word_channel() const { return _word_channel; }

    // Is the per-tick comparison running / is the end of marking scheduled?
    bool checking() const { return _check.connected(); }
    bool end_scheduled() const { return _end.connected(); }

    const State& state() const { return *this; }

private:
    struct Word {
        std::string path;
        std::shared_ptr<Container> highlight;
        std::shared_ptr<TextField> tf;
        std::vector<long long> stamps;
        int k = 0;
        bool marks_shown = true;
    };
    void start_check();
    void check();
    void stop_marking();
    void end_of_marking();
    // Makes `tf` and `highlight` the field and layer marked, in the look set.
    void mark_on(std::shared_ptr<Container> highlight, const std::shared_ptr<TextField>& tf,
                 bool marks_shown);
    void play_loaded(const SoundPtr& sound, bool marks);
    void start_word(const Word& w);
    void stop_word();

    Platform& _platform;
    ScopedConnection _check;
    ScopedConnection _end;
    std::string _field_name;
    bool _has_narration = false;
    uint64_t _next_load = 1;
    ScopedConnection _load;  // the narration on its way
    std::optional<HighlightLook> _look;
    // The last sound loaded, by path.
    struct {
        std::string path;
        SoundPtr sound;
    } _cache;
    // Only a player that preloads keeps what it loaded; the others load each narration afresh,
    // as they always have.
    bool _caching = false;
    std::string _preloading;
    ScopedConnection _preload;
    ScopedConnection _narration_end;
    std::optional<Word> _waiting_word;
    SoundChannel _word_channel;
    ScopedConnection _word_end;
    LogOnce _log_once;
};

}  // namespace llyfr::book
