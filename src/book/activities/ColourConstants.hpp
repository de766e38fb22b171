#pragma once
// The drawing page's eighteen pencil colours (24-bit RGB), one per palette button, and the
// three palettes of six they form.

#include <array>
#include <cstdint>

namespace llyfr::book {

struct ColourConstants {
    static constexpr uint32_t PALLETTE_BTN_1 = 0xFF8100;
    static constexpr uint32_t PALLETTE_BTN_2 = 0xFFBF17;
    static constexpr uint32_t PALLETTE_BTN_3 = 0xFD0000;
    static constexpr uint32_t PALLETTE_BTN_4 = 0xFF79BF;
    static constexpr uint32_t PALLETTE_BTN_5 = 0x7800C7;
    static constexpr uint32_t PALLETTE_BTN_6 = 0x00C4FF;
    static constexpr uint32_t PALLETTE_BTN_7 = 0x77D800;
    static constexpr uint32_t PALLETTE_BTN_8 = 0xCCCCCC;
    static constexpr uint32_t PALLETTE_BTN_9 = 0x474747;
    static constexpr uint32_t PALLETTE_BTN_10 = 0x99FFFF;
    static constexpr uint32_t PALLETTE_BTN_11 = 0x333399;
    static constexpr uint32_t PALLETTE_BTN_12 = 0x006600;
    static constexpr uint32_t PALLETTE_BTN_13 = 0xFFFF00;
    static constexpr uint32_t PALLETTE_BTN_14 = 0x000000;
    static constexpr uint32_t PALLETTE_BTN_15 = 0x6B4620;
    static constexpr uint32_t PALLETTE_BTN_16 = 0x0072D7;
    static constexpr uint32_t PALLETTE_BTN_17 = 0x999900;
    static constexpr uint32_t PALLETTE_BTN_18 = 0xFFFFFF;

    static constexpr int BUTTONS = 18;
    static constexpr int PER_PALETTE = 6;
    static constexpr int PALETTES = BUTTONS / PER_PALETTE;

    // Button n's colour is COLOURS[n - 1]; palette p (from 0) holds buttons 6p + 1 … 6p + 6.
    static constexpr std::array<uint32_t, BUTTONS> COLOURS = {
        PALLETTE_BTN_1,  PALLETTE_BTN_2,  PALLETTE_BTN_3,  PALLETTE_BTN_4,  PALLETTE_BTN_5,  PALLETTE_BTN_6,
        PALLETTE_BTN_7,  PALLETTE_BTN_8,  PALLETTE_BTN_9,  PALLETTE_BTN_10, PALLETTE_BTN_11, PALLETTE_BTN_12,
        PALLETTE_BTN_13, PALLETTE_BTN_14, PALLETTE_BTN_15, PALLETTE_BTN_16, PALLETTE_BTN_17, PALLETTE_BTN_18,
    };
};

}  // namespace llyfr::book
