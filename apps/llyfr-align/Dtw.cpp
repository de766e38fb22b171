/*
 * Finds the cheapest monotonic pairing of two feature sequences by dynamic programming over a band
 * around the diagonal. Cells are filled row by row, left to right, so whatever a cell builds on is
 * already final. Each cell keeps separate costs for being matched, passed over or ending a dropped
 * run, plus how it was reached. The path is then traced back from the last corner through those
 * records and reversed. An empty path means that no alignment was found.
 */
#include "Dtw.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace llyfr::align {

namespace {

float distance(const float* a, const float* b, size_t dims) {
    float s = 0;
    for (size_t d = 0; d < dims; ++d) {
        float x = a[d] - b[d];
        s += x * x;
    }
    return std::sqrt(s);
}

// How the matched state of a cell was reached; the passing-over state is always reached from
// the cell to its left.
enum : uint8_t { FROM_DIAGONAL, FROM_ABOVE, FROM_LEFT, FROM_NOWHERE };

constexpr float INF = std::numeric_limits<float>::infinity();

}  // namespace

DtwPath dtw(const Features& reference, const Features& other, const DtwOptions& options) {
    DtwPath path;
    const size_t n = reference.frames, m = other.frames;
    if (n == 0 || m == 0 || reference.dims != other.dims) return path;
    const size_t dims = reference.dims;

    // Rows' column ranges [lo, hi] around the diagonal.
    const double slope = n > 1 ? double(m - 1) / double(n - 1) : 0.0;
    // Widened to at least the slope plus one, so that neighbouring rows' ranges overlap on steep
    // diagonals. With n = 101, m = 201 and a band of 10, the slope is 2 and row 20 covers columns
    // 30 to 50.
    size_t band = options.band == 0 ? m : std::max(options.band, size_t(std::ceil(slope)) + 1);
    std::vector<size_t> lo(n), hi(n), offset(n + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        double centre = n > 1 ? double(i) * slope : 0.0;
        lo[i] = size_t(std::max(0.0, std::floor(centre - double(band))));
        hi[i] = std::min(m - 1, size_t(std::ceil(centre + double(band))));
        // Both corners must lie inside the band, since the path starts at one and ends at the
        // other.
        if (i == 0) lo[i] = 0;
        if (i == n - 1) hi[i] = m - 1;
        // Running totals of the row widths: only cells in the band are stored, row i starting at
        // offset[i].
        offset[i + 1] = offset[i] + (hi[i] - lo[i] + 1);
    }
    const size_t cells = offset[n];
    // Two states a cell: the frame matched to the row (`matched`), or passed over at a gap
    // row (`passed`). `best` is the cheaper, which is what later cells build on.
    std::vector<float> matched(cells, INF), passed(cells, INF), local(cells, 0);
    std::vector<uint8_t> way(cells, FROM_NOWHERE);
    std::vector<bool> passed_from_passed(cells, false);
    // A third state: the row ends a run left out whole, and the frame was the last one
    // matched before it (nothing new is matched).
    std::vector<float> dropped(cells, INF);
    std::vector<uint32_t> dropped_run(cells, 0);
    std::vector<std::vector<size_t>> runs_ending(n);
    for (size_t r = 0; r < options.droppable.size(); ++r) {
        const auto& run = options.droppable[r];
        // A run needs a row before it to carry the cost from, so one starting at row 0 is ignored.
        // Its index still counts, which keeps the numbers in path.dropped in step with the
        // caller's list.
        if (run.first > 0 && run.first <= run.last && run.last < n) runs_ending[run.last].push_back(r);
    }
    auto at = [&](size_t i, size_t j) -> long {
        if (j < lo[i] || j > hi[i]) return -1;
        return long(offset[i] + (j - lo[i]));
    };
    // Which state a cell's cheapest cost is in.
    enum State : uint8_t { MATCHED, PASSED, DROPPED };
    std::vector<uint8_t> best_state(cells, MATCHED);
    auto best = [&](long c) { return std::min({matched[size_t(c)], passed[size_t(c)], dropped[size_t(c)]}); };
    // A negative skip_cost turns passing over off, whatever gap_rows says.
    const bool can_skip = options.skip_cost >= 0;

    for (size_t i = 0; i < n; ++i) {
        const float* a = reference.frame(i);
        const bool gap = can_skip && i < options.gap_rows.size() && options.gap_rows[i];
        for (size_t j = lo[i]; j <= hi[i]; ++j) {
            const size_t cell = size_t(at(i, j));
            const float d = distance(a, other.frame(j), dims);
            local[cell] = d;
            if (i == 0 && j == 0) {
                matched[cell] = d;
                way[cell] = FROM_DIAGONAL;
            } else {
                float cost = INF;
                uint8_t from = FROM_NOWHERE;
                long c;
                // A diagonal step weighs the distance twice because it advances both sequences, so
                // it gains nothing over a step up plus a step left merely by being one step. The
                // strict comparisons let the diagonal win ties.
                if (i > 0 && j > 0 && (c = at(i - 1, j - 1)) >= 0 && best(c) + 2 * d < cost)
                    cost = best(c) + 2 * d, from = FROM_DIAGONAL;
                if (i > 0 && (c = at(i - 1, j)) >= 0 && best(c) + d + options.squeeze_cost < cost)
                    cost = best(c) + d + options.squeeze_cost, from = FROM_ABOVE;
                if (j > 0 && (c = at(i, j - 1)) >= 0 && best(c) + d < cost)
                    cost = best(c) + d, from = FROM_LEFT;
                matched[cell] = cost;
                way[cell] = from;
            }
            if (gap && j > 0) {
                long c = at(i, j - 1);
                if (c >= 0) {
                    // Passing over is entered from a matched cell only, and the entry price is
                    // paid once per run: with entry 10 and cost 1.5, three frames add 10 + 3 * 1.5
                    // = 14.5.
                    float enter = matched[size_t(c)] + options.skip_entry + options.skip_cost;
                    float stay = passed[size_t(c)] + options.skip_cost;
                    passed[cell] = std::min(enter, stay);
                    passed_from_passed[cell] = stay < enter;
                }
            }
            for (size_t r : runs_ending[i]) {
                const auto& run = options.droppable[r];
                // Leaving out rows 4 to 6 continues from row 3 in the same column, so no frame of
                // the other sequence is used up.
                long c = at(run.first - 1, j);
                if (c < 0) continue;
                float cost =
                    best(c) + options.drop_entry + options.drop_cost * float(run.last - run.first + 1);
                if (cost < dropped[cell]) dropped[cell] = cost, dropped_run[cell] = uint32_t(r);
            }
            best_state[cell] = MATCHED;
            if (passed[cell] < matched[cell]) best_state[cell] = PASSED;
            if (dropped[cell] < std::min(matched[cell], passed[cell])) best_state[cell] = DROPPED;
        }
    }

    size_t i = n - 1, j = m - 1;
    long last = at(i, j);
    path.cost = best(last);
    // Infinite when no chain of steps within the band reaches the corner.
    if (!std::isfinite(path.cost)) return {};
    uint8_t state = best_state[size_t(last)];
    for (;;) {
        const size_t cell = size_t(at(i, j));
        if (state == DROPPED) {
            const auto& run = options.droppable[dropped_run[cell]];
            path.dropped.push_back(dropped_run[cell]);
            // Jumps over the whole run without adding steps, so its rows are absent from
            // path.steps.
            i = run.first - 1;
            state = best_state[size_t(at(i, j))];
            continue;
        }
        // Records the plain distance, without step weights or added prices, so callers can compare
        // steps with one another.
        path.steps.push_back({uint32_t(i), uint32_t(j), local[cell], state == PASSED});
        if (i == 0 && j == 0) break;
        if (state == PASSED) {
            // Passed cells stay in their row; the state comes from the recorded choice, not from
            // best_state, because the left cell's cheapest state may be a different one.
            state = passed_from_passed[cell] ? PASSED : MATCHED;
            --j;
            continue;
        }
        switch (way[cell]) {
            case FROM_DIAGONAL:
                --i, --j;
                break;
            case FROM_ABOVE:
                --i;
                break;
            case FROM_LEFT:
                --j;
                break;
            default:
                return {};
        }
        state = best_state[size_t(at(i, j))];
    }
    std::reverse(path.dropped.begin(), path.dropped.end());
    std::reverse(path.steps.begin(), path.steps.end());
    return path;
}

}  // namespace llyfr::align
