#pragma once
// The seed clock game, the reward for finding every bone: ten mounds of earth round a bed and
// ten seeds. The child drags a seed onto an empty mound to plant it; each press on a planted
// mound waters it and the plant grows one stop, up to a limit. A page of its own (no arrows,
// no text, no binder): its description only names the type.
//
// After every change the mounds are saved as a list of {id, growth, seedId} records, in mound
// order; the list is never read back, so each visit starts with empty mounds and every seed.
//
// Registrations: one per-tick check for the held seed and two per mound (the plant's stops,
// the end of a watering), a press listener per mound and per seed, and the pointer-up notice
// while a seed is held. cleanUp drops them all and forgets the held seed.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/custom/Mound.hpp"
#include "book/navigation/IPageHolder.hpp"
#include "platform/core/Connection.hpp"

namespace llyfr {
class Platform;
}

namespace llyfr::book {

class GlobalVars;

struct DorrikClockState {
    // The mounds the bundle has, numbers 1 to 10 in order.
    std::vector<std::unique_ptr<Mound>> moundArray;
    // The seeds the bundle has; a planted one stays here, off the display.
    std::vector<std::shared_ptr<Clip>> seedArray;
    // The seed being dragged, or none.
    std::shared_ptr<Clip> clickedSeed;
    GlobalVars* _globalVars = nullptr;
};

class DorrikClock : public IPageHolder {
public:
    static constexpr const char* TYPE = "DorrikClock";
    static constexpr int MOUNDS = 10;
    static constexpr int SEEDS = 10;

    // The number written after `prefix` in `name` ("mound10" after "mound": 10), read whole;
    // none when the name does not start so or no digits follow.
    static std::optional<int> number_after(std::string_view name, std::string_view prefix);

    explicit DorrikClock(Platform& platform);
    ~DorrikClock() override;
    const char* kind() const override { return "DorrikClock"; }

    void init(const PageContext& context) override;
    void cleanUp() override;

    const DorrikClockState& state() const { return _state; }
    // The mound whose number is `id`; null when the bundle lacks it.
    Mound* mound(int id) const;

private:
    void press_seed(const std::shared_ptr<Clip>& seed);
    void drag_check();
    void drop(Point release);
    void press_mound(const Clip& mc);
    bool overlaps(const Clip& seed, const Mound& m) const;
    void save_mounds();

    Platform& _platform;
    DorrikClockState _state;
    std::shared_ptr<Clip> _asset_swf;
    ConnectionSet _presses;
    ScopedConnection _drag_check;
    ScopedConnection _release;
};

}  // namespace llyfr::book
