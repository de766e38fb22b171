#pragma once
// A parsed SVG picture, drawn as vectors by any number of SvgLeaf objects. Parsing may run on
// a worker thread (bundles decode in the background); drawing and hit tests run where the
// display tree lives. A document that cannot be parsed, or that is too big or too costly to
// draw, is refused with one log line: parse() then gives null and the caller shows nothing.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Geometry.hpp"

namespace llyfr {

class RenderContext;
struct OpaqueCover;
struct PixelRect;

class SvgDocument {
public:
    // Elements a document may draw once every <use> is expanded. Artwork has a few thousand;
    // the limit stops documents that would take seconds to draw (nested <use> fans).
    static constexpr long MAX_DRAWN_ELEMENTS = 50000;

    // When the vector library parses the document for drawing. `WhenDrawn` reads, checks and
    // measures it at once but leaves the vector parse (most of the cost) to the first draw or
    // hit test, for pictures that may never be shown. It applies when the root element's size
    // is plain (numbers of pixels, the viewBox four numbers); otherwise the document is parsed
    // now. A document that then cannot be parsed logs it when first drawn and shows nothing.
    enum class Vectors { Now, WhenDrawn };

    // `source` names the data in log lines (a file or a bundle entry).
    static std::shared_ptr<SvgDocument> parse(std::span<const uint8_t> bytes, std::string_view source,
                                              Vectors vectors = Vectors::Now);
    static std::shared_ptr<SvgDocument> parse(std::string_view text, std::string_view source);

    ~SvgDocument();
    SvgDocument(const SvgDocument&) = delete;
    SvgDocument& operator=(const SvgDocument&) = delete;

    const std::string& source() const { return _source; }
    // Design-space pixels: the document's width and height (from its size, else its viewBox).
    double width() const { return _width; }
    double height() const { return _height; }
    // The viewBox, when the document has one (its own user units).
    const std::optional<Rect>& view_box() const { return _view_box; }

    // Draws the whole document stretched into `frame` (local coordinates of the context's
    // current transform). Uses a cached picture at the drawn scale when the same scale comes
    // back (a still or moving clip), vectors otherwise.
    void draw(RenderContext& ctx, const Rect& frame) const;
    // The same with the choice made by the caller: vectors; the cached picture at the drawn
    // scale; or, for a scale that changes from frame to frame, the cached picture at the
    // nearest of a few fixed scales (steps of 1/16 of a doubling), stretched the rest of the
    // way. A missing picture is made; one that would be too large draws as vectors. None of
    // these counts as a request of the scale for the choice above.
    enum class Via { Vectors, Picture, Nearby };
    void draw(RenderContext& ctx, const Rect& frame, Via via) const;
    // The scale a draw into `frame` under `to_device` uses, as the cache keys it (millionths).
    struct ScaleKey {
        long long kx = 0, ky = 0;
        bool operator==(const ScaleKey&) const = default;
    };
    ScaleKey scale_key(const Matrix& to_device, const Rect& frame) const;
    // Drawn into `frame` under `to_device` from the cached picture at the drawn scale (as
    // Via::Picture draws it), does it put fully opaque pixels on all of `rect` (target pixels),
    // as a copy? Then `cover` points into the picture, valid until the next draw of this
    // document or drop_caches(). Never makes a picture; counts as a draw of the one it finds.
    bool opaque_cover(const Matrix& to_device, const Rect& frame, const PixelRect& rect,
                      OpaqueCover& cover) const;
    // Would a picture at this scale be cached (not too large)?
    bool picture_fits(const ScaleKey& key) const;

    // Lets go of the cached pictures and the hit mask (they are made again when needed).
    void drop_caches() const;
    // Does the drawing cover the point (frame coordinates), at any alpha?
    bool covers(Point p, const Rect& frame) const;

    // How often the cache served a draw and how many pictures it holds (benchmarks, tests).
    struct CacheStats {
        uint64_t cached_draws = 0;
        uint64_t vector_draws = 0;
        size_t pictures = 0;
        bool vectors_parsed = false;  // the vector library holds the document
    };
    CacheStats cache_stats() const;

private:
    struct Impl;
    SvgDocument();
    void draw_as(RenderContext& ctx, const Rect& frame, int via) const;
    std::string _source;
    double _width = 0, _height = 0;
    std::optional<Rect> _view_box;
    std::unique_ptr<Impl> _impl;
};

}  // namespace llyfr
