#pragma once
// The bytes of a WAV file of silence (16-bit mono), for tests that need a sound of a known
// length: narrations, title sounds.

#include <cstdint>
#include <string>

namespace llyfr::test {

inline std::string silent_wav(double ms, int rate = 8000) {
    const uint32_t frames = static_cast<uint32_t>(ms * rate / 1000.0 + 0.5);
    const uint32_t data = frames * 2;
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](uint16_t v) {
        for (int i = 0; i < 2; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    out += "RIFF";
    u32(36 + data);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(data);
    out.append(data, '\0');
    return out;
}

}  // namespace llyfr::test
