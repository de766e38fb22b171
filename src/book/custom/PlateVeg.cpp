/*
 * Runs a serving toy in which bowl frames and plate children hold the whole state. create_pools
 * fetches the objects, setup_scene resets them and enable_buttons listens for presses on the
 * bowls. A press starts a carry, which lives in mouse_object, bowl_object and the _carry
 * connections. It ends either in plateUp, which may serve the portion, or in mouseObjectUp, which
 * puts it back, and both finish in end_carry.
 */
#include "book/custom/PlateVeg.hpp"

#include "book/sound/SoundControl.hpp"
#include "platform/Platform.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/log/Log.hpp"

namespace llyfr::book {

namespace {

// Walks the whole subtree, so no nested child of a carried portion can catch the release meant for
// the plate under it.
void ignore_pointer(DisplayObject& o) {
    o.set_mouse_enabled(false);
    if (auto* c = o.as_container()) {
        c->set_mouse_children(false);
        for (auto& child : c->children()) ignore_pointer(*child);
    }
}

}  // namespace

PlateVeg::PlateVeg(Platform& platform, PageMode mode) : BasicPage(platform, mode) {
    sound_control = std::make_unique<SoundControl>(platform);
}

PlateVeg::~PlateVeg() = default;

void PlateVeg::init(const PageContext& context) {
    BasicPage::init(context);
    create_pools();
    setup_scene();
    enable_buttons();
}

// [SECTION] start

void PlateVeg::create_pools() {
    const std::string where =
        "PlateVeg: [create_pools] " + (_page_xml ? _page_xml->source_name() : std::string());
    auto* scene = _asset_swf ? _asset_swf->find_as<Container>("scene") : nullptr;
    if (!scene) {
        log_line(where + ": the bundle has no scene; the page has no bowls or plates");
        return;
    }
    auto take = [&](const char* name) { return scene->shared_child(scene->child_by_name(name)); };
    for (int v = 0; v < 4; ++v) {
        const Vegetable& veg = VEGETABLES[v];
        auto bowl = std::dynamic_pointer_cast<Clip>(take(veg.bowl));
        auto portion = take(veg.portion);
        if (!bowl || !portion) {
            // When both are missing, only the bowl is named. The slot then stays empty in both
            // arrays, so a bowl that exists always has its portion.
            log_line(where + ": the scene has no " + (bowl ? veg.portion : veg.bowl) + " clip; no " +
                     veg.on_plate + " to serve");
            continue;
        }
        _bowls[v] = std::move(bowl);
        _portions[v] = std::move(portion);
    }
    for (int p = 0; p < 4; ++p) {
        auto plate = std::dynamic_pointer_cast<Container>(take(PLATES[p]));
        if (!plate) {
            log_line(where + ": the scene has no " + PLATES[p] + "; that plate takes nothing");
            continue;
        }
        _plates[p] = plate;
        for (int v = 0; v < 4; ++v) {
            _served[p][v] = plate->shared_child(plate->child_by_name(VEGETABLES[v].on_plate));
            if (!_served[p][v])
                log_line(where + ": " + PLATES[p] + " has no " + VEGETABLES[v].on_plate + "; it takes none");
        }
    }
}

void PlateVeg::setup_scene() {
    for (auto& bowl : _bowls)
        if (bowl) bowl->goto_and_stop(1);
    for (auto& plate : _served)
        for (auto& veg : plate)
            if (veg) veg->set_visible(false);
    // Until the first press the portions stay where the artwork has them (out of sight).
    for (auto& portion : _portions)
        if (portion) ignore_pointer(*portion);
}

DisplayObject* PlateVeg::served(int plate, int number) const { return _served[plate - 1][number - 1].get(); }

// [SECTION] carrying

void PlateVeg::enable_buttons() {
    for (int v = 0; v < 4; ++v) {
        if (!_bowls[v]) continue;
        _bowl_presses += _bowls[v]->add_event_listener(
            pointer::DOWN, [this, v](Event& e) { mouseObjectDown(v + 1, static_cast<PointerEvent&>(e)); });
    }
}

void PlateVeg::disable_buttons() { _bowl_presses.disconnect_all(); }

void PlateVeg::mouseObjectDown(int number, PointerEvent& e) {
    e.stop_propagation();
    BasicPage::state().swipe_control->cancel_swipe();
    // A carry whose release never came (it cannot, with one finger) goes back first.
    if (mouse_object) mouseObjectUp();
    hide_objects();
    // Set before the test for an empty bowl, so it records the last press even when nothing is
    // picked up.
    num_object = number;
    Clip* bowl = _bowls[number - 1].get();
    // The last frame means empty. A bowl of 4 frames gives portions on frames 1, 2 and 3, and a
    // press on frame 4 carries nothing.
    if (bowl->current_frame() >= bowl->total_frames()) return;  // empty: nothing is carried
    mouse_object = _portions[number - 1];
    bowl_object = _bowls[number - 1];
    bowl->goto_and_stop(bowl->current_frame() + 1);
    mouse_object->set_visible(true);
    // Places the portion under the finger at once, without waiting for the first tick.
    update_mouse();
    _carry += _platform.scheduler().on_tick([this] { update_mouse(); });
    for (int p = 0; p < 4; ++p) {
        if (!_plates[p]) continue;
        _carry += _plates[p]->add_event_listener(pointer::UP, [this, p](Event& up) { plateUp(p + 1, up); });
    }
    _carry += _platform.stage().add_event_listener(pointer::UP, [this](Event&) { mouseObjectUp(); });
    // Heard after the tree: a release that something stopped on its way still ends the carry.
    _carry += _platform.input().on_pointer_up([this](const PointerEvent&) {
        if (mouse_object) mouseObjectUp();
    });
}

void PlateVeg::update_mouse() {
    if (!mouse_object) return;
    const Point at = _platform.input().pointer_position();
    Container* parent = mouse_object->parent();
    const auto local = parent ? parent->global_to_local(at) : std::optional<Point>(at);
    // When the point cannot be converted, the portion keeps its last position.
    if (local) mouse_object->set_position(local->x, local->y);
}

void PlateVeg::plateUp(int plate, Event& e) {
    // Keeps the release from reaching the stage listener, which would treat it as a drop outside
    // the plates.
    e.stop_propagation();
    if (!mouse_object) return;
    hide_objects();
    const Vegetable& veg = VEGETABLES[num_object - 1];
    DisplayObject* on_plate = _served[plate - 1][num_object - 1].get();
    // Read before the child is shown. A plate that already has this vegetable, or lacks the child
    // for it, sends the portion back.
    const bool served = on_plate && !on_plate->visible();
    if (served) {
        sound_control->play_talking_by_name(veg.sound);
        on_plate->set_visible(true);
    } else {
        return_to_bowl();
    }
    _platform.trace().emit("plate_serve",
                           {{"plate", PLATES[plate - 1]}, {"vegetable", veg.on_plate}, {"served", served}});
    end_carry();
}

void PlateVeg::mouseObjectUp() {
    if (!mouse_object) return;
    hide_objects();
    return_to_bowl();
    end_carry();
}

void PlateVeg::return_to_bowl() {
    // Undoes the one frame step made by the press, and never goes below frame 1, the full bowl.
    if (bowl_object && bowl_object->current_frame() > 1)
        bowl_object->goto_and_stop(bowl_object->current_frame() - 1);
}

void PlateVeg::hide_objects() {
    for (auto& portion : _portions) {
        if (!portion) continue;
        portion->set_visible(false);
        portion->set_position(0, 0);
    }
}

void PlateVeg::end_carry() {
    // Must run on every way out of a carry, or the next press would add a second set of release
    // listeners. The null checks on mouse_object make a later release handler do nothing.
    _carry.disconnect_all();
    mouse_object.reset();
    bowl_object.reset();
}

// [SECTION] clean-up

void PlateVeg::cleanUp() {
    BasicPage::cleanUp();
    // A carry cut short here is dropped without putting its portion back in the bowl.
    disable_buttons();
    // Names still being spoken play to their end.
    end_carry();
}

}  // namespace llyfr::book
