#include "platform/render/BilinearPaint.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace llyfr {

namespace {

// Sample positions in 16.16 fixed point, each one computed from the pixel's own place (not
// stepped along a row from wherever the clip starts it), so that no clip changes a pixel.
constexpr int FRAC = 16;
constexpr double ONE = double(int64_t(1) << FRAC);

// The four texels around a sample, weighted by where it falls between them: `fx` and `fy`
// in 128ths of a texel (seven bits of weight, like the usual bilinear filters).
#if defined(__SSE2__)
inline uint32_t blend(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, int fx, int fy) {
    const __m128i zero = _mm_setzero_si128();
    // Channels as 16-bit lanes: the left texel in the low four, the right one above.
    __m128i top = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(t00)), zero);
    top = _mm_unpacklo_epi64(top, _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(t10)), zero));
    __m128i bottom = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(t01)), zero);
    bottom = _mm_unpacklo_epi64(bottom, _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(t11)), zero));
    // Down first (at most 255 * 128, which fits a signed lane) ...
    __m128i v = _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(static_cast<short>(128 - fy))),
                              _mm_mullo_epi16(bottom, _mm_set1_epi16(static_cast<short>(fy))));
    // ... then across: left and right of each channel side by side, multiplied and added.
    __m128i pairs = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
    __m128i w =
        _mm_set1_epi32(static_cast<int>((static_cast<uint32_t>(fx) << 16) | static_cast<uint32_t>(128 - fx)));
    __m128i sum = _mm_add_epi32(_mm_madd_epi16(pairs, w), _mm_set1_epi32(1 << 13));
    sum = _mm_srli_epi32(sum, 14);
    sum = _mm_packs_epi32(sum, sum);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
}
#else
inline uint32_t blend(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, int fx, int fy) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        auto ch = [shift](uint32_t p) { return static_cast<int>((p >> shift) & 0xff); };
        int left = ch(t00) * (128 - fy) + ch(t01) * fy, right = ch(t10) * (128 - fy) + ch(t11) * fy;
        int c = (left * (128 - fx) + right * fx + (1 << 13)) >> 14;
        out |= static_cast<uint32_t>(c) << shift;
    }
    return out;
}
#endif

// Premultiplied `s` over `d`, each channel of `d` scaled by 255 - alpha(s), rounded.
inline uint32_t over(uint32_t s, uint32_t d) {
    uint32_t ia = 255 - (s >> 24);
    if (ia == 0) return s;
    uint32_t rb = (d & 0x00ff00ffu) * ia + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    uint32_t ag = ((d >> 8) & 0x00ff00ffu) * ia + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return s + rb + ag;
}

#if defined(__SSE2__)
// Lanes whose sample origin (texel `sx`, `sy`) has all four texels it reads within
// [0, inner_w] x [0, inner_h]: all ones there, zero elsewhere.
inline __m128i inside(__m128i sx, __m128i sy, int inner_w, int inner_h) {
    const __m128i minus_one = _mm_set1_epi32(-1);
    const __m128i across =
        _mm_and_si128(_mm_cmpgt_epi32(sx, minus_one), _mm_cmpgt_epi32(_mm_set1_epi32(inner_w), sx));
    return _mm_and_si128(
        across, _mm_and_si128(_mm_cmpgt_epi32(sy, minus_one), _mm_cmpgt_epi32(_mm_set1_epi32(inner_h), sy)));
}

// Four target pixels at once, for a picture whose outermost ring of texels is clear: a sample
// reaching past the picture then meets only clear texels, so every sample outside the texels
// [0, w - 1) x [0, h - 1) is clear and needs no reading. `u`, `v`: the four sample origins,
// 16.16 fixed (they fit 32 bits: a sample this far from the picture is not asked for). The
// pixels come out as the one-at-a-time road gives them.
inline void four_over(const uint32_t* texels, int texel_stride, int inner_w, int inner_h, __m128i u,
                      __m128i v, uint32_t* out, uint32_t opaque) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i sx = _mm_srai_epi32(u, FRAC), sy = _mm_srai_epi32(v, FRAC);
    const __m128i valid = inside(sx, sy, inner_w, inner_h);
    const int valid_bits = _mm_movemask_ps(_mm_castsi128_ps(valid));
    if (valid_bits == 0) return;
    alignas(16) int32_t cx[4], cy[4], wx[4], wy[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(cx), sx);
    _mm_store_si128(reinterpret_cast<__m128i*>(cy), sy);
    const __m128i seven = _mm_set1_epi32(0x7f);
    const __m128i fx = _mm_and_si128(_mm_srli_epi32(u, FRAC - 7), seven);
    const __m128i fy = _mm_and_si128(_mm_srli_epi32(v, FRAC - 7), seven);
    // Across: (128 - fx, fx) side by side, for a multiply-add of each channel's left and right.
    _mm_store_si128(reinterpret_cast<__m128i*>(wx),
                    _mm_or_si128(_mm_slli_epi32(fx, 16), _mm_sub_epi32(_mm_set1_epi32(128), fx)));
    _mm_store_si128(reinterpret_cast<__m128i*>(wy), fy);

    // Each pixel's two texel pairs, left and right side by side; none of them read outside.
    static const uint32_t CLEAR[4] = {0, 0, 0, 0};
    __m128i top[4], bottom[4];
    __m128i any = zero;
    for (int k = 0; k < 4; ++k) {
        const bool in = (valid_bits >> k) & 1;
        const uint32_t* p = in ? texels + cy[k] * texel_stride + cx[k] : CLEAR;
        const uint32_t* q = in ? p + texel_stride : CLEAR + 2;
        top[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        bottom[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q));
        any = _mm_or_si128(any, _mm_or_si128(top[k], bottom[k]));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xffff) return;  // all clear: nothing shows

    // Down, then across.
    const __m128i full = _mm_set1_epi16(128), half = _mm_set1_epi32(1 << 13);
    auto sample = [&](int k) {
        __m128i w = _mm_set1_epi16(static_cast<short>(wy[k]));
        __m128i col = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top[k], zero), _mm_sub_epi16(full, w)),
                                    _mm_mullo_epi16(_mm_unpacklo_epi8(bottom[k], zero), w));
        __m128i pairs = _mm_unpacklo_epi16(col, _mm_srli_si128(col, 8));
        return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, _mm_set1_epi32(wx[k])), half), 14);
    };
    const __m128i c0 = sample(0), c1 = sample(1), c2 = sample(2), c3 = sample(3);
    const __m128i s_lo = _mm_packs_epi32(c0, c1), s_hi = _mm_packs_epi32(c2, c3);

    // Over what is there: d * (255 - alpha) / 255, rounded, plus the sample.
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    const __m128i keep = _mm_set1_epi32(static_cast<int>(opaque));
    const __m128i d = _mm_or_si128(before, keep);
    const __m128i max = _mm_set1_epi16(255), round = _mm_set1_epi16(128);
    auto under = [&](__m128i dst, __m128i src) {
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xff), 0xff);
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(dst, _mm_sub_epi16(max, a)), round);
        t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        return _mm_add_epi16(t, src);
    };
    __m128i result =
        _mm_packus_epi16(under(_mm_unpacklo_epi8(d, zero), s_lo), under(_mm_unpackhi_epi8(d, zero), s_hi));
    // An opaque target keeps its unused top byte as it was.
    result = _mm_or_si128(_mm_andnot_si128(keep, result), _mm_and_si128(before, keep));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), result);
}

// The four pixels of one step along a row, from `x`, for as long as four fit before `x_to`;
// returns where it stopped. `uu`, `vv`: the sample origins of pixels x to x + 3.
int four_row(const uint32_t* texels, int texel_stride, int inner_w, int inner_h, __m128i uu, __m128i vv,
             __m128i step_u, __m128i step_v, uint32_t* row, int x, int x_to, uint32_t opaque) {
    for (; x + 4 <= x_to; x += 4) {
        four_over(texels, texel_stride, inner_w, inner_h, uu, vv, row + x, opaque);
        uu = _mm_add_epi32(uu, step_u);
        vv = _mm_add_epi32(vv, step_v);
    }
    return x;
}

#if defined(__GNUC__) && !defined(__AVX2__)
#define LLYFR_WIDE_KERNEL 1
// The same four pixels with the texels gathered and both pairs of pixels weighted at once, on
// processors that have AVX2 (most): the same arithmetic, so the same pixels, in less time.
// Two pixels, one in each lane: their texels as 16-bit channels (left texel, then right) above
// and below, weighted down by `wy` and across by `wx`.
__attribute__((target("avx2"))) inline __m256i sample_avx2(__m256i top, __m256i bottom, __m256i wx,
                                                           __m256i wy) {
    const __m256i col =
        _mm256_add_epi16(_mm256_mullo_epi16(top, _mm256_sub_epi16(_mm256_set1_epi16(128), wy)),
                         _mm256_mullo_epi16(bottom, wy));
    const __m256i pairs = _mm256_unpacklo_epi16(col, _mm256_srli_si256(col, 8));
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairs, wx), _mm256_set1_epi32(1 << 13)), 14);
}

// The two texels from each of four offsets, as four 64-bit words.
__attribute__((target("avx2"))) inline __m256i pairs_at(const uint32_t* texels, __m128i offsets) {
    auto pair = [texels](int at) {
        long long p;
        std::memcpy(&p, texels + at, sizeof p);
        return p;
    };
    const int a = _mm_cvtsi128_si32(offsets), b = _mm_extract_epi32(offsets, 1),
              c = _mm_extract_epi32(offsets, 2), d = _mm_extract_epi32(offsets, 3);
    return _mm256_set_epi64x(pair(d), pair(c), pair(b), pair(a));
}

__attribute__((target("avx2"))) inline void four_over_avx2(const uint32_t* texels, int texel_stride,
                                                           int inner_w, int inner_h, __m128i u, __m128i v,
                                                           uint32_t* out, uint32_t opaque) {
    const __m128i sx = _mm_srai_epi32(u, FRAC), sy = _mm_srai_epi32(v, FRAC);
    const __m128i valid = inside(sx, sy, inner_w, inner_h);
    if (_mm_testz_si128(valid, valid)) return;
    // Each pixel's left and right texels as one 64-bit word, above and below, read one by one
    // (a gather is slower than plain loads on many processors). A sample outside reads the
    // first two texels of the top row instead, above and below: they are in the clear ring.
    const __m128i stride = _mm_set1_epi32(texel_stride);
    const __m128i at = _mm_and_si128(_mm_add_epi32(_mm_mullo_epi32(sy, stride), sx), valid);
    const __m128i below = _mm_add_epi32(at, _mm_and_si128(stride, valid));
    const __m256i top = pairs_at(texels, at), bottom = pairs_at(texels, below);
    const __m256i any = _mm256_or_si256(top, bottom);
    if (_mm256_testz_si256(any, any)) return;  // all clear: nothing shows
    // Where every texel read is opaque the samples are too, and hide what is under them.
    const bool solid = _mm256_testc_si256(_mm256_and_si256(top, bottom), _mm256_set1_epi32(int(0xff000000u)));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    const __m128i keep = _mm_set1_epi32(static_cast<int>(opaque));
    if (solid) {
        // Four texels alike under each sample: it is that colour, to the bit.
        const __m256i alike = _mm256_and_si256(_mm256_cmpeq_epi64(top, bottom),
                                               _mm256_cmpeq_epi32(top, _mm256_shuffle_epi32(top, 0xb1)));
        if (_mm256_movemask_epi8(alike) == -1) {
            const __m128i colour = _mm256_castsi256_si128(
                _mm256_permutevar8x32_epi32(top, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                             _mm_or_si128(_mm_andnot_si128(keep, colour), _mm_and_si128(before, keep)));
            return;
        }
    }

    const __m128i seven = _mm_set1_epi32(0x7f);
    const __m128i fx = _mm_and_si128(_mm_srli_epi32(u, FRAC - 7), seven);
    const __m128i fy = _mm_and_si128(_mm_srli_epi32(v, FRAC - 7), seven);
    // Per pixel: (128 - fx, fx) side by side, and fy in both halves of its word.
    const __m256i wx =
        _mm256_castsi128_si256(_mm_or_si128(_mm_slli_epi32(fx, 16), _mm_sub_epi32(_mm_set1_epi32(128), fx)));
    const __m256i wy = _mm256_castsi128_si256(_mm_or_si128(_mm_slli_epi32(fy, 16), fy));
    // The unpacked halves hold pixels 0 and 2 (low) and 1 and 3 (high), one in each lane.
    const __m256i even = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2),
                  odd = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c02 =
        sample_avx2(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(bottom, zero),
                    _mm256_permutevar8x32_epi32(wx, even), _mm256_permutevar8x32_epi32(wy, even));
    const __m256i c13 =
        sample_avx2(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(bottom, zero),
                    _mm256_permutevar8x32_epi32(wx, odd), _mm256_permutevar8x32_epi32(wy, odd));
    const __m256i s = _mm256_packs_epi32(c02, c13);  // pixels 0 and 1, then 2 and 3

    __m256i t = s;
    if (!solid) {
        const __m256i d = _mm256_cvtepu8_epi16(_mm_or_si128(before, keep));
        const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xff), 0xff);
        t = _mm256_add_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), a)),
                             _mm256_set1_epi16(128));
        t = _mm256_add_epi16(_mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8), s);
    }
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(t, t), 0x08);
    __m128i result = _mm256_castsi256_si128(packed);
    result = _mm_or_si128(_mm_andnot_si128(keep, result), _mm_and_si128(before, keep));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), result);
}

__attribute__((target("avx2"))) int four_row_avx2(const uint32_t* texels, int texel_stride, int inner_w,
                                                  int inner_h, __m128i uu, __m128i vv, __m128i step_u,
                                                  __m128i step_v, uint32_t* row, int x, int x_to,
                                                  uint32_t opaque) {
    for (; x + 4 <= x_to; x += 4) {
        four_over_avx2(texels, texel_stride, inner_w, inner_h, uu, vv, row + x, opaque);
        uu = _mm_add_epi32(uu, step_u);
        vv = _mm_add_epi32(vv, step_v);
    }
    return x;
}
#endif

using FourRow = int (*)(const uint32_t*, int, int, int, __m128i, __m128i, __m128i, __m128i, uint32_t*, int,
                        int, uint32_t);

FourRow pick_four_row(BilinearKernel kernel) {
#if defined(LLYFR_WIDE_KERNEL)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (kernel == BilinearKernel::Best && wide) return &four_row_avx2;
#else
    (void)kernel;
#endif
    return &four_row;
}
#endif

// True when every texel of the picture's outermost ring is clear.
bool clear_border(const unsigned char* data, int width, int height, int stride) {
    auto row = [&](int y) {
        return reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    };
    for (int x = 0; x < width; ++x)
        if (row(0)[x] || row(height - 1)[x]) return false;
    for (int y = 0; y < height; ++y)
        if (row(y)[0] || row(y)[width - 1]) return false;
    return true;
}

struct Source {
    const unsigned char* data;
    int width, height, stride;
    uint32_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride)[x];
    }
};

// Where each row of a picture holds texels that are not clear: the first and the last. Made
// afresh at each paint from the pixels (a bitmap such as the colouring layer changes between
// frames; the scan stops at a row's first and last such texel, so it reads little more than
// the clear surround), it lets a row of the screen skip the clear ends of its span: samples
// there would read only clear texels and leave the screen as it is, so no pixel changes.
class ClearEnds {
public:
    ClearEnds(const unsigned char* data, int width, int height, int stride)
        : _w(width), _h(height), _first(static_cast<size_t>(height)), _last(static_cast<size_t>(height)) {
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
            int first = 0, last = width - 1;
#if defined(__SSE2__)
            // Eight texels at a time while they are all clear, then one by one as before.
            auto clear8 = [row](int at) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + at + 4));
                const __m128i any = _mm_or_si128(a, b);
                return _mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) == 0xffff;
            };
            while (first + 8 <= width && clear8(first)) first += 8;
#endif
            while (first < width && row[first] == 0) ++first;
#if defined(__SSE2__)
            while (last - 8 >= first && clear8(last - 7)) last -= 8;
#endif
            while (last > first && row[last] == 0) --last;
            _first[static_cast<size_t>(y)] = first;  // width, with `last` below it, for a clear row
            _last[static_cast<size_t>(y)] = first < width ? last : -1;
        }
    }

    // True when the samples from (u0, v0) to (u1, v1) (fixed point, the ends of a straight run)
    // read only clear texels: no row under the run, a texel wider, holds any within its reach.
    bool clear(int64_t u0, int64_t v0, int64_t u1, int64_t v1) const {
        const int64_t x_lo = std::min(u0, u1) >> FRAC, x_hi = (std::max(u0, u1) >> FRAC) + 1;
        const int64_t y_lo = std::min(v0, v1) >> FRAC, y_hi = (std::max(v0, v1) >> FRAC) + 1;
        if (x_hi < 0 || y_hi < 0 || x_lo >= _w || y_lo >= _h) return true;
        const int y_from = static_cast<int>(std::max<int64_t>(y_lo, 0)),
                  y_to = static_cast<int>(std::min<int64_t>(y_hi, _h - 1));
        for (int y = y_from; y <= y_to; ++y)
            if (_first[static_cast<size_t>(y)] <= x_hi && _last[static_cast<size_t>(y)] >= x_lo) return false;
        return true;
    }

private:
    int _w, _h;
    std::vector<int> _first, _last;
};

// Device columns [lo, hi) of a row where `start + x * step` (a sample coordinate, fixed) can
// fall within [-1, size): a pixel further out samples only the transparent surround. Widened
// by a pixel each way: the exact test is made per pixel.
void span_of(double start, double step, int size, double& lo, double& hi) {
    double a = -ONE, b = size * ONE;
    if (std::abs(step) < 1e-9) {
        if (start < a || start >= b) hi = lo;
        return;
    }
    double x1 = (a - start) / step, x2 = (b - start) / step;
    if (x1 > x2) std::swap(x1, x2);
    lo = std::max(lo, std::floor(x1) - 1);
    hi = std::min(hi, std::ceil(x2) + 1);
}

}  // namespace

bool paint_bilinear(cairo_t* cr, cairo_surface_t* picture, const Matrix& to_device, BilinearKernel kernel) {
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (!target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    cairo_format_t format = cairo_image_surface_get_format(target);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
    if (cairo_surface_get_type(picture) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(picture) != CAIRO_FORMAT_ARGB32)
        return false;
    if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) return false;
    double scale_x = 1, scale_y = 1, off_x = 0, off_y = 0;
    cairo_surface_get_device_scale(target, &scale_x, &scale_y);
    cairo_surface_get_device_offset(target, &off_x, &off_y);
    if (scale_x != 1 || scale_y != 1 || off_x != std::round(off_x) || off_y != std::round(off_y))
        return false;
    auto inverse = to_device.inverted();
    if (!inverse || !std::isfinite(inverse->a) || !std::isfinite(inverse->b) || !std::isfinite(inverse->c) ||
        !std::isfinite(inverse->d) || !std::isfinite(inverse->tx) || !std::isfinite(inverse->ty))
        return false;

    const int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
    const int ox = static_cast<int>(off_x), oy = static_cast<int>(off_y);
    // The clip as device rectangles, cut to the target (an unclipped context has no list).
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, -ox, -oy, tw, th);
    cairo_clip(cr);
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    cairo_restore(cr);
    bool whole_pixels = clip->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; whole_pixels && i < clip->num_rectangles; ++i) {
        const auto& r = clip->rectangles[i];
        whole_pixels = r.x == std::round(r.x) && r.y == std::round(r.y) && r.width == std::round(r.width) &&
                       r.height == std::round(r.height);
    }
    if (!whole_pixels) {
        cairo_rectangle_list_destroy(clip);
        return false;
    }

    cairo_surface_flush(picture);
    cairo_surface_flush(target);
    const Source src{cairo_image_surface_get_data(picture), cairo_image_surface_get_width(picture),
                     cairo_image_surface_get_height(picture), cairo_image_surface_get_stride(picture)};
    unsigned char* out = cairo_image_surface_get_data(target);
    const int out_stride = cairo_image_surface_get_stride(target);
    const uint32_t opaque = format == CAIRO_FORMAT_RGB24 ? 0xff000000u : 0;

    // Where the picture lands, a pixel wider for the filter.
    Rect drawn = to_device.apply(Rect{0, 0, double(src.width), double(src.height)});
    const double left = std::floor(drawn.x) - 1, top = std::floor(drawn.y) - 1;
    const double right = std::ceil(drawn.right()) + 1, bottom = std::ceil(drawn.bottom()) + 1;

    // Sample origin of device pixel (x, y): the picture point under its centre, less half a
    // texel, as fixed point: u = u0 + x * ux + y * uy (and v alike).
    const Matrix& m = *inverse;
    const int64_t ux = std::llround(m.a * ONE), uy = std::llround(m.c * ONE);
    const int64_t vx = std::llround(m.b * ONE), vy = std::llround(m.d * ONE);
    const int64_t u0 = std::llround((0.5 * m.a + 0.5 * m.c + m.tx - 0.5) * ONE);
    const int64_t v0 = std::llround((0.5 * m.b + 0.5 * m.d + m.ty - 0.5) * ONE);

    // Worth making only when there is much to sample: it reads the whole picture once.
    double to_sample = 0;
    for (int i = 0; i < clip->num_rectangles; ++i) {
        const auto& r = clip->rectangles[i];
        to_sample += std::max(0.0, std::min(r.x + r.width, right) - std::max(r.x, left)) *
                     std::max(0.0, std::min(r.y + r.height, bottom) - std::max(r.y, top));
    }
    std::optional<ClearEnds> blocks;
    if (kernel == BilinearKernel::Best && to_sample >= 2048 &&
        to_sample * 2 >= double(src.width) * src.height)
        blocks.emplace(src.data, src.width, src.height, src.stride);

#if defined(__SSE2__)
    // Four at a time where the numbers stay in 32 bits: samples near the picture, which is all
    // that a row's span asks for, with room for the steps across four pixels.
    const double reach = 8.0 * (std::max(src.width, src.height) + 8) * ONE;
    const bool four_wide = src.stride % 4 == 0 && clear_border(src.data, src.width, src.height, src.stride) &&
                           reach + 8.0 * (std::abs(double(ux)) + std::abs(double(vx))) < 2147483647.0;
    const auto* texels = reinterpret_cast<const uint32_t*>(src.data);
    const int texel_stride = src.stride / 4;
    const __m128i lanes_u =
        _mm_set_epi32(static_cast<int>(3 * ux), static_cast<int>(2 * ux), static_cast<int>(ux), 0);
    const __m128i lanes_v =
        _mm_set_epi32(static_cast<int>(3 * vx), static_cast<int>(2 * vx), static_cast<int>(vx), 0);
    const FourRow four_row_of = pick_four_row(kernel);
#else
    (void)kernel;
#endif
    for (int i = 0; i < clip->num_rectangles; ++i) {
        const auto& r = clip->rectangles[i];
        const int y_from = static_cast<int>(std::max(r.y, top)),
                  y_to = static_cast<int>(std::min(r.y + r.height, bottom));
        for (int y = y_from; y < y_to; ++y) {
            const int64_t row_u = u0 + y * uy, row_v = v0 + y * vy;
            double lo = std::max(r.x, left), hi = std::min(r.x + r.width, right);
            span_of(double(row_u), double(ux), src.width, lo, hi);
            span_of(double(row_v), double(vx), src.height, lo, hi);
            if (!(lo < hi)) continue;
            auto* row = reinterpret_cast<uint32_t*>(out + static_cast<ptrdiff_t>(y + oy) * out_stride) + ox;
            // Stepped along the row: whole numbers, so the same as computing each afresh.
            int x_from = static_cast<int>(lo), x_to = static_cast<int>(hi);
            if (blocks) {
                // The clear ends of the span, eight pixels at a time.
                constexpr int RUN = 8;
                while (x_from + RUN <= x_to &&
                       blocks->clear(row_u + x_from * ux, row_v + x_from * vx,
                                     row_u + (x_from + RUN - 1) * ux, row_v + (x_from + RUN - 1) * vx))
                    x_from += RUN;
                while (x_to - RUN >= x_from &&
                       blocks->clear(row_u + (x_to - RUN) * ux, row_v + (x_to - RUN) * vx,
                                     row_u + (x_to - 1) * ux, row_v + (x_to - 1) * vx))
                    x_to -= RUN;
                if (x_from >= x_to) continue;
            }
            int64_t u = row_u + x_from * ux, v = row_v + x_from * vx;
            int x = x_from;
#if defined(__SSE2__)
            if (four_wide) {
                const __m128i step_u = _mm_set1_epi32(static_cast<int>(4 * ux));
                const __m128i step_v = _mm_set1_epi32(static_cast<int>(4 * vx));
                const __m128i uu = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(u)), lanes_u);
                const __m128i vv = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(v)), lanes_v);
                const int done = four_row_of(texels, texel_stride, src.width - 1, src.height - 1, uu, vv,
                                             step_u, step_v, row, x, x_to, opaque);
                u += (done - x) * ux;
                v += (done - x) * vx;
                x = done;
            }
#endif
            for (; x < x_to; ++x, u += ux, v += vx) {
                const int sx = static_cast<int>(u >> FRAC), sy = static_cast<int>(v >> FRAC);
                if (sx < -1 || sy < -1 || sx >= src.width || sy >= src.height) continue;
                uint32_t t00, t10, t01, t11;
                if (sx >= 0 && sy >= 0 && sx + 1 < src.width && sy + 1 < src.height) {
                    const auto* p = reinterpret_cast<const uint32_t*>(src.data + static_cast<ptrdiff_t>(sy) *
                                                                                     src.stride) +
                                    sx;
                    const auto* q = reinterpret_cast<const uint32_t*>(
                        reinterpret_cast<const unsigned char*>(p) + src.stride);
                    t00 = p[0];
                    t10 = p[1];
                    t01 = q[0];
                    t11 = q[1];
                } else {
                    t00 = src.at(sx, sy);
                    t10 = src.at(sx + 1, sy);
                    t01 = src.at(sx, sy + 1);
                    t11 = src.at(sx + 1, sy + 1);
                }
                if ((t00 | t10 | t01 | t11) == 0) continue;
                uint32_t s = t00;  // inside a flat colour there is nothing to blend
                if (t00 != t10 || t00 != t01 || t00 != t11) {
                    s = blend(t00, t10, t01, t11, static_cast<int>(u >> (FRAC - 7)) & 0x7f,
                              static_cast<int>(v >> (FRAC - 7)) & 0x7f);
                    if (s == 0) continue;
                }
                row[x] = (over(s, row[x] | opaque) & ~opaque) | (row[x] & opaque);
            }
        }
    }
    cairo_rectangle_list_destroy(clip);
    cairo_surface_mark_dirty(target);
    return true;
}

}  // namespace llyfr
