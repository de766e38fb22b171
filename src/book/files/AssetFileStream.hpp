#pragma once
// Loads one page asset bundle of the installed book and hands out its root clip. The file is
// read at once; decoding runs in the background, so "load_complete" always arrives on a later
// tick. The bundle stays alive (its clips may play) until cleanUp, which unloads it: its clips
// stop and its sounds stop. A bundle that cannot be read or decoded raises "load_failed" (a
// LoadFailedEvent, logged) on a later tick instead. One reader serves one load.

#include <memory>
#include <string>

#include "book/files/BundleStream.hpp"
#include "platform/display/Clip.hpp"

namespace llyfr::book {

class AssetFileStream : public BundleStream {
public:
    explicit AssetFileStream(Platform& platform) : BundleStream(platform, "AssetFileStream") {}

    // The bundle's root clip; null before completion and after cleanUp.
    std::shared_ptr<Clip> getData() const { return response; }
    void cleanUp();

private:
    void on_loaded() override;
    std::shared_ptr<Clip> response;
};

}  // namespace llyfr::book
