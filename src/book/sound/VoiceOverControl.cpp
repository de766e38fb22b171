/*
 * Plays a text block's narration, or one word of it, and marks the words on a highlight layer. A
 * narration goes from `setup_voice_over` through a background load (or the cache) to
 * `play_loaded`; from then on `check` runs on each tick and moves the mark until `end_of_marking`.
 * A single word goes from `play_word` to `start_word`, at once when its sound is cached, else when
 * the preload lands. Both ways share one highlighter and one set of marks, so each stops the other
 * before it starts.
 */
#include "book/sound/VoiceOverControl.hpp"

#include "book/text/HighlightStamps.hpp"
#include "book/text/SimpleHighlightStyle.hpp"
#include "book/text/TextHighlighter.hpp"
#include "book/text/WordHighlightStyle.hpp"
#include "platform/Platform.hpp"
#include "platform/audio/SoundLoader.hpp"
#include "platform/display/Container.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/log/Log.hpp"
#include "platform/text/TextField.hpp"

namespace llyfr::book {

namespace {

void log_error(const std::string& error) { log_line("The following error occured: " + error); }

// "swipe_2.bubble_txt": the field's name with its container's, which tells the blocks apart.
std::string field_name(const TextField& tf) {
    std::string name = tf.name().empty() ? std::string(tf.kind()) : tf.name();
    if (auto* p = tf.parent(); p && !p->name().empty()) name = p->name() + "." + name;
    return name;
}

}  // namespace

VoiceOverControl::VoiceOverControl(Platform& platform) : _platform(platform) {}

// The scoped connections drop only the callbacks; the sounds themselves have to be stopped here.
VoiceOverControl::~VoiceOverControl() {
    voice_channel.stop();
    _word_channel.stop();
}

void VoiceOverControl::mark_on(std::shared_ptr<Container> highlight, const std::shared_ptr<TextField>& tf,
                               bool marks_shown) {
    _highlight_sprite = std::move(highlight);
    if (_highlight_sprite) _highlight_sprite->set_visible(marks_shown);
    // Without a field the list is empty, so `gotoText` finds no word to mark and the sound simply
    // plays.
    text_breakdown = tf ? split_characters(tf->text()) : std::vector<std::string>{};
    _field_name = tf ? field_name(*tf) : std::string();
    if (_look)
        highlight_style = std::make_shared<WordHighlightStyle>(_look->colour, _look->alpha,
                                                               _look->style == HighlightLook::Style::Underline
                                                                   ? WordHighlightStyle::Look::Underline
                                                                   : WordHighlightStyle::Look::Box,
                                                               _look->radius);
    else
        highlight_style = std::make_shared<SimpleHighlightStyle>(MARK_COLOR, MARK_ALPHA);
    // Field, layer and style are fixed when the highlighter is made, which is why a look set
    // during a narration shows only from the next one on.
    highlight_control = std::make_unique<TextHighlighter>(tf, _highlight_sprite, highlight_style);
}

void VoiceOverControl::setup_voice_over(const std::string& path, std::shared_ptr<Container> highlight,
                                        std::shared_ptr<TextField> tf, std::vector<long long> stamps,
                                        double volume, bool marks_shown) {
    // The narration before this one no longer marks anything: its check would read the old
    // sound's position against the new words, and its pending end would clear the new marks.
    stop_marking();
    stop_word();
    // Must come before `mark_on`, which replaces the highlighter: the old marks are cleared
    // through the one that drew them.
    if (highlight_control) highlight_control->clear();

    _stamp_array = std::move(stamps);
    mark_on(std::move(highlight), tf, marks_shown);

    // With fewer than a word and its end there is nothing to mark by, and the comparison would
    // mark a word on every tick without ever reaching its end.
    const bool marks = _stamp_array.size() >= 2;
    if (!marks)
        log_line("VoiceOverControl: [setup_voice_over] " + path + " has " +
                 std::to_string(_stamp_array.size()) + " word time" + (_stamp_array.size() == 1 ? "" : "s") +
                 "; it plays without word marks");

    const uint64_t load = _next_load++;
    import_object = ImportObject{path, volume, load};

    if (loaded(path)) {
        // A load still on its way for another path would otherwise land later and play over this
        // narration.
        _load.disconnect();
        import_object.loading = 0;
        play_loaded(_cache.sound, marks);
        return;
    }
    auto source = _platform.book_files().source();
    // The background step writes only to this shared result and does not touch the player; the
    // landing step reads it.
    auto result = std::make_shared<SoundLoad>();
    // Replaces the load before, which then never lands.
    _load = _platform.scheduler().run_in_background(
        [source, path, result] {
            auto bytes = source->read(path);
            if (!bytes) {
                result->error = bytes.error();
                return;
            }
            *result = SoundLoader::decode_bytes(path, std::move(*bytes));
        },
        [this, result, marks, path] {
            // Reset before any event goes out, so a listener to NARRATION_FAILED no longer sees a
            // load on its way.
            import_object.loading = 0;
            if (!result->ok()) {
                log_error(result->error);
                dispatch_event(Event(NARRATION_FAILED));
                return;
            }
            if (_caching) _cache = {path, result->sound};
            play_loaded(result->sound, marks);
        });
}

void VoiceOverControl::play_loaded(const SoundPtr& sound, bool marks) {
    voice_channel.stop();
    PlayOptions options;
    // Read now and not when the load began, so a `voiceover_volume` call made during the load
    // counts.
    options.volume = import_object.voice_volume;
    options.channel = "narration";
    options.role = SoundRole::Voice;
    voice_channel =
        _platform.audio().play(sound, options, [this] { dispatch_event(Event(NARRATION_COMPLETE)); });
    _narration_end = voice_channel.end_notice();
    // The count belongs to the narration before; left as it was, the marks would begin in the
    // middle of the text.
    text_counter = 0;
    if (marks) start_check();
}

// [SECTION] single words

void VoiceOverControl::preload(const std::string& path) {
    // Set even when the call returns early below, so that later narrations are kept in the cache
    // too.
    _caching = true;
    // A load of this path already on its way is left to finish; restarting it would only delay a
    // word that waits for it.
    if (loaded(path) || (_preload.connected() && _preloading == path)) return;
    _preloading = path;
    auto result = std::make_shared<SoundLoad>();
    auto source = _platform.book_files().source();
    _preload = _platform.scheduler().run_in_background(
        [source, path, result] {
            auto bytes = source->read(path);
            if (!bytes) {
                result->error = bytes.error();
                return;
            }
            *result = SoundLoader::decode_bytes(path, std::move(*bytes));
        },
        [this, result, path] {
            _preloading.clear();
            if (!result->ok()) {
                // The narration's own load says it again, as it always has; a word waiting
                // for it goes.
                _waiting_word.reset();
                return;
            }
            _cache = {path, result->sound};
            // Paths are compared because a preload for another block may land while the word still
            // waits for its own sound.
            if (_waiting_word && _waiting_word->path == path) {
                Word w = std::move(*_waiting_word);
                _waiting_word.reset();
                start_word(w);
            }
        });
}

bool VoiceOverControl::play_word(const std::string& path, std::shared_ptr<Container> highlight,
                                 std::shared_ptr<TextField> tf, const std::vector<long long>& stamps, int k,
                                 bool marks_shown) {
    // Checked before anything is stopped, so a word without a time leaves the current narration
    // playing.
    if (k < 0 || static_cast<size_t>(k) >= stamps.size()) return false;
    // Has to come before `_waiting_word` is set, because `stop_word` inside it empties that field.
    stop_voiceover();
    Word w{path, std::move(highlight), std::move(tf), stamps, k, marks_shown};
    if (loaded(path)) {
        start_word(w);
    } else {
        _waiting_word = std::move(w);
        preload(path);
    }
    // True says only that the word has a time: its load may still fail, or `start_word` may refuse
    // its times.
    return true;
}

// Needs the sound of `w.path` in `_cache`; both callers see to that first. The whole list of times
// is checked, not just word `k`, so one bad time silences every word of the block. Equal times
// count as not rising: {0, 400, 400} is refused, while a last time exactly at the sound's end
// passes.
void VoiceOverControl::start_word(const Word& w) {
    const auto& t = w.stamps;
    const double length = _cache.sound->length_ms();
    const std::string block = w.path + (w.tf ? " (" + field_name(*w.tf) + ")" : std::string());
    for (size_t i = 0; i < t.size(); ++i) {
        if (i > 0 && t[i] <= t[i - 1]) {
            _log_once("order:" + block, "VoiceOverControl: [play_word] the word times of " + block +
                                            " do not rise (" + std::to_string(t[i]) + " ms after " +
                                            std::to_string(t[i - 1]) + " ms); its words are not played");
            return;
        }
        if (static_cast<double>(t[i]) > length) {
            _log_once("length:" + block, "VoiceOverControl: [play_word] a word time of " + block + ", " +
                                             std::to_string(t[i]) + " ms, is past the sound's end at " +
                                             std::to_string(static_cast<long long>(length)) +
                                             " ms; its words are not played");
            return;
        }
    }
    const auto k = static_cast<size_t>(w.k);
    const size_t words = w.tf ? word_count(word_boundaries(split_characters(w.tf->text()))) : t.size();
    // The last word ends at the end time when the list has one, else with the sound.
    PlayOptions options;
    // A word at 400 ms starts at 370; one at 0 stays at 0, as the lead would give a negative
    // start.
    options.start_ms = std::max(0.0, static_cast<double>(t[k]) - WORD_LEAD_MS);
    // For three words timed {0, 400, 900, 1300}, word 1 ends at 900 and word 2 at 1300. With {0,
    // 400, 900} word 2 has no time after it and gets 0, which plays to the sound's end.
    options.end_ms =
        k + 1 < t.size() && (k + 1 < words || t.size() > words) ? static_cast<double>(t[k + 1]) : 0;
    options.channel = "word";
    options.role = SoundRole::Voice;

    mark_on(w.highlight, w.tf, w.marks_shown);
    _word_channel = _platform.audio().play(_cache.sound, options, [this] {
        if (highlight_control) highlight_control->clear();
    });
    _word_end = _word_channel.end_notice();
    gotoText(w.k);
}

void VoiceOverControl::stop_word() {
    _waiting_word.reset();
    // Marks are cleared only if a word was playing; otherwise they may belong to a narration, and
    // the callers clear those themselves.
    if (_word_channel.playing()) {
        _word_channel.stop();
        if (highlight_control) highlight_control->clear();
    }
    // Dropped in either case, so that this word's end notice cannot clear marks drawn later.
    _word_end.disconnect();
}

void VoiceOverControl::start_check() {
    _check = _platform.scheduler().on_tick([this] { check(); });
}

void VoiceOverControl::check() {
    if (voice_channel.id() == 0) return;
    const size_t k = static_cast<size_t>(text_counter);
    // Past the end of the list the due time falls back to 0, so the count moves on at every tick;
    // an index the text does not have only clears the mark.
    const long long due = k < _stamp_array.size() ? _stamp_array[k] : 0;
    if (!(voice_channel.position() > static_cast<double>(due))) return;
    gotoText(text_counter);
    ++text_counter;
    // With {0, 400, 900} the count reaches 2 when word 1 is marked just after 400 ms, and 2 + 1
    // equals the size, so the clearing is set for 2 seconds after that mark. The 900 itself is not
    // waited for.
    if (static_cast<size_t>(text_counter) + 1 == _stamp_array.size())
        _end = _platform.scheduler().call_later(END_DELAY, [this] { end_of_marking(); });
}

void VoiceOverControl::end_of_marking() {
    // This runs from the very timer that `_end` holds, so the handle is let go and not
    // disconnected.
    _end.release();
    if (highlight_control) highlight_control->clear();
    _check.disconnect();
}

void VoiceOverControl::gotoText(int k) {
    if (!highlight_control) return;
    // Clearing first keeps at most one word marked, and makes a negative or unknown `k` a plain
    // clear.
    highlight_control->clear();
    if (k < 0) return;
    auto span = word_span(word_boundaries(text_breakdown), static_cast<size_t>(k));
    if (!span) return;
    highlight_control->highlightIndex(static_cast<int>(span->first), static_cast<int>(span->second));
    const bool shown = _highlight_sprite && _highlight_sprite->visible();
    // Emitted for hidden marks too, with `shown` false, so the trace follows the timing even when
    // marks are switched off.
    _platform.trace().emit("word_mark", {{"field", _field_name}, {"index", k}, {"shown", shown}});
}

void VoiceOverControl::stop_marking() {
    _check.disconnect();
    _end.disconnect();
}

// Leaves the preload and the cache alone: `play_word` calls this and then relies on them. The load
// has to be dropped as well as the channel stopped, or the narration would start once it landed.
void VoiceOverControl::stop_voiceover() {
    stop_word();
    voice_channel.stop();
    if (highlight_control) highlight_control->clear();
    _load.disconnect();
    import_object.loading = 0;
    stop_marking();
}

void VoiceOverControl::voiceover_volume(double volume) {
    // Kept for `play_loaded`, in case the sound is still loading; the channel call covers one that
    // already plays. A single word's volume is not changed.
    import_object.voice_volume = volume;
    voice_channel.set_volume(volume);
}

void VoiceOverControl::highlights_visible(bool visible) {
    if (_highlight_sprite) _highlight_sprite->set_visible(visible);
}

// Goes further than `stop_voiceover` by also dropping the preload and the cached sound. `_caching`
// stays set, so a player used again after this still keeps what it loads.
void VoiceOverControl::cleanup() {
    stop_voiceover();
    _preload.disconnect();
    _preloading.clear();
    _cache = {};
    // Finalized while the layer is still held, then released.
    if (highlight_control) highlight_control->finalize();
    highlight_control.reset();
    _highlight_sprite.reset();
}

}  // namespace llyfr::book
