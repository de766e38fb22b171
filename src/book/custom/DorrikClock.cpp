/*
 * Runs planting and watering from pointer events and a per-tick check. press_seed takes hold of a
 * seed, drag_check moves it and lights the empty mounds under it, and drop plants it or leaves it
 * lying; press_mound does the watering. A set _state.clickedSeed means that a drag is going on,
 * and growth 0 marks a mound as empty, which decides whether it may light up, take a seed or be
 * watered. Plantings and mound presses both end in save_mounds.
 */
#include "book/custom/DorrikClock.hpp"

#include "book/settings/GlobalVars.hpp"
#include "platform/Platform.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/log/Log.hpp"

namespace llyfr::book {

std::optional<int> DorrikClock::number_after(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix) || name.size() == prefix.size()) return std::nullopt;
    int n = 0;
    for (char c : name.substr(prefix.size())) {
        // The limit is tested before the next digit is added: n is at most 100000 going in and so
        // at most 1000009 coming out, which fits an int. A number too long for that gives none.
        if (c < '0' || c > '9' || n > 100000) return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

DorrikClock::DorrikClock(Platform& platform) : _platform(platform) {}

// Runs cleanUp even when the page has already been cleaned up, so every step in there must bear
// being repeated.
DorrikClock::~DorrikClock() { cleanUp(); }

Mound* DorrikClock::mound(int id) const {
    // Searched by number, not by index: if the bundle lacks mound 3, mound 4 sits at index 2.
    for (auto& m : _state.moundArray)
        if (m->id() == id) return m.get();
    return nullptr;
}

// [SECTION] building the game

void DorrikClock::init(const PageContext& context) {
    _asset_swf = context.asset_swf;
    _state._globalVars = context.global_vars;
    const std::string source =
        context.page_xml ? context.page_xml->source_name() : std::string("DorrikClock");
    if (!_asset_swf) {
        log_line(source + ": DorrikClock: no bundle; the page shows nothing");
        return;
    }
    add_child_at(_asset_swf, 0);

    for (int k = 1; k <= MOUNDS; ++k) {
        const std::string path = "scene.mound" + std::to_string(k);
        Clip* mc = _asset_swf->find_as<Clip>(path);
        if (!mc) {
            log_line(source + ": DorrikClock: the bundle has no clip " + path +
                     "; the game goes on without it");
            continue;
        }
        // The lookup gives a bare pointer; this joins the clip's existing ownership instead of
        // starting a second count.
        auto shared = std::static_pointer_cast<Clip>(mc->shared_from_this());
        _state.moundArray.push_back(std::make_unique<Mound>(k, shared, _platform.scheduler(), source));
    }
    for (auto& m : _state.moundArray) {
        m->show_empty();
        _presses +=
            m->mc().add_event_listener(pointer::DOWN, [this, mc = &m->mc()](Event&) { press_mound(*mc); });
    }
    for (int k = 1; k <= SEEDS; ++k) {
        const std::string path = "scene.seed" + std::to_string(k);
        Clip* seed = _asset_swf->find_as<Clip>(path);
        if (!seed) {
            log_line(source + ": DorrikClock: the bundle has no clip " + path +
                     "; the game goes on without it");
            continue;
        }
        auto shared = std::static_pointer_cast<Clip>(seed->shared_from_this());
        _state.seedArray.push_back(shared);
        // The listener holds its seed weakly, so a clip is not kept alive by its own listener.
        _presses +=
            seed->add_event_listener(pointer::DOWN, [this, weak = std::weak_ptr<Clip>(shared)](Event&) {
                if (auto s = weak.lock()) press_seed(s);
            });
    }
    _drag_check = _platform.scheduler().on_tick([this] { drag_check(); });
}

// [SECTION] dragging a seed

void DorrikClock::press_seed(const std::shared_ptr<Clip>& seed) {
    _state.clickedSeed = seed;
    // Drawn above its siblings, so the dragged seed does not slip behind another one.
    if (Container* parent = seed->parent()) parent->raise_to_top(seed.get());
    // The notice hears the release wherever it lands, also when a button above the page stops
    // it: a seed never stays stuck to a finger that has lifted.
    _release = _platform.input().on_pointer_up([this](const PointerEvent& e) { drop(e.stage_point()); });
}

bool DorrikClock::overlaps(const Clip& seed, const Mound& m) const {
    // Touching edges do not count.
    return !seed.bounds(this).intersected(m.mc().bounds(this)).empty();
}

void DorrikClock::drag_check() {
    const auto& seed = _state.clickedSeed;
    if (!seed) return;
    if (auto at = global_to_local(_platform.input().pointer_position())) seed->set_position(at->x, at->y);
    // Planted mounds are left out, because these two frames would overwrite the picture of their
    // plant.
    for (auto& m : _state.moundArray)
        if (m->growth() == 0) m->mc().goto_and_stop(overlaps(*seed, *m) ? Mound::TARGET : Mound::PLAIN);
}

void DorrikClock::drop(Point release) {
    _release.disconnect();
    // The held seed is cleared first, so every way out of this method ends the drag; the local
    // pointer keeps the clip alive when its parent lets go of it.
    auto seed = std::move(_state.clickedSeed);
    _state.clickedSeed.reset();
    if (!seed) return;
    // The seed lies where the finger lifted, also when that move and the release came in the
    // same tick.
    if (auto at = global_to_local(release)) seed->set_position(at->x, at->y);
    for (auto& m : _state.moundArray) {
        // The first empty mound in mound order wins, not the nearest. A seed lying over mounds 2
        // and 3 goes to 2, or to 3 if 2 is already planted.
        if (m->growth() != 0 || !overlaps(*seed, *m)) continue;
        // "seed7" gives 7; a name without a readable number gives 0 and is still planted.
        const int n = number_after(seed->name(), "seed").value_or(0);
        if (Container* parent = seed->parent()) parent->remove_child(seed.get());
        m->mc().goto_and_stop(Mound::PLANTED);
        m->set_seedId(n);
        m->set_growth(1);
        // Saved once seed and growth are both set, so the record never shows a half-planted mound.
        save_mounds();
        break;
    }
    // Nothing is dragged now: no empty mound stays lit as a drop target.
    for (auto& m : _state.moundArray)
        if (m->growth() == 0) m->mc().goto_and_stop(Mound::PLAIN);
}

// [SECTION] watering

void DorrikClock::press_mound(const Clip& mc) {
    auto id = number_after(mc.name(), "mound");
    Mound* m = id ? mound(*id) : nullptr;
    // An empty mound stays at 0, since only a dropped seed may start a plant. The list is saved
    // either way.
    if (m && m->growth() > 0) m->set_growth(m->growth() + 1);
    save_mounds();
}

void DorrikClock::save_mounds() {
    if (!_state._globalVars) return;
    StoreValue::List list;
    // Empty mounds are listed too, so the list has one record for each mound the bundle has.
    // Without a store nothing is built.
    for (auto& m : _state.moundArray) {
        StoreValue::Record record;
        record.emplace("id", StoreValue(m->id()));
        record.emplace("growth", StoreValue(m->growth()));
        record.emplace("seedId", StoreValue(m->seedId()));
        list.emplace_back(std::move(record));
    }
    _state._globalVars->saveMounds(list);
}

// [SECTION] clean-up

void DorrikClock::cleanUp() {
    // The tick and the presses go before the mounds are cleaned up, so neither can change a mound
    // afterwards.
    _drag_check.disconnect();
    _release.disconnect();
    _presses.disconnect_all();
    for (auto& m : _state.moundArray) m->cleanUp();
    _state.clickedSeed.reset();
}

}  // namespace llyfr::book
