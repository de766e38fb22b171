#pragma once
// What the two asset readers share: log the load, read the bundle of the book (a zip file, or a
// folder while it is being authored), decode it in the background and report "load_complete"
// or "load_failed" on a later tick. Each reader says what it keeps of the decoded bundle.

#include <memory>
#include <string>

#include "book/files/IAssetFileStream.hpp"
#include "book/files/LoadFailedEvent.hpp"
#include "platform/core/Connection.hpp"
#include "platform/core/Event.hpp"

namespace llyfr {
class Platform;
class BundleLoader;
}  // namespace llyfr

namespace llyfr::book {

class BundleStream : public EventDispatcher, public IAssetFileStream {
public:
    static constexpr const char* LOAD_COMPLETE = "load_complete";
    static constexpr const char* LOAD_FAILED = LoadFailedEvent::LOAD_FAILED;

    ~BundleStream() override;

    // `path`: the page path and ".llb", relative to the book folder. A folder of that name (a
    // bundle being authored) is read as it is.
    void loadAsset(const std::string& path) override;

protected:
    // `who` names the reader in log lines.
    BundleStream(Platform& platform, const char* who);
    // The bundle has decoded: keep what the reader hands out. Runs inside the loader's event,
    // just before "load_complete".
    virtual void on_loaded() = 0;
    // Whether the reader plays the bundle's sounds (a reader that only looks at it does not).
    virtual bool wants_sounds() const { return true; }
    // Forgets a load in progress or done: its bundle, if still held, is unloaded (its clips and
    // sounds stop), and no report of it arrives later.
    void stop_loading();

    Platform& _platform;
    std::unique_ptr<BundleLoader> asset_loader;

private:
    void report_failure(const std::string& path, const std::string& reason);
    const char* _who;
    ConnectionSet _listening;  // the loader's events, or a failure report on its way
};

}  // namespace llyfr::book
