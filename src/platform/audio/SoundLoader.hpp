#pragma once
// Turns sound files into playable sounds. Short sounds are decoded whole; sounds longer than
// `stream_above` seconds are only opened and described, and decoded while they play, so music,
// a narration or a spoken prompt costs neither the decoding time up front nor its PCM in
// memory (the library's two dozen prompts, most never played on a page, were 2 MiB of PCM).
// Effects, under two seconds, stay decoded: they start at once and often overlap.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/Sound.hpp"
#include "platform/core/Connection.hpp"
#include "platform/files/FileSource.hpp"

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
    static constexpr double STREAM_ABOVE_SECONDS = 2;

    // Reads the file at `path` on the calling thread. `name` names the sound in traces and
    // messages (the path when empty).
    static SoundLoad load_file(const std::string& path, const std::string& name = {},
                               double stream_above = STREAM_ABOVE_SECONDS);
    // The same for a file already in memory (a sound inside a bundle or a zipped book).
    static SoundLoad decode_bytes(const std::string& name, std::vector<uint8_t> bytes,
                                  double stream_above = STREAM_ABOVE_SECONDS);

    // Loads on a worker thread; `done` runs on the main thread in a later tick, unless the
    // result is disconnected first.
    static Connection load_file_async(Scheduler& scheduler, const std::string& path, const std::string& name,
                                      std::function<void(SoundLoad)> done);
    // Loads `path` of a file tree (the book: a folder, streamed from disk when long, or a zip,
    // read into memory) on a worker thread. A path that would leave the tree is refused. The
    // sound is named by `path`. The result is the handle of `done`, as above.
    static Connection load_async(Scheduler& scheduler, FileSourcePtr source, const std::string& path,
                                 std::function<void(SoundLoad)> done);
};

}  // namespace llyfr
