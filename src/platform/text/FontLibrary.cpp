#include "platform/text/FontLibrary.hpp"

#include <fontconfig/fontconfig.h>

#include "platform/log/Log.hpp"

namespace llyfr {

namespace {

// What fontconfig picks for a family list (the first family of the best match).
std::string matched_family(const char* families) {
    std::string result;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(families));
    if (!pat) return result;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    FcChar8* family = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
        result = reinterpret_cast<const char*>(family);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pat);
    return result;
}

}  // namespace

std::shared_ptr<FontLibrary> FontLibrary::shared() {
    static std::weak_ptr<FontLibrary> cache;
    auto lib = cache.lock();
    if (!lib) {
        lib = std::make_shared<FontLibrary>();
        cache = lib;
    }
    return lib;
}

FontLibrary::FontLibrary() : _map(pango_cairo_font_map_new()) {
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(_map.get()), 72.0);
    _context.reset(pango_font_map_create_context(_map.get()));
    pango_cairo_context_set_resolution(_context.get(), 72.0);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(_context.get(), opts);
    cairo_font_options_destroy(opts);
    // Glyphs are drawn on whole pixels; a layout that places them there too is what is seen.
    pango_context_set_round_glyph_positions(_context.get(), TRUE);
    // The machine's locale must not change how a book's text is shaped or broken.
    pango_context_set_language(_context.get(), pango_language_from_string("cy"));
    pango_context_set_base_dir(_context.get(), PANGO_DIRECTION_LTR);

    _default_family = matched_family(DEFAULT_FAMILIES);
    if (_default_family != "Andika") {
        static LogOnce once;
        once("text: the font Andika is not installed (scripts/setup installs it); text is drawn in " +
             (_default_family.empty() ? std::string("no font") : _default_family));
    }
}

std::string FontLibrary::families_for(const std::string& face) {
    if (face.empty()) return DEFAULT_FAMILIES;
    return face + "," + DEFAULT_FAMILIES;
}

}  // namespace llyfr
