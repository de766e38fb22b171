#pragma once
// Loads one page asset bundle of the installed book and hands out its root clip. The file is
// read at once; decoding runs in the background, so "load_complete" always arrives on a later
// tick. The bundle stays alive (its clips may play) until cleanUp, which unloads it: its clips
// stop and its sounds stop. A bundle that cannot be read or decoded raises "load_failed" (a
// LoadFailedEvent, logged) on a later tick instead. One reader serves one load.

#include <memory>
#include <string>

#include "book/shell/IAssetFileStream.hpp"
#include "book/shell/LoadFailedEvent.hpp"
#include "platform/core/Connection.hpp"
#include "platform/core/Event.hpp"
#include "platform/display/Clip.hpp"

namespace llyfr {
class Platform;
class BundleLoader;
}  // namespace llyfr

namespace llyfr::book {

class AssetFileStream : public EventDispatcher, public IAssetFileStream {
public:
    static constexpr const char* LOAD_COMPLETE = "load_complete";
    static constexpr const char* LOAD_FAILED = LoadFailedEvent::LOAD_FAILED;

    explicit AssetFileStream(Platform& platform);
    ~AssetFileStream() override;

    // `path`: the page path and ".llb", relative to the book folder. A folder of that name (a
    // bundle being authored) is read as it is.
    void loadAsset(const std::string& path) override;
    // The bundle's root clip; null before completion and after cleanUp.
    std::shared_ptr<Clip> getData() const { return response; }
    void cleanUp();

private:
    Platform& _platform;
    std::unique_ptr<BundleLoader> asset_loader;
    std::shared_ptr<Clip> response;
    ConnectionSet _listening;
    std::shared_ptr<bool> _pending;  // a failure report on its way; dropped by cleanUp
};

}  // namespace llyfr::book
