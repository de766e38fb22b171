#pragma once
// A colour swatch of the drawing page. The page reads palette_colour of the swatch it hears
// released and shows the selection itself; the swatch's own press feedback and
// PaletteButtonClicked are there for pages that switch them on with enableBtn.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Connection.hpp"
#include "platform/display/Clip.hpp"

namespace llyfr::book {

class PaletteButton : public Clip {
public:
    PaletteButton();
    explicit PaletteButton(std::shared_ptr<const Timeline> timeline);
    ~PaletteButton() override;
    const char* kind() const override { return "PaletteButton"; }

    // 24-bit RGB (0xRRGGBB); higher bits are dropped.
    uint32_t palette_colour() const { return _palette_colour; }
    void set_palette_colour(uint32_t rgb) { _palette_colour = rgb & 0xFFFFFFu; }

    void enableBtn();
    void disableBtn();
    void cleanUp() { disableBtn(); }
    bool enabled() const { return _listeners.live_count() > 0; }

private:
    void show(int frame);

    uint32_t _palette_colour = 0;
    std::string _action;
    ConnectionSet _listeners;
};

}  // namespace llyfr::book
