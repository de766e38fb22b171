/*
 * Drives one mound by moving its clips between frames. The constructor looks up the parts and
 * registers two tick checks. set_growth sets the plant and the watering playing, and those checks
 * halt them later. Call set_seedId before set_growth, because set_growth shows the planted frame
 * only when a seed kind is already stored.
 */
#include "book/custom/Mound.hpp"

#include <algorithm>

#include "platform/log/Log.hpp"
#include "platform/time/Scheduler.hpp"

namespace llyfr::book {

namespace {

std::shared_ptr<Clip> part_of(const Clip* in, const char* name, const std::string& who) {
    Clip* found = in ? in->find_as<Clip>(name) : nullptr;
    if (!found) {
        log_line(who + " has no clip " + name + "; that part is left out");
        return nullptr;
    }
    return std::static_pointer_cast<Clip>(found->shared_from_this());
}

}  // namespace

Mound::Mound(int id, std::shared_ptr<Clip> mc, Scheduler& scheduler, const std::string& source)
    : _id(id), _mc(std::move(mc)) {
    const std::string who = source + ": DorrikClock: " + _mc->name();
    _seed = part_of(_mc.get(), "seed", who);
    _water = part_of(_mc.get(), "water", who);
    if (_seed)
        for (const char* name : KIND_CLIPS)
            if (auto kind = part_of(_seed.get(), name, who + ".seed")) _kinds.push_back(kind);
    // The checks hold raw pointers, so they must not outlive the clips this mound shares. The
    // destructor disconnects them before the members go.
    if (_seed)
        _checks += scheduler.on_tick([seed = _seed.get()] {
            if (std::ranges::find(PLANT_STOPS, seed->current_frame()) != PLANT_STOPS.end()) seed->stop();
        });
    if (_water)
        _checks += scheduler.on_tick([water = _water.get()] {
            if (water->current_frame() == WATER_END) water->goto_and_stop(1);
        });
}

Mound::~Mound() { cleanUp(); }

void Mound::show_empty() {
    _mc->goto_and_stop(PLAIN);
    if (_seed) _seed->goto_and_stop(1);
    for (auto& kind : _kinds) kind->goto_and_stop(1);
    if (_water) _water->goto_and_stop(1);
}

void Mound::set_seedId(int n) {
    _seed_id = n;
    for (auto& kind : _kinds) kind->goto_and_stop(n);
}

void Mound::set_growth(int g) {
    if (_seed_id != 0) _mc->goto_and_stop(PLANTED);
    if (g > MAX_GROWTH) return;
    _growth = g;
    // The new growth is already stored here, so a plant on its last frame still counts on without
    // moving.
    if (g == 0 || (_seed && _seed->current_frame() >= LAST_PLANT_FRAME)) return;
    if (_seed) _seed->play();
    if (_water) _water->play();
}

void Mound::cleanUp() { _checks.disconnect_all(); }

}  // namespace llyfr::book
