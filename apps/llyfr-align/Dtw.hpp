#pragma once
// Dynamic time warping of two feature sequences inside a band around their diagonal: the
// cheapest monotonic path from both firsts to both lasts, where a diagonal step costs twice
// the frames' distance and a step along one sequence costs it once (so no shape of path is
// favoured). Some rows of the reference may let the other sequence run on at a fixed cost a
// frame: speech the reference does not have (a cough, a word said twice) is passed over there
// instead of pulling the words around it. Passing over starts at a price of its own, so only
// a stretch long enough to be extra speech is passed over, never the edge of a word. In the
// same way whole words of the reference may be left out, for a reading that skipped one.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Features.hpp"

namespace llyfr::align {

struct DtwOptions {
    // Frames either side of the diagonal that the path may use; 0: no limit. Widened to the
    // slope of the diagonal when narrower, so the band always joins up.
    size_t band = 0;
    // Added to each step along the reference alone, which squeezes reference frames onto
    // one frame of the other: a reading is seldom that much faster than the reference.
    float squeeze_cost = 0;
    // One flag per reference row (or none): rows where the other sequence may run on at
    // `skip_cost` a frame when that is cheaper than the distance.
    std::vector<bool> gap_rows;
    float skip_cost = -1;  // below 0: no passing over
    float skip_entry = 0;  // paid once for each stretch passed over

    // Runs of reference rows [first, last] (a word each) that the path may leave out whole,
    // at `drop_entry` plus `drop_cost` a row: a word the other sequence lacks then takes none
    // of its neighbours' frames. `first` must be above 0.
    struct Rows {
        size_t first = 0, last = 0;
    };
    std::vector<Rows> droppable;
    float drop_cost = 0;
    float drop_entry = 0;
};

struct DtwStep {
    uint32_t i = 0;  // reference frame
    uint32_t j = 0;  // other frame
    float distance = 0;
    bool skipped = false;  // passed over at a gap row rather than matched
};

struct DtwPath {
    // From (0, 0) to (n - 1, m - 1); the rows of a dropped run are missing.
    std::vector<DtwStep> steps;
    std::vector<size_t> dropped;  // indices into DtwOptions::droppable, in order
    double cost = 0;
    bool empty() const { return steps.empty(); }
};

// Empty when either sequence is.
DtwPath dtw(const Features& reference, const Features& other, const DtwOptions& options = {});

}  // namespace llyfr::align
