/*
 * Looks up the names a description gives, in the page's bundle instance or among the book's files,
 * and appends a message to the shared list when a lookup fails. A clip found by its path goes on
 * to the frame check, so callers skip the frames of a path that failed. While a tester folder is
 * set, narration and music resolve from that folder.
 */
#include "book/check/DescriptionCheck.hpp"

#include "book/check/BookCheck.hpp"
#include "platform/display/Clip.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/files/PathGuard.hpp"

namespace llyfr::book {

std::string quote(const std::string& s) {
    std::string r;
    r += '"';
    r += s;
    r += '"';
    return r;
}

bool DescriptionCheck::page_exists(const std::string& page_path) const {
    std::string bundle = page_path + BookCheck::BUNDLE_EXTENSION;
    return _book.is_file(bundle) || _book.is_folder(bundle);
}

Clip* DescriptionCheck::find_clip(const std::string& path, int line, const std::string& what) {
    // A null root ends in the same error as an unknown path, so callers test root() first.
    DisplayObject* o = path.empty() || !_root ? nullptr : _root->find(path);
    if (!o) {
        error(line, what + ": " + quote(path) + " names nothing in the bundle");
        return nullptr;
    }
    auto* c = dynamic_cast<Clip*>(o);
    if (!c) error(line, what + ": " + quote(path) + " is a " + o->kind() + ", not a clip");
    return c;
}

void DescriptionCheck::check_frame(const Clip& clip, const std::string& path, const FrameRef& ref, int line,
                                   const std::string& what, bool page_change) {
    if (ref.number) {
        // Frames count from 1: a clip of 12 frames accepts 1 to 12, while 0 and 13 are errors.
        if (*ref.number < 1 || *ref.number > clip.total_frames())
            error(line, what + ": frame " + ref.text + " is outside the " +
                            std::to_string(clip.total_frames()) + " frames of " + quote(path));
        return;
    }
    if (clip.frame_of_label(ref.text)) return;
    if (page_change && ref.text.find('/') != std::string::npos)
        warn(line, what + ": " + quote(ref.text) +
                       " looks like a page path where a frame belongs "
                       "(change_page:frame:page path:transition); no page change happens");
    else
        error(line, what + ": " + quote(path) + " has no frame label " + quote(ref.text));
}

void DescriptionCheck::check_target(const std::string& target, int line, const std::string& what) {
    // There is no return here, so in a tester run a missing page gets both this warning and the
    // error below.
    if (as_tester() && !target.empty())
        warn(line, what + ": asks for " + quote(target) + ", which the page tester does not open");
    if (target == "page_back" || target == "refresh") return;
    if (!page_exists(target)) error(line, what + ": there is no page " + quote(target));
}

std::string DescriptionCheck::tester_narration(const std::string& path) const {
    // From "swf/story", "audio/a.mp3" becomes "swf/story/../../audio/a.mp3", which is
    // "audio/a.mp3" from the book's root.
    auto p = normalise_relative_path(_tester_folder + "/../../" + path);
    return p ? *p : std::string();
}

std::string DescriptionCheck::tester_music(const std::string& path) const {
    for (const char* via : {"/", "/../../"})
        if (auto p = normalise_relative_path(_tester_folder + via + path); p && _book.is_file(*p)) return *p;
    return {};
}

}  // namespace llyfr::book
