/*
 * Draws its text by building a new Pango layout on every call, so no layout state outlives a draw.
 * Font options, face, width and text all go into the layout before it is measured, because the
 * measured height decides where the block starts.
 */
#include "platform/render/PlainText.hpp"

#include <pango/pangocairo.h>

#include <memory>

#include "platform/render/RenderContext.hpp"

namespace llyfr {

PlainText::PlainText(std::string text, Rect box, double font_px, Color color)
    : _text(std::move(text)), _box(box), _font_px(font_px), _color(color) {}

void PlainText::draw_content(RenderContext& ctx) const {
    if (_text.empty() || _box.empty()) return;
    cairo_t* cr = ctx.cairo();
    std::unique_ptr<PangoLayout, void (*)(void*)> layout(pango_cairo_create_layout(cr), g_object_unref);

    // Fixed font options: the same pixels on every machine state (headless or on a display).
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    PangoContext* pc = pango_layout_get_context(layout.get());
    pango_cairo_context_set_font_options(pc, fo);
    cairo_font_options_destroy(fo);
    // The layout was created before its context got these options, so it has to be told to
    // recompute what depends on them.
    pango_layout_context_changed(layout.get());

    PangoFontDescription* font = pango_font_description_from_string(FACES);
    // An absolute size is in Pango units, 1024 to a unit of the drawing, and ignores the font
    // resolution: 28 becomes 28672.
    pango_font_description_set_absolute_size(font, _font_px * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);
    pango_layout_set_width(layout.get(), static_cast<int>(_box.width * PANGO_SCALE));
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout.get(), _text.data(), static_cast<int>(_text.size()));

    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout.get(), &w, &h);
    cairo_save(cr);
    cairo_rectangle(cr, _box.x, _box.y, _box.width, _box.height);
    cairo_clip(cr);
    // Text 40 high in a box 100 high starts 30 down. Taller text would give a negative offset, so
    // it starts at the top edge and the clip cuts its end.
    cairo_move_to(cr, _box.x, _box.y + std::max(0.0, (_box.height - h) / 2));
    cairo_set_source_rgba(cr, _color.r, _color.g, _color.b, _color.a);
    pango_cairo_show_layout(cr, layout.get());
    cairo_restore(cr);
}

}  // namespace llyfr
