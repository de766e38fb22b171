#pragma once
// One mound of the seed clock game: its number, its clip, how far its plant has grown and the
// kind of seed planted in it. The clip shows frame 1 plain, 2 while a seed hovers over it as a
// drop target, 3 once planted. Inside it, `seed` is the plant, which the mound plays on from
// stop to stop (frames 2, 3, 11, 19, 28, 37); `seed`'s `seedAnimFront`, `seedAnimBack` and
// `flowerHead` show the plant of seed kind n on their frame n; `water` is one watering (frames
// 1 to 14) and comes back to frame 1 when it is over.
//
// A part the artwork lacks is left out (logged once when the mound is made): the mound works
// without it.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Connection.hpp"
#include "platform/display/Clip.hpp"

namespace llyfr {
class Scheduler;
}

namespace llyfr::book {

class Mound {
public:
    static constexpr int MAX_GROWTH = 5;
    static constexpr std::array<int, 6> PLANT_STOPS = {2, 3, 11, 19, 28, 37};
    static constexpr int LAST_PLANT_FRAME = 37;
    static constexpr int WATER_END = 14;
    static constexpr int PLAIN = 1, TARGET = 2, PLANTED = 3;
    static constexpr const char* KIND_CLIPS[] = {"seedAnimFront", "seedAnimBack", "flowerHead"};

    // Starts the mound's two per-tick checks (the plant's stops, the end of a watering) until
    // cleanUp. `source` names the page in log lines.
    Mound(int id, std::shared_ptr<Clip> mc, Scheduler& scheduler, const std::string& source);
    ~Mound();
    Mound(const Mound&) = delete;
    Mound& operator=(const Mound&) = delete;

    int id() const { return _id; }
    Clip& mc() const { return *_mc; }
    const std::shared_ptr<Clip>& mc_ptr() const { return _mc; }
    // 0 empty, 1 planted, 2 to 5 watered.
    int growth() const { return _growth; }
    // Once a seed is planted the mound shows frame 3. A value of at most 5 is kept and, when it
    // is not 0, plays the plant on to its next stop and a watering (unless the plant stands on
    // its last frame); a value above 5 changes nothing more.
    void set_growth(int g);
    // 1 to 10, 0 for none.
    int seedId() const { return _seed_id; }
    // Keeps `n` and shows the plant of kind n.
    void set_seedId(int n);

    // Every clip of the mound on frame 1, stopped: an empty mound.
    void show_empty();
    // Drops the per-tick checks.
    void cleanUp();

private:
    int _id;
    std::shared_ptr<Clip> _mc;
    std::shared_ptr<Clip> _seed;
    std::shared_ptr<Clip> _water;
    std::vector<std::shared_ptr<Clip>> _kinds;
    int _growth = 0;
    int _seed_id = 0;
    ConnectionSet _checks;
};

}  // namespace llyfr::book
