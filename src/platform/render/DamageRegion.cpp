/*
 * Gathers changed rectangles into a short list to repaint. Adding one clips it to the frame,
 * appends it and folds its neighbours into it; past the cap, the cheapest pair is joined and
 * folded again. Once the whole frame is marked, the list stays empty and later additions are
 * dropped until a reset.
 */
#include "platform/render/DamageRegion.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace llyfr {

namespace {

// Pixels a merge may add without being worth a rectangle of its own: painting a small gap
// costs less than another pass over the tree and another rectangle to present.
constexpr long long FREE_WASTE = 32 * 32;

// What painting the union of two rectangles costs beyond painting each (their overlap once).
long long waste(const PixelRect& a, const PixelRect& b) {
    long long covered = a.area() + b.area() - a.intersected(b).area();
    return a.united(b).area() - covered;
}

bool worth_merging(const PixelRect& a, const PixelRect& b) {
    long long covered = a.area() + b.area() - a.intersected(b).area();
    long long w = waste(a, b);
    // Two 100x100 squares 40 pixels apart side by side cover 20000 and waste 4000; 16000 <= 20000,
    // so they merge. At 60 apart they waste 6000 and stay separate.
    return w <= FREE_WASTE || w * 4 <= covered;
}

int clamp_int(double v) {
    // Casting a double beyond int's range is undefined, so the value is limited first.
    constexpr double lim = 1 << 30;
    return static_cast<int>(std::clamp(v, -lim, lim));
}

}  // namespace

PixelRect PixelRect::united(const PixelRect& o) const {
    // An empty rectangle still has a position, which would stretch the union towards it if it took
    // part.
    if (o.empty()) return *this;
    if (empty()) return o;
    int l = std::min(x, o.x), t = std::min(y, o.y);
    return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
}

PixelRect PixelRect::intersected(const PixelRect& o) const {
    int l = std::max(x, o.x), t = std::max(y, o.y);
    int r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    // Rectangles that merely share an edge give r == l and count as disjoint.
    if (r <= l || b <= t) return {};
    return {l, t, r - l, b - t};
}

PixelRect PixelRect::covering(const Rect& r, int margin) {
    if (r.empty() || !std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) ||
        !std::isfinite(r.height))
        return {};
    // Rounds outwards: x 1.2 with width 2 spans 1.2 to 3.2, so pixels 1 to 4, width 3; a margin of
    // 1 makes it 0 to 5.
    int l = clamp_int(std::floor(r.x)) - margin, t = clamp_int(std::floor(r.y)) - margin;
    int rr = clamp_int(std::ceil(r.right())) + margin, b = clamp_int(std::ceil(r.bottom())) + margin;
    return {l, t, rr - l, b - t};
}

DamageRegion::DamageRegion(int frame_width, int frame_height) { reset(frame_width, frame_height); }

void DamageRegion::reset(int frame_width, int frame_height) {
    _frame = {0, 0, std::max(0, frame_width), std::max(0, frame_height)};
    _rects.clear();
    _full = false;
}

void DamageRegion::add_all() {
    _full = true;
    _rects.clear();
}

void DamageRegion::add(const PixelRect& r) {
    if (_full) return;
    PixelRect c = r.intersected(_frame);
    if (c.empty()) return;
    _rects.push_back(c);
    merge_into(_rects.size() - 1);
    while (_rects.size() > MAX_RECTS) {
        size_t bi = 0, bj = 1;
        long long best = std::numeric_limits<long long>::max();
        for (size_t i = 0; i < _rects.size(); ++i)
            for (size_t j = i + 1; j < _rects.size(); ++j)
                if (long long w = waste(_rects[i], _rects[j]); w < best) {
                    best = w;
                    bi = i;
                    bj = j;
                }
        _rects[bi] = _rects[bi].united(_rects[bj]);
        _rects.erase(_rects.begin() + static_cast<long>(bj));
        merge_into(bi);  // bi < bj: erasing bj left it in place
    }
}

// Merges rectangle i with every other it is worth merging with, until none is left.
void DamageRegion::merge_into(size_t i) {
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t j = 0; j < _rects.size(); ++j) {
            if (j == i || !worth_merging(_rects[i], _rects[j])) continue;
            _rects[i] = _rects[i].united(_rects[j]);
            _rects.erase(_rects.begin() + static_cast<long>(j));
            // Erasing an earlier element shifts rectangle i down by one.
            if (j < i) --i;
            merged = true;
            // Start over, since the grown rectangle may now suit ones already passed over. Each
            // merge removes an element, so the loop ends.
            break;
        }
    }
}

long long DamageRegion::area() const {
    if (_full) return _frame.area();
    long long a = 0;
    // Overlapping pixels count once per rectangle, so full() can turn true before half the frame
    // is really covered.
    for (auto& r : _rects) a += r.area();
    return a;
}

// In a 100x100 frame, 5000 damaged pixels are not yet full, 5001 are.
bool DamageRegion::full() const { return _full || (!_frame.empty() && area() * 2 > _frame.area()); }

std::vector<PixelRect> DamageRegion::rects() const {
    if (full()) return _frame.empty() ? std::vector<PixelRect>{} : std::vector<PixelRect>{_frame};
    return _rects;
}

}  // namespace llyfr
