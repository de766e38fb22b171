#pragma once
// The photo library of the desktop: PNG files in one folder (`--pictures-dir`, by default
// ~/Pictures/llyfr/). Each picture gets the name `<prefix>-<n>.png` with the lowest n that is
// free, so headless runs name their pictures the same every time, and a picture never replaces
// a file that is there. The bytes go to a hidden temporary file in the folder first, flushed to
// disk, and only then take their name (a hard link made without replacing anything), so a
// crash leaves a whole picture or none, and a failure leaves no temporary behind.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Connection.hpp"
#include "platform/core/Result.hpp"
#include "platform/display/Image.hpp"

namespace llyfr {

class Scheduler;
class Trace;

class PhotoLibrary {
public:
    // `folder`: where pictures go; empty: there is no library. `prefix`: the start of every
    // name (the book's id). `trace` may be null.
    PhotoLibrary(Scheduler& scheduler, Trace* trace, std::string folder, std::string prefix);

    const std::string& folder() const { return _folder; }
    const std::string& prefix() const { return _prefix; }

    // True when a picture can go there: the folder is a writable directory, or it is missing
    // and the nearest folder above it that exists is a writable directory (the missing ones
    // are made at the first save). Asked again at every call.
    bool accepts_images() const;

    // The name of the saved file, or why it could not be saved.
    using SaveDone = std::function<void(const Result<std::string>&)>;
    // Encodes and writes `image` on a worker thread. `done` runs on the main thread in a later
    // tick's completion phase, after the trace has "photo_saved" (file) or "photo_failed"
    // (reason). Disconnecting the result drops `done` (and the trace line); a picture whose
    // writing has begun is still written.
    Connection save(std::shared_ptr<const Image> image, SaveDone done);

    // The writing itself, on the calling thread: `png` into `folder` as `<prefix>-<n>.png`.
    static Result<std::string> write_new_file(const std::string& folder, const std::string& prefix,
                                              const std::vector<uint8_t>& png);

private:
    Scheduler& _scheduler;
    Trace* _trace;
    std::string _folder;
    std::string _prefix;
};

}  // namespace llyfr
