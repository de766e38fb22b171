#pragma once
// A story page with a serving toy: four bowls and four plates. A press on a bowl takes a
// portion, which follows the finger; let go over a plate that lacks that vegetable and the
// plate shows it and its name is spoken, anywhere else the portion goes back to its bowl. A
// bowl of t frames holds t - 1 portions: the frame on show is the bowl's state. Free play: no
// goal and no reset while the page lasts. Apart from the toy it is a basic page.
//
// Bundle (`scene`): the bowls `pea_bowl`, `carrot_bowl`, `lettice_bowl`, `brocolli_bowl`; the
// carried portions `peas_mouse`, `carrot_mouse`, `lettice_mouse`, `brocolli_mouse` (they never
// take the pointer); the plates `plate_1` ... `plate_4`, each holding `peas`, `carrot`,
// `lettice` and `brocolli` as served there.
//
// A bowl press stops there (it never starts a swipe) and cancels a swipe under way. A carry
// ends at the release wherever it happens: over a plate (the plate's listener stops it), on
// the stage, or, when something above stopped it, through the input's release notice (back to
// the bowl). A missing bowl or portion leaves that vegetable out, a missing plate that plate,
// a missing plate child that vegetable on that plate (a release there returns the portion).
// One log line each.

#include <array>
#include <memory>
#include <string>

#include "book/page/BasicPage.hpp"
#include "platform/core/Connection.hpp"

namespace llyfr {
class PointerEvent;
}

namespace llyfr::book {

class SoundControl;

struct PlateVegState {
    // The vegetable of the last press on a bowl, 1 to 4.
    int num_object = 1;
    std::shared_ptr<DisplayObject> mouse_object;
    std::shared_ptr<Clip> bowl_object;
    std::unique_ptr<SoundControl> sound_control;
};

class PlateVeg : public BasicPage, private PlateVegState {
public:
    using State = PlateVegState;

    static constexpr const char* TYPE = "PlateVeg";
    struct Vegetable {
        const char* bowl;
        const char* portion;
        const char* on_plate;
        const char* sound;
    };
    // In the order of their numbers 1 ... 4. The sounds name what is drawn: the bowl called
    // lettice holds spinach, the one called brocolli cauliflower.
    static constexpr Vegetable VEGETABLES[4] = {
        {"pea_bowl", "peas_mouse", "peas", "peas_sfx"},
        {"carrot_bowl", "carrot_mouse", "carrot", "carrots_sfx"},
        {"lettice_bowl", "lettice_mouse", "lettice", "spinach_sfx"},
        {"brocolli_bowl", "brocolli_mouse", "brocolli", "cauliflower_sfx"},
    };
    static constexpr const char* PLATES[4] = {"plate_1", "plate_2", "plate_3", "plate_4"};

    explicit PlateVeg(Platform& platform, PageMode mode = PageMode::App);
    ~PlateVeg() override;
    const char* kind() const override { return "PlateVeg"; }

    void init(const PageContext& context) override;
    void cleanUp() override;

    // Takes the twelve objects from the scene.
    void create_pools();
    // Full bowls, empty plates, portions that ignore the pointer.
    void setup_scene();

    const State& state() const { return *this; }
    bool carrying() const { return static_cast<bool>(mouse_object); }
    Clip* bowl(int number) const { return _bowls[number - 1].get(); }
    DisplayObject* portion(int number) const { return _portions[number - 1].get(); }
    // The vegetable `number` as served on plate `plate` (1 to 4); null when missing.
    DisplayObject* served(int plate, int number) const;

private:
    void enable_buttons();
    void disable_buttons();
    void mouseObjectDown(int number, PointerEvent& e);
    void update_mouse();
    void plateUp(int plate, Event& e);
    void mouseObjectUp();
    void return_to_bowl();
    void hide_objects();
    void end_carry();

    std::array<std::shared_ptr<Clip>, 4> _bowls;
    std::array<std::shared_ptr<DisplayObject>, 4> _portions;
    std::array<std::shared_ptr<Container>, 4> _plates;
    std::array<std::array<std::shared_ptr<DisplayObject>, 4>, 4> _served;
    ConnectionSet _bowl_presses;
    ConnectionSet _carry;
};

}  // namespace llyfr::book
