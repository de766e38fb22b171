/*
 * Checks a parsed description against the bundle and the book's files, one kind of entry at a
 * time. The reader's own problems are passed on as they are, and the entry checks then stay quiet
 * about an empty anim path or an unknown button kind, which the reader has already reported.
 * Texts, narration and anim triggers all depend on the number of blocks shown, so they share one
 * count. Clips are found first and their frames checked afterwards, because a frame means nothing
 * without its clip.
 */
#include "book/check/EntryChecks.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "book/text/HighlightStamps.hpp"
#include "platform/audio/Sound.hpp"
#include "platform/audio/SoundLoader.hpp"
#include "platform/display/Clip.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/text/HtmlText.hpp"

namespace llyfr::book {

size_t shown_blocks(const PageDescription& d) {
    // Too many blocks count as none, not as three: 3 entries give 3, but 4 give 0, and then no
    // voice_over has a block to belong to.
    size_t n = d.texts().size();
    return n >= 1 && n <= 3 ? n : 0;
}

void check_reading(DescriptionCheck& c, const PageDescription& d) {
    // Each problem carries its own file and severity, so it goes through add(); error() and warn()
    // would put this check's file in its place.
    for (auto& p : d.problems()) {
        std::string what = p.element + (p.attribute.empty() ? "" : " " + p.attribute);
        c.add({p.file, p.line, what + ": " + p.message, p.warning});
    }
}

void check_page_attributes(DescriptionCheck& c, const PageDescription& d) {
    const PageAttributes& attrs = d.page();
    // A misspelt type still shows a page, so it is only a warning; but not the page meant.
    if (!attrs.type.empty() && !c.page_types().has(attrs.type))
        c.warn(attrs.line, "page type: " + quote(attrs.type) +
                               " is not a page type of the runtime; the page runs as " +
                               quote(PageTypeRegistry::BASIC_PAGE));
    for (auto& music : attrs.music) {
        if (c.as_tester()) {
            // tester_music returns only a path it has found to be a file, so an empty result means
            // both places were tried.
            if (c.tester_music(music).empty())
                c.error(attrs.line, "page music: " + quote(music) +
                                        " is neither in the tester's folder nor two levels above it");
        } else if (!c.book().is_file(music)) {
            c.error(attrs.line, "page music: " + quote(music) + " is missing");
        }
    }
    if (!attrs.back_page.empty() && c.as_tester())
        c.warn(attrs.line, "page back_page: asks for " + quote(attrs.back_page) +
                               ", which the page tester does not open");
    // This looks the page up directly and not through check_target, so "page_back" and "refresh"
    // get no exception here: they are taken as page names like any other.
    if (!attrs.back_page.empty() && !c.page_exists(attrs.back_page))
        c.error(attrs.line, "page back_page: there is no page " + quote(attrs.back_page));
}

void check_texts_and_voice_overs(DescriptionCheck& c, const PageDescription& d) {
    size_t blocks = shown_blocks(d);
    // The fourth block is the first one too many, so the warning points at its line; the size test
    // also keeps the index in range.
    if (d.texts().size() > 3)
        c.warn(d.texts()[3].line, "text: only one to three text blocks are shown; with " +
                                      std::to_string(d.texts().size()) + " none is");
    for (size_t i = 0; i < d.voice_overs().size(); ++i) {
        const VoiceOverEntry& v = d.voice_overs()[i];
        // Stays empty when there is no narration or it cannot be decoded; the stamps are then
        // checked against the words without a sound length.
        std::optional<double> sound_ms;
        // The tester reads it as "../../" + its path from the folder; the book from its root.
        std::string file = c.as_tester() ? c.tester_narration(v.object_path) : v.object_path;
        // Only the tester's reading can turn a path that is not empty into an empty file, when
        // "../../" climbs out of the book; the book's reading uses the path unchanged.
        if (!v.object_path.empty() && file.empty()) {
            c.error(v.line, "voice_over object_path: \"../../" + v.object_path +
                                "\" from the tester's folder leaves the book; the tester plays no narration");
        } else if (!v.object_path.empty()) {
            if (!c.book().is_file(file)) {
                c.error(v.line,
                        "voice_over object_path: the narration file " + quote(v.object_path) + " is missing");
            } else if (auto bytes = c.book().read(file)) {
                SoundLoad load = SoundLoader::decode_bytes(v.object_path, std::move(*bytes));
                if (load.ok())
                    sound_ms = load.sound->length_ms();
                else
                    c.error(v.line, "voice_over object_path: " + quote(v.object_path) +
                                        " cannot be played: " + load.error);
            }
        }
        // Narration beyond the shown blocks has no words to compare with, and skipping it keeps
        // texts()[i] below in range. With 2 blocks, the third voice_over (i = 2) is warned of as
        // lacking block 3.
        if (i >= blocks) {
            if (d.has_texts())
                c.warn(v.line, "voice_over: there is no text block " + std::to_string(i + 1) + " for it");
            continue;
        }
        // The words as the narration marks them: by the spaces of the block's plain text.
        auto chars = split_characters(HtmlText::plain(HtmlText::parse(d.texts()[i].text).runs));
        size_t words = word_count(word_boundaries(chars));
        StampCheck stamps = check_stamps(v.highlight_stamps, words, sound_ms);
        // A count that does not fit the words is an error too: with fewer times the words
        // left over flash by one a tick, with more the marks end before the reading does.
        for (auto& p : stamps.problems) c.error(v.line, "voice_over highlight_stamps: " + p.message);
    }
}

void check_anim(DescriptionCheck& c, const PageDescription& d, const AnimEntry& a) {
    if (!c.root() || a.object_path.empty()) return;  // for an empty path the reader has said so
    // A path that names nothing is caught here, before find_clip, because it costs more than this
    // entry: the later ones are not bound either. A path that names something other than a clip
    // passes this test and is reported by find_clip.
    if (!c.root()->find(a.object_path)) {
        c.error(a.line,
                "anim object_path: " + quote(a.object_path) +
                    " names nothing in the bundle; this entry and the later anims entries are not bound");
        return;
    }
    Clip* clip = c.find_clip(a.object_path, a.line, "anim object_path");
    if (!clip) return;
    const std::string& path = a.object_path;
    for (auto& [jump, attr] :
         {std::pair{a.goto_and_stop, "gotoAndStop"}, std::pair{a.goto_and_play, "gotoAndPlay"}}) {
        // Either attribute may be absent. When present, both frames it names must exist in this
        // clip, so one entry can give up to four errors here.
        if (!jump) continue;
        c.check_frame(*clip, path, jump->at, a.line, std::string("anim ") + attr);
        c.check_frame(*clip, path, jump->to, a.line, std::string("anim ") + attr);
    }
    for (auto& s : a.stop) c.check_frame(*clip, path, s, a.line, "anim stop");
    size_t blocks = shown_blocks(d);
    for (auto& t : a.trigger) {
        // A trigger that is neither kind of jump is skipped whole, so its swipe is not compared
        // with the blocks either.
        if (!t.is_goto_and_play() && !t.is_goto_and_stop()) continue;
        if (t.frame_number > clip->total_frames())
            c.error(a.line, "anim trigger: frame " + t.frame + " is outside the " +
                                std::to_string(clip->total_frames()) + " frames of " + quote(path));
        // The block number is whatever follows the first four characters, so a five-character
        // swipe ending in 3 gives "3". The min() matters for shorter values: substr throws when
        // its start lies past the end.
        auto block = whole_number(std::string_view(t.swipe).substr(std::min<size_t>(4, t.swipe.size())));
        // One number past the last block is still accepted: with 2 blocks, 3 passes and 4 is
        // warned of.
        if (d.has_texts() && block && static_cast<size_t>(*block) > blocks + 1)
            c.warn(a.line, "anim trigger: the page has " + std::to_string(blocks) + " text blocks, so " +
                               quote(t.swipe) + " never begins");
    }
    if (a.on_event && a.on_event->frame > clip->total_frames())
        c.error(a.line, "anim onEvent: frame " + std::to_string(a.on_event->frame) + " is outside the " +
                            std::to_string(clip->total_frames()) + " frames of " + quote(path));
    for (auto& [change, attr] : {std::pair{a.click_change_page, "onClick"}, std::pair{a.action, "action"}}) {
        if (!change) continue;
        // The final true marks this frame as part of a page change, so a label containing "/" is
        // warned of as a misplaced page path and not reported as a missing label.
        c.check_frame(*clip, path, change->frame, a.line, std::string("anim ") + attr, true);
        c.check_target(change->page_path, a.line, std::string("anim ") + attr);
    }
    // The bone's path starts at the bundle's root, not at this entry's clip, and any kind of
    // object will do.
    if (a.dorrik_bone && !c.root()->find(*a.dorrik_bone))
        c.error(a.line, "anim dorrik_bone: " + quote(*a.dorrik_bone) + " names nothing in the bundle");
}

void check_button(DescriptionCheck& c, const ButtonEntry& b) {
    if (!c.root() || b.kind == ButtonKind::Unknown) return;  // for an unknown kind the reader has said so
    // The face may be any kind of object, so this uses find() and not find_clip(). A missing face
    // does not end the check; the action is still looked at.
    if (!b.object_path.empty() && !c.root()->find(b.object_path))
        c.error(b.line, "button object_path: " + quote(b.object_path) +
                            " names nothing in the bundle: can't find a button movieclip");
    // A movie-clip button is only a face: what it would do is not read, so it is not checked.
    if (b.kind == ButtonKind::Movieclip || !b.parsed_action) return;
    const ButtonActionSpec& act = *b.parsed_action;
    switch (act.kind) {
        case ButtonActionSpec::PlayAnim:
            // Both frames are optional. Those given are checked on the clip the action names,
            // which need not be the button's own face.
            if (Clip* clip = c.find_clip(act.path, b.line, "button action play_anim")) {
                if (act.from) c.check_frame(*clip, act.path, *act.from, b.line, "button action play_anim");
                if (act.stop_at)
                    c.check_frame(*clip, act.path, *act.stop_at, b.line, "button action play_anim");
            }
            break;
        case ButtonActionSpec::PlaySound:
            if (Clip* clip = c.find_clip(act.path, b.line, "button action play_sound")) {
                // The two tests are independent: a clip with one frame and no "end_sound" label
                // gets both errors.
                if (clip->total_frames() < 2)
                    c.error(b.line, "button action play_sound: " + quote(act.path) +
                                        " has one frame; a sound clip plays from frame 2");
                if (!clip->frame_of_label("end_sound"))
                    c.error(b.line, "button action play_sound: " + quote(act.path) +
                                        " has no frame label \"end_sound\"");
            }
            break;
        case ButtonActionSpec::ChangePage:
            c.check_target(act.path, b.line, "button action change_page");
            // The page still changes, only not in the way the author named, so this is a warning
            // and not an error.
            if (!is_expected_transition(act.transition))
                c.warn(b.line, "button action: transition " + quote(act.transition) + " acts as \"instant\"");
            break;
        case ButtonActionSpec::None:
            // An action of this kind has nothing to look up, but its condition is still checked
            // below.
            break;
    }
    // Reached for every kind of action, but not for movie-clip buttons or buttons without a parsed
    // action, which returned earlier.
    if (b.condition.kind == ButtonCondition::TimelineCheck) {
        if (Clip* clip = c.find_clip(b.condition.path, b.line, "button action_if tl_check"))
            if (b.condition.frame < 1 || b.condition.frame > clip->total_frames())
                c.error(b.line, "button action_if: frame " + std::to_string(b.condition.frame) +
                                    " is outside the " + std::to_string(clip->total_frames()) +
                                    " frames of " + quote(b.condition.path) + "; the action never runs");
    }
}

}  // namespace llyfr::book
