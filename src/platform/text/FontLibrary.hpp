#pragma once
// Internal to src/platform: the fonts that text fields lay out with. One font map (fontconfig
// through Pango's Cairo backend) and one context, shared by every field while any field lives:
// they are caches of font files and shaping data and hold nothing a field could change.
//
// Layout is made reproducible and exact: 72 dpi (a point is a design-space pixel), no
// hinting, glyphs placed on whole design-space pixels (where the rasteriser puts them), a
// fixed language. A layout then has the same geometry at any scale it is drawn at, and
// rectangles measured on it match the drawn glyphs.
// Main thread only, like the rest of the display tree.

#include <memory>
#include <string>

#include "platform/text/PangoHandles.hpp"

namespace llyfr {

class FontLibrary {
public:
    // The faces text uses when nothing else is asked for, in order of preference.
    static constexpr const char* DEFAULT_FAMILIES = "Andika,DejaVu Sans";

    static std::shared_ptr<FontLibrary> shared();
    FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    PangoContext* context() const { return _context.get(); }
    // The family fontconfig gives for the default faces ("Andika" on a set-up machine).
    const std::string& default_family() const { return _default_family; }
    // A family list for a face a book asked for, with the default faces behind it.
    static std::string families_for(const std::string& face);

private:
    PangoFontMapHandle _map;
    PangoContextHandle _context;
    std::string _default_family;
};

}  // namespace llyfr
