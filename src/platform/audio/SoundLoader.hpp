#pragma once
// Turns sound files into playable sounds. Short sounds are decoded whole; sounds longer than
// `stream_above` seconds are only opened and described, and decoded while they play, so a long
// piece of music costs neither the decoding time up front nor its PCM in memory.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/Sound.hpp"

namespace llyfr {

class Scheduler;

struct SoundLoad {
    SoundPtr sound;
    // Why there is no sound: one line for the log.
    std::string error;
    bool ok() const { return sound != nullptr; }
};

class SoundLoader {
public:
    static constexpr double STREAM_ABOVE_SECONDS = 10;

    // Reads the file at `path` on the calling thread. `name` names the sound in traces and
    // messages (the path when empty).
    static SoundLoad load_file(const std::string& path, const std::string& name = {},
                               double stream_above = STREAM_ABOVE_SECONDS);
    // The same for a file already in memory (a sound inside a bundle or a zipped book).
    static SoundLoad decode_bytes(const std::string& name, std::vector<uint8_t> bytes,
                                  double stream_above = STREAM_ABOVE_SECONDS);

    // Loads on a worker thread; `done` runs on the main thread in a later tick.
    static void load_file_async(Scheduler& scheduler, const std::string& path, const std::string& name,
                                std::function<void(SoundLoad)> done);
};

}  // namespace llyfr
