/*
 * Finds the check for a page type by its exact name and gives those checks their shared lookups:
 * library symbols, sounds, the back page and the named parts of a symbol. The record of what has
 * been checked is kept in the bundle and library structures, not in PageTypeCheck, so it outlives
 * the check of one description. Missing sounds and back pages are reported at the page element,
 * missing exports against the library's file; check_parts leaves the place to its caller.
 */
#include "book/check/PageTypeChecks.hpp"

#include <utility>

#include "book/check/ActivityChecks.hpp"
#include "book/check/BonesChecks.hpp"
#include "book/check/ToyChecks.hpp"
#include "platform/bundle/SymbolFactory.hpp"
#include "platform/display/Clip.hpp"
#include "platform/text/TextField.hpp"

namespace llyfr::book {

// [SECTION] the table: one row per page type with checks of its own

namespace {
const std::pair<std::string_view, PageTypeCheckFn> PAGE_TYPE_CHECKS[] = {
    {"SpotTheDifPage", check_spot_the_dif_page},
    {"ShapePage", check_shape_page},
    {"JigsawPage", check_jigsaw_page},
    {"DrawPage", check_draw_page},
    {"BallBounce", check_ball_page},
    {"PlateVeg", check_plate_page},
    {"DorrikBones", check_bones_page},
    {"DorrikClock", check_clock_page},
};
}  // namespace

PageTypeCheckFn page_type_check(std::string_view type) {
    for (auto& [name, fn] : PAGE_TYPE_CHECKS)
        if (name == type) return fn;
    // Null is a normal answer, for a type with no row, so the caller must test it before calling.
    return nullptr;
}

// [SECTION] what the rows share

std::shared_ptr<Clip> PageTypeCheck::library_symbol_once(const std::string& name, const std::string& user) {
    // The order matters: an unread library marks nothing as checked, and a name is marked before
    // it is looked up, so a missing symbol is reported once, for the first page that asks.
    if (!_library.read || !_library.checked.insert(name).second) return nullptr;
    auto made = library_symbol(name);
    if (!made) library_error("exports no " + quote(name) + " (" + user + ")");
    return made;
}

std::shared_ptr<Clip> PageTypeCheck::library_symbol(std::string_view name) const {
    auto it = _library.exports.find(name);
    // An export listed with a null factory counts as absent.
    return it != _library.exports.end() && it->second ? it->second->create_clip() : nullptr;
}

bool PageTypeCheck::has_sound(const std::string& id) const {
    // For id "prompt" in "cy" this tries "prompt_cy" and then "prompt", each in the library and in
    // the page's bundle.
    for (const std::string& name : {id + "_" + _language, id})
        if (_library.sounds.count(name) || _bundle.sounds.count(name)) return true;
    return false;
}

void PageTypeCheck::require_sound(const std::string& id, const std::string& what) {
    // Without a library there is nothing to look in; that has been said.
    if (!_library.read || has_sound(id)) return;
    _c.error(_d.page().line, "page type " + quote(type()) + ": no sound " + quote(id + "_" + _language) +
                                 " or " + quote(id) + " in the library or the bundle (" + what +
                                 "); it stays silent");
}

void PageTypeCheck::require_back_page() {
    if (_d.page().back_page.empty())
        _c.error(_d.page().line,
                 "page back_page: a " + type() + " needs one; without it the back button does nothing");
}

size_t check_parts(const Container& root, const std::string& owner, std::initializer_list<PartSpec> parts,
                   const std::function<void(std::string)>& report) {
    size_t problems = 0;
    for (const PartSpec& part : parts) {
        DisplayObject* o = root.find(part.path);
        std::string where = quote(owner + "." + part.path);
        if (!o) {
            report(quote(owner) + " has no " + quote(part.path));
        } else if (part.kind == PartSpec::Text && !dynamic_cast<TextField*>(o)) {
            report(where + " must be a text field");
        } else if (part.kind == PartSpec::Frames) {
            // With min_frames 5, a clip of 3 frames is reported as "has 3 frames; it needs 5",
            // while 5 or more pass.
            auto* clip = dynamic_cast<Clip*>(o);
            if (!clip)
                report(where + " must be a clip");
            else if (clip->total_frames() < part.min_frames)
                report(where + " has " + std::to_string(clip->total_frames()) + " frame" +
                       (clip->total_frames() == 1 ? "" : "s") + "; it needs " +
                       std::to_string(part.min_frames));
            else
                continue;
        } else {
            continue;
        }
        // Only branches that reported something get here; parts that pass leave through a
        // continue, so the count equals the number of reports.
        ++problems;
    }
    return problems;
}

}  // namespace llyfr::book
