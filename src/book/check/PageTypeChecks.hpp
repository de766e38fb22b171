#pragma once
// Checks of their own for the page types that reach into their bundle and the artwork library
// by names no description entry gives: the games' pictures, pieces and markers, their windows,
// their spoken prompts. One function per page type, found by the exact `type` of a page
// element. BookCheck calls it for every description of every page it checks, and for the one
// pair of `llyfr-check --page`.
//
// A page's two descriptions usually name the same type; what belongs to the bundle is checked
// once per page and type (`first_on_page`), what belongs to the library once per run of the
// check (`library_symbol_once`), what belongs to a language (its prompt) per description.

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "book/check/DescriptionCheck.hpp"
#include "book/description/PageDescription.hpp"

namespace llyfr {
class Clip;
class Container;
class SymbolFactory;
}  // namespace llyfr

namespace llyfr::book {

// The artwork library as the checks see it; filled by BookCheck::check_library.
struct CheckedLibrary {
    bool read = false;  // false: it could not be read (already reported)
    std::string file;   // where findings about its symbols go
    std::map<std::string, const SymbolFactory*, std::less<>> exports;
    std::set<std::string, std::less<>> sounds;
    // Symbols a page type has checked already.
    std::set<std::string, std::less<>> checked;
};

// One page's bundle as the checks see it.
struct CheckedBundle {
    std::string file;  // where findings about its parts go: the bundle's manifest
    // A fresh instance of the bundle's root, as a starting page finds it; null when the bundle
    // could not be read (already reported).
    std::shared_ptr<Clip> root;
    std::set<std::string, std::less<>> sounds;
    // Page types whose parts have been checked on this bundle.
    std::set<std::string, std::less<>> checked;
};

class PageTypeCheck {
public:
    PageTypeCheck(DescriptionCheck& description, const PageDescription& d, std::string language,
                  CheckedBundle& bundle, CheckedLibrary& library)
        : _c(description), _d(d), _language(std::move(language)), _bundle(bundle), _library(library) {}

    // Findings at the description's lines.
    DescriptionCheck& description() { return _c; }
    const PageDescription& page_description() const { return _d; }
    const std::string& language() const { return _language; }
    const std::string& type() const { return _d.page().type; }

    // [SECTION] the page's bundle
    // True the first time it is asked for this page and type: check the bundle's parts then.
    bool first_on_page() { return _bundle.checked.insert(type()).second; }
    // Null when the bundle could not be read.
    Clip* root() const { return _bundle.root.get(); }
    void bundle_error(std::string message) { _c.add({_bundle.file, 0, std::move(message), false}); }
    void bundle_warn(std::string message) { _c.add({_bundle.file, 0, std::move(message), true}); }

    // [SECTION] the artwork library
    // A fresh instance of the library's export `name`, the first time any page asks for it in
    // this check, so its parts are checked once; null afterwards, when the library could not be
    // read, and when it exports no such symbol (reported then, naming `user`).
    std::shared_ptr<Clip> library_symbol_once(const std::string& name, const std::string& user);
    // A fresh instance of the export `name` at every call; null when there is none.
    std::shared_ptr<Clip> library_symbol(std::string_view name) const;
    void library_error(std::string message) { _c.add({_library.file, 0, std::move(message), false}); }

    // [SECTION] sounds
    // Does the library or the page's bundle hold the sound a SoundControl plays for `id` in
    // this description's language (id + "_" + language, then id)?
    bool has_sound(const std::string& id) const;
    // An error at the page element when it does not; `what` says what the sound is for.
    void require_sound(const std::string& id, const std::string& what);
    // An error at the page element when the description names no back page (one that names
    // a page the book lacks is reported with the page element's other attributes).
    void require_back_page();

private:
    DescriptionCheck& _c;
    const PageDescription& _d;
    std::string _language;
    CheckedBundle& _bundle;
    CheckedLibrary& _library;
};

using PageTypeCheckFn = void (*)(PageTypeCheck&);

// The check of page type `type` (exact name), or null when the type has none of its own.
PageTypeCheckFn page_type_check(std::string_view type);

// What a check looks for in a part of a library symbol or a bundle: a dotted path and what it
// must be.
struct PartSpec {
    const char* path;
    // Any object; a clip of at least `min_frames` frames; a text field.
    enum Kind { Any, Frames, Text } kind = Any;
    int min_frames = 1;
};
// Looks each part up under `root`; returns how many were missing or wrong. `report` gets the
// message of each problem, `owner` names the root in it ("SpotTheDifPage").
size_t check_parts(const Container& root, const std::string& owner, std::initializer_list<PartSpec> parts,
                   const std::function<void(std::string)>& report);

}  // namespace llyfr::book
