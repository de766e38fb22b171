#include "platform/render/SvgDocument.hpp"

#include <librsvg/rsvg.h>
#include <stb_image.h>

#include <charconv>
#include <cmath>
#include <pugixml.hpp>
#include <unordered_map>

#include "platform/core/Assert.hpp"
#include "platform/display/Image.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/BilinearPaint.hpp"
#include "platform/render/CairoHandles.hpp"
#include "platform/render/OpaqueRows.hpp"
#include "platform/render/RenderContext.hpp"
#include "platform/render/Renderer.hpp"

// [SECTION] index
//   safety scan: element count after <use> expansion, embedded image sizes
//   parse: librsvg handle, size
//   drawing: vectors or a cached picture at the drawn scale
//   hits: an alpha mask of the whole document

namespace llyfr {

namespace {

// [SECTION] safety scan

struct GObjectDeleter {
    void operator()(void* p) const {
        if (p) g_object_unref(p);
    }
};
using RsvgHandlePtr = std::unique_ptr<RsvgHandle, GObjectDeleter>;

const char* href_of(const pugi::xml_node& n) {
    if (auto a = n.attribute("xlink:href")) return a.value();
    if (auto a = n.attribute("href")) return a.value();
    return "";
}

std::string base64_decode(std::string_view in) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+' || c == '-') return 62;
        if (c == '/' || c == '_') return 63;
        return -1;
    };
    std::string out;
    out.reserve(in.size() * 3 / 4);
    unsigned acc = 0;
    int bits = 0;
    for (char c : in) {
        int v = value(c);
        if (v < 0) continue;  // padding, spaces and line breaks
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

class SafetyScan {
public:
    explicit SafetyScan(const pugi::xml_document& doc) {
        for (auto n : doc.select_nodes("//*[@id]")) _ids.emplace(n.node().attribute("id").value(), n.node());
    }

    // Elements drawn with every <use> expanded, saturating just above the limit.
    long drawn_elements(const pugi::xml_node& root) { return cost(root); }

    // Empty when every embedded image is small enough; else what is wrong.
    std::string check_images(const pugi::xml_document& doc) {
        long long total = 0;
        for (auto x : doc.select_nodes("//*[local-name()='image']")) {
            std::string_view href = href_of(x.node());
            if (href.substr(0, 5) != "data:") continue;  // external files are never loaded
            auto comma = href.find(',');
            if (comma == std::string_view::npos) continue;
            std::string_view head = href.substr(0, comma);
            if (head.find(";base64") == std::string_view::npos) continue;
            std::string bytes = base64_decode(href.substr(comma + 1));
            int w = 0, h = 0, ch = 0;
            if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                       static_cast<int>(bytes.size()), &w, &h, &ch))
                continue;  // librsvg will not draw what it cannot decode either
            if (w > Image::MAX_SIDE || h > Image::MAX_SIDE)
                return "an embedded image of " + std::to_string(w) + " x " + std::to_string(h) +
                       " px is larger than " + std::to_string(Image::MAX_SIDE) + " px a side";
            total += static_cast<long long>(w) * h;
            if (total > static_cast<long long>(Image::MAX_SIDE) * Image::MAX_SIDE)
                return "its embedded images hold more than " + std::to_string(Image::MAX_SIDE) + " x " +
                       std::to_string(Image::MAX_SIDE) + " px in all";
        }
        return {};
    }

private:
    static constexpr long CAP = SvgDocument::MAX_DRAWN_ELEMENTS + 1;

    long cost(const pugi::xml_node& n) {
        auto key = n.internal_object();
        if (auto it = _memo.find(key); it != _memo.end()) return it->second;  // -1: on the stack
        _memo[key] = -1;
        long c = 1;
        for (auto k : n.children()) {
            if (k.type() != pugi::node_element) continue;
            c = std::min(CAP, c + std::max(0L, cost(k)));
        }
        std::string_view name = n.name();
        if (auto colon = name.find(':'); colon != std::string_view::npos) name = name.substr(colon + 1);
        if (name == "use") {
            std::string_view href = href_of(n);
            if (!href.empty() && href[0] == '#') {
                auto it = _ids.find(std::string(href.substr(1)));
                if (it != _ids.end()) c = std::min(CAP, c + std::max(0L, cost(it->second)));
            }
        }
        _memo[key] = c;
        return c;
    }

    std::unordered_map<std::string, pugi::xml_node> _ids;
    std::unordered_map<pugi::xml_node_struct*, long> _memo;
};

// [SECTION] drawing helpers

cairo_matrix_t to_cairo(const Matrix& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }
Matrix from_cairo(const cairo_matrix_t& m) { return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}; }

constexpr int PAD = 1;                  // transparent border so filtered edges fade out cleanly
constexpr long MAX_PICTURE = 4L << 20;  // pixels of one cached picture
constexpr size_t MAX_PICTURES = 4;      // per document
constexpr size_t MAX_ENTRIES = 16;      // scales remembered per document
constexpr double MASK_PIXELS = 262144;  // about 512 x 512

}  // namespace

// ---------------------------------------------------------------------------------------------

struct SvgDocument::Impl {
    mutable RsvgHandlePtr handle;
    // The document's bytes until the vector library parses them (Vectors::WhenDrawn).
    mutable std::vector<uint8_t> pending;
    double width = 0, height = 0;  // as measured without the vector library, to check it
    mutable std::mutex mutex;
    mutable bool broken = false;
    mutable LogOnce log_once;

    // The vector library's handle, parsed from the pending bytes on first need.
    bool ensure_handle(const std::string& source) const {
        if (handle) return true;
        if (broken || pending.empty()) return false;
        GError* err = nullptr;
        handle.reset(rsvg_handle_new_from_data(pending.data(), pending.size(), &err));
        std::vector<uint8_t>().swap(pending);
        if (!handle) {
            log_line("SVG " + source + ": cannot be read (" +
                     std::string(err ? err->message : "unknown error") + "); it shows nothing");
            if (err) g_error_free(err);
            broken = true;
            return false;
        }
        double w = 0, h = 0;
        LLYFR_ASSERT(
            rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h) && w == width && h == height,
            "SvgDocument: a size read without the vector library must be the size it reads");
        return true;
    }

    struct Entry {
        long long kx = 0, ky = 0;
        double sx = 0, sy = 0;
        CairoSurface picture;
        OpaqueRows opaque;   // of the picture, learnt when it is made
        bool tried = false;  // the picture was made (or found too big) once
        int requests = 0;
        uint64_t last_use = 0;
    };
    mutable std::vector<Entry> entries;
    mutable uint64_t uses = 0;
    mutable CacheStats stats;

    mutable CairoSurface mask;  // A8
    mutable double mask_scale = 0;
    mutable bool mask_made = false;

    // Renders the document into (0, 0, w, h) of the context's current user space.
    bool render(cairo_t* cr, double w, double h, const std::string& source) const {
        if (broken || !ensure_handle(source)) return false;
        RsvgRectangle viewport{0, 0, w, h};
        GError* err = nullptr;
        if (!rsvg_handle_render_document(handle.get(), cr, &viewport, &err)) {
            log_once("render", "SVG " + source + ": cannot draw it (" +
                                   std::string(err ? err->message : "unknown error") + "); it shows nothing");
            if (err) g_error_free(err);
            broken = true;
            return false;
        }
        return true;
    }

    Entry* find_entry(double sx, double sy) const {
        long long kx = std::llround(sx * 1e6), ky = std::llround(sy * 1e6);
        for (auto& e : entries)
            if (e.kx == kx && e.ky == ky) return &e;
        return nullptr;
    }

    Entry& entry_for(double sx, double sy) const {
        ++uses;
        if (Entry* e = find_entry(sx, sy)) {
            e->last_use = uses;
            return *e;
        }
        long long kx = std::llround(sx * 1e6), ky = std::llround(sy * 1e6);
        if (entries.size() >= MAX_ENTRIES) {
            auto oldest =
                std::min_element(entries.begin(), entries.end(),
                                 [](const Entry& a, const Entry& b) { return a.last_use < b.last_use; });
            entries.erase(oldest);
        }
        Entry e;
        e.kx = kx;
        e.ky = ky;
        e.sx = kx / 1e6;
        e.sy = ky / 1e6;
        e.last_use = uses;
        entries.push_back(std::move(e));
        return entries.back();
    }

    void make_picture(Entry& e, double w, double h, const std::string& source) const {
        e.tried = true;
        long pw = static_cast<long>(std::ceil(w * e.sx)) + 2 * PAD;
        long ph = static_cast<long>(std::ceil(h * e.sy)) + 2 * PAD;
        if (pw > Image::MAX_SIDE || ph > Image::MAX_SIDE || pw * ph > MAX_PICTURE) return;
        size_t held = 0;
        for (auto& o : entries) held += o.picture ? 1 : 0;
        if (held >= MAX_PICTURES) {
            Entry* oldest = nullptr;
            for (auto& o : entries)
                if (o.picture && (!oldest || o.last_use < oldest->last_use)) oldest = &o;
            if (oldest) {
                oldest->picture.reset();
                oldest->opaque = {};
                oldest->tried = false;
            }
        }
        CairoSurface s(
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(pw), static_cast<int>(ph)));
        if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return;
        CairoContext cr(cairo_create(s.get()));
        cairo_translate(cr.get(), PAD, PAD);
        cairo_scale(cr.get(), e.sx, e.sy);
        if (!render(cr.get(), w, h, source)) return;
        cairo_surface_flush(s.get());
        e.opaque = OpaqueRows::scan(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s.get())),
                                    static_cast<int>(pw), static_cast<int>(ph),
                                    cairo_image_surface_get_stride(s.get()));
        e.picture = std::move(s);
    }

    void make_mask(double w, double h, const std::string& source) const {
        mask_made = true;
        mask_scale = std::min(16.0, std::sqrt(MASK_PIXELS / (w * h)));
        int mw = std::max(1, static_cast<int>(std::ceil(w * mask_scale)));
        int mh = std::max(1, static_cast<int>(std::ceil(h * mask_scale)));
        CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_A8, mw, mh));
        if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return;
        CairoContext cr(cairo_create(s.get()));
        cairo_scale(cr.get(), mask_scale, mask_scale);
        if (!render(cr.get(), w, h, source)) return;
        cairo_surface_flush(s.get());
        mask = std::move(s);
    }
};

SvgDocument::SvgDocument() : _impl(std::make_unique<Impl>()) {}
SvgDocument::~SvgDocument() = default;

// [SECTION] parse

std::shared_ptr<SvgDocument> SvgDocument::parse(std::string_view text, std::string_view source) {
    return parse(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                 source);
}

namespace {

// A number as the vector library reads it, when that cannot differ from ours: plain decimal
// notation, finite, and held exactly in single precision (the library's CSS parser reads
// numbers as floats).
std::optional<double> plain_number(std::string_view s) {
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    if (static_cast<double>(static_cast<float>(v)) != v) return std::nullopt;
    return v;
}

// A length in pixels: a plain number, with "px" or no unit.
std::optional<double> plain_pixels(std::string_view s) {
    if (s.ends_with("px")) s.remove_suffix(2);
    return plain_number(s);
}

// Four plain numbers apart by spaces or commas.
std::optional<Rect> plain_view_box(std::string_view s) {
    double v[4];
    int n = 0;
    size_t i = 0;
    auto separator = [](char c) { return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r'; };
    while (i < s.size()) {
        while (i < s.size() && separator(s[i])) ++i;
        if (i == s.size()) break;
        size_t j = i;
        while (j < s.size() && !separator(s[j])) ++j;
        if (n == 4) return std::nullopt;
        auto x = plain_number(s.substr(i, j - i));
        if (!x) return std::nullopt;
        v[n++] = *x;
        i = j;
    }
    if (n != 4 || !(v[2] > 0) || !(v[3] > 0)) return std::nullopt;
    return Rect{v[0], v[1], v[2], v[3]};
}

}  // namespace

std::shared_ptr<SvgDocument> SvgDocument::parse(std::span<const uint8_t> bytes, std::string_view source,
                                                Vectors vectors) {
    std::string name(source);
    auto refuse = [&](const std::string& why) -> std::shared_ptr<SvgDocument> {
        log_line("SVG " + name + ": " + why + "; it shows nothing");
        return nullptr;
    };
    if (bytes.empty()) return refuse("no data");

    RsvgHandlePtr handle;
    auto parse_vectors = [&]() -> bool {
        GError* err = nullptr;
        handle.reset(rsvg_handle_new_from_data(bytes.data(), bytes.size(), &err));
        if (handle) return true;
        std::string why = err ? err->message : "unknown error";
        if (err) g_error_free(err);
        refuse("cannot be read (" + why + ")");
        return false;
    };
    if (vectors == Vectors::Now && !parse_vectors()) return nullptr;

    // librsvg has its own limits, but hits them only after seconds of work; look first.
    pugi::xml_document xml;
    auto parsed = xml.load_buffer(bytes.data(), bytes.size(), pugi::parse_default);
    if (!parsed) return refuse(std::string("cannot be read (") + parsed.description() + ")");
    SafetyScan scan(xml);
    long drawn = scan.drawn_elements(xml.document_element());
    if (drawn > MAX_DRAWN_ELEMENTS)
        return refuse("draws more than " + std::to_string(MAX_DRAWN_ELEMENTS) +
                      " elements once <use> is expanded");
    if (auto why = scan.check_images(xml); !why.empty()) return refuse(why);

    auto doc = std::shared_ptr<SvgDocument>(new SvgDocument());
    doc->_source = name;
    if (vectors == Vectors::WhenDrawn) {
        pugi::xml_node root = xml.document_element();
        auto w = plain_pixels(root.attribute("width").value());
        auto h = plain_pixels(root.attribute("height").value());
        auto vb_text = root.attribute("viewBox");
        auto vb = plain_view_box(vb_text.value());
        if (std::string_view(root.name()) == "svg" && w && h && *w > 0 && *h > 0 && (!vb_text || vb)) {
            if (*w > Image::MAX_SIDE || *h > Image::MAX_SIDE)
                return refuse("is " + std::to_string(static_cast<long long>(std::ceil(*w))) + " x " +
                              std::to_string(static_cast<long long>(std::ceil(*h))) + " px, larger than " +
                              std::to_string(Image::MAX_SIDE) + " px a side");
            doc->_width = doc->_impl->width = *w;
            doc->_height = doc->_impl->height = *h;
            if (vb) doc->_view_box = vb;
            doc->_impl->pending.assign(bytes.begin(), bytes.end());
            return doc;
        }
        // Anything else is measured by the vector library, now.
        if (!parse_vectors()) return nullptr;
    }
    gboolean has_w = false, has_h = false, has_vb = false;
    RsvgLength lw{}, lh{};
    RsvgRectangle vb{};
    rsvg_handle_get_intrinsic_dimensions(handle.get(), &has_w, &lw, &has_h, &lh, &has_vb, &vb);
    if (has_vb) doc->_view_box = Rect{vb.x, vb.y, vb.width, vb.height};
    double w = 0, h = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h)) {
    } else if (has_vb) {
        w = vb.width;
        h = vb.height;
    } else {
        // No size at all: the drawing's own extent from the origin, in pixels.
        RsvgRectangle viewport{0, 0, 1, 1}, ink{}, logical{};
        if (rsvg_handle_get_geometry_for_layer(handle.get(), nullptr, &viewport, &ink, &logical, nullptr)) {
            w = ink.x + ink.width;
            h = ink.y + ink.height;
        }
    }
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return refuse("has no size");
    if (w > Image::MAX_SIDE || h > Image::MAX_SIDE)
        return refuse("is " + std::to_string(static_cast<long long>(std::ceil(w))) + " x " +
                      std::to_string(static_cast<long long>(std::ceil(h))) + " px, larger than " +
                      std::to_string(Image::MAX_SIDE) + " px a side");
    doc->_width = doc->_impl->width = w;
    doc->_height = doc->_impl->height = h;
    doc->_impl->handle = std::move(handle);
    return doc;
}

// [SECTION] drawing

namespace {
constexpr int VIA_COUNTED = -1;

// The matrix that draws the document into `frame` under `ctm`: the frame's place and stretch
// after it, as cairo_translate and cairo_scale would make it.
cairo_matrix_t frame_matrix(cairo_matrix_t ctm, const Rect& frame, double width, double height) {
    cairo_matrix_translate(&ctm, frame.x, frame.y);
    cairo_matrix_scale(&ctm, frame.width / width, frame.height / height);
    return ctm;
}

// A picture drawn upright at the drawn scale goes on the whole device pixels nearest `m`'s
// origin (`m` as frame_matrix gives it), less its transparent border.
struct WholePixels {
    double x, y;
};
WholePixels upright_origin(const Matrix& m) { return {std::round(m.tx) - PAD, std::round(m.ty) - PAD}; }

// The nearest of the fixed scales that a picture for a changing scale is made at.
double nearby_scale(double s) {
    if (!(s > 0) || !std::isfinite(s)) return s;
    return std::exp2(std::round(std::log2(s) * 16) / 16);
}
}  // namespace

void SvgDocument::draw(RenderContext& ctx, const Rect& frame) const { draw_as(ctx, frame, VIA_COUNTED); }

void SvgDocument::draw(RenderContext& ctx, const Rect& frame, Via via) const {
    draw_as(ctx, frame, static_cast<int>(via));
}

SvgDocument::ScaleKey SvgDocument::scale_key(const Matrix& to_device, const Rect& frame) const {
    if (!(_width > 0) || !(_height > 0)) return {};
    Matrix m = to_device * Matrix::translation(frame.x, frame.y) *
               Matrix::scaling(frame.width / _width, frame.height / _height);
    double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
    if (!std::isfinite(sx) || !std::isfinite(sy) || sx > 1e6 || sy > 1e6) return {-1, -1};
    return {std::llround(sx * 1e6), std::llround(sy * 1e6)};
}

bool SvgDocument::picture_fits(const ScaleKey& key) const {
    if (key.kx <= 0 || key.ky <= 0) return false;
    long pw = static_cast<long>(std::ceil(_width * (key.kx / 1e6))) + 2 * PAD;
    long ph = static_cast<long>(std::ceil(_height * (key.ky / 1e6))) + 2 * PAD;
    return pw <= Image::MAX_SIDE && ph <= Image::MAX_SIDE && pw * ph <= MAX_PICTURE;
}

void SvgDocument::drop_caches() const {
    std::lock_guard lock(_impl->mutex);
    _impl->entries.clear();
    _impl->mask.reset();
    _impl->mask_made = false;
}

void SvgDocument::draw_as(RenderContext& ctx, const Rect& frame, int via) const {
    if (frame.empty()) return;
    std::lock_guard lock(_impl->mutex);
    if (_impl->broken) return;
    cairo_t* cr = ctx.cairo();
    cairo_save(cr);
    cairo_matrix_t cm;
    cairo_get_matrix(cr, &cm);
    cm = frame_matrix(cm, frame, _width, _height);
    cairo_set_matrix(cr, &cm);
    Matrix m = from_cairo(cm);
    double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);

    Impl::Entry* picked = nullptr;
    if (via == VIA_COUNTED) {
        auto& e = _impl->entry_for(sx, sy);
        // A scale seen once goes as vectors (it may be one frame of a zoom); seen again, it is kept.
        if (++e.requests >= 2 && !e.picture && !e.tried) _impl->make_picture(e, _width, _height, _source);
        picked = &e;
    } else if (via != static_cast<int>(Via::Vectors)) {
        double px = sx, py = sy;
        if (via == static_cast<int>(Via::Nearby)) {
            px = nearby_scale(sx);
            py = nearby_scale(sy);
        }
        auto& e = _impl->entry_for(px, py);
        if (!e.picture && !e.tried) _impl->make_picture(e, _width, _height, _source);
        picked = &e;
    }

    if (picked && picked->picture) {
        auto& e = *picked;
        ++_impl->stats.cached_draws;
        // Picture pixels to device: undo the picture's scale and padding.
        Matrix r = m * Matrix::scaling(1 / e.sx, 1 / e.sy);
        // Chosen by the caller, a picture at the drawn scale counts as upright as the screen
        // renderer judges it (Renderer::upright), so that both agree on what comes out exact
        // when cut; one at a nearby scale is always stretched.
        bool upright = via == VIA_COUNTED ? std::abs(r.a - 1) < 1e-6 && std::abs(r.d - 1) < 1e-6 &&
                                                std::abs(r.b) < 1e-6 && std::abs(r.c) < 1e-6
                                          : via == static_cast<int>(Via::Picture) && Renderer::upright(m);
        if (upright) {
            // Whole device pixels keep the picture as crisp as the vectors.
            cairo_identity_matrix(cr);
            WholePixels at = upright_origin(m);
            cairo_set_source_surface(cr, e.picture.get(), at.x, at.y);
        } else {
            const Matrix placed = r * Matrix::translation(-PAD, -PAD);
            // On the screen, turned and stretched pictures are sampled by our own filter: the
            // same bilinear look for a fraction of the cost (shots keep Cairo's, to the bit).
            if (ctx.screen() && paint_bilinear(cr, e.picture.get(), placed)) {
                cairo_restore(cr);
                return;
            }
            cairo_matrix_t rm = to_cairo(placed);
            cairo_set_matrix(cr, &rm);
            cairo_set_source_surface(cr, e.picture.get(), 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        }
        // No extend: a paint touches only the picture's own area, with no coverage mask to
        // build as a filled rectangle would need.
        cairo_paint(cr);
    } else {
        ++_impl->stats.vector_draws;
        _impl->render(cr, _width, _height, _source);
    }
    cairo_restore(cr);
}

bool SvgDocument::opaque_cover(const Matrix& to_device, const Rect& frame, const PixelRect& rect,
                               OpaqueCover& cover) const {
    if (frame.empty() || rect.empty()) return false;
    std::lock_guard lock(_impl->mutex);
    if (_impl->broken) return false;
    // As draw_as places a picture drawn at its own scale (Via::Picture) on whole pixels.
    const Matrix m = from_cairo(frame_matrix(to_cairo(to_device), frame, _width, _height));
    if (!Renderer::drawable_matrix(m) || !Renderer::upright(m)) return false;
    if (!(std::abs(m.tx) < 1e7) || !(std::abs(m.ty) < 1e7)) return false;
    Impl::Entry* e = _impl->find_entry(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
    if (!e || !e->picture) return false;
    const WholePixels at = upright_origin(m);
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    if (!e->opaque.covers({rect.x - x, rect.y - y, rect.width, rect.height})) return false;
    cairo_surface_t* s = e->picture.get();
    cover.pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
    cover.stride = cairo_image_surface_get_stride(s);
    cover.x = x;
    cover.y = y;
    // Copied instead of drawn, it still counts as a use of the picture.
    e->last_use = ++_impl->uses;
    ++_impl->stats.cached_draws;
    return true;
}

// [SECTION] hits

bool SvgDocument::covers(Point p, const Rect& frame) const {
    if (frame.empty() || !frame.contains(p)) return false;
    std::lock_guard lock(_impl->mutex);
    if (!_impl->mask_made) _impl->make_mask(_width, _height, _source);
    if (!_impl->mask) return false;
    double dx = (p.x - frame.x) * _width / frame.width;
    double dy = (p.y - frame.y) * _height / frame.height;
    cairo_surface_t* s = _impl->mask.get();
    int mx = static_cast<int>(std::floor(dx * _impl->mask_scale));
    int my = static_cast<int>(std::floor(dy * _impl->mask_scale));
    int mw = cairo_image_surface_get_width(s), mh = cairo_image_surface_get_height(s);
    if (mx < 0 || my < 0 || mx >= mw || my >= mh) return false;
    const unsigned char* row =
        cairo_image_surface_get_data(s) + static_cast<size_t>(my) * cairo_image_surface_get_stride(s);
    return row[mx] > 0;
}

SvgDocument::CacheStats SvgDocument::cache_stats() const {
    std::lock_guard lock(_impl->mutex);
    CacheStats s = _impl->stats;
    for (auto& e : _impl->entries) s.pictures += e.picture ? 1 : 0;
    s.vectors_parsed = _impl->handle != nullptr;
    return s;
}

}  // namespace llyfr
