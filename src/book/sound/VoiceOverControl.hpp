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

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioEngine.hpp"
#include "platform/core/Connection.hpp"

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

// What the narration player keeps, named as the book's design names it. The player alone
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

class VoiceOverControl : private VoiceOverControlState {
public:
    using ImportObject = VoiceOverImport;
    using State = VoiceOverControlState;

    // The narration's marks: yellow, light enough to read through.
    static constexpr uint32_t MARK_COLOR = 0xFFFF00;
    static constexpr double MARK_ALPHA = 0.3;
    // Seconds from the last word's mark to the end of marking.
    static constexpr double END_DELAY = 2;

    explicit VoiceOverControl(Platform& platform);
    ~VoiceOverControl();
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

    // Is the per-tick comparison running / is the end of marking scheduled?
    bool checking() const { return _check.connected(); }
    bool end_scheduled() const { return _end.connected(); }

    const State& state() const { return *this; }

private:
    void start_check();
    void check();
    void stop_marking();
    void end_of_marking();

    Platform& _platform;
    ScopedConnection _check;
    ScopedConnection _end;
    std::string _field_name;
    bool _has_narration = false;
    uint64_t _next_load = 1;
    ScopedConnection _load;  // the narration on its way
};

}  // namespace llyfr::book
