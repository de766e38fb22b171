#pragma once
// Loads one bundle in the background: the files are decoded on a worker thread and the
// outcome arrives on the main thread in a later tick, as the event "complete" (then `bundle()`
// holds the loaded bundle) or "failed" (a BundleLoadEvent with the reason, also logged). On
// completion the bundle's exports and sounds join the application's symbol and sound spaces,
// where a name already defined keeps its first definition. One loader serves one load.

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Connection.hpp"
#include "platform/core/Event.hpp"
#include "platform/core/Result.hpp"
#include "platform/files/FileSource.hpp"

namespace llyfr {

class Platform;
class LoadedBundle;
struct DecodedBundle;
struct DecodeOptions;

class BundleLoadEvent : public Event {
public:
    BundleLoadEvent(std::string type, std::string name, std::string reason = {})
        : Event(std::move(type)), name(std::move(name)), reason(std::move(reason)) {}
    std::string name;
    std::string reason;
};

class BundleLoader : public EventDispatcher {
public:
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* FAILED = "failed";

    explicit BundleLoader(Platform& platform);
    // Unloads what it loaded.
    ~BundleLoader() override;
    BundleLoader(const BundleLoader&) = delete;
    BundleLoader& operator=(const BundleLoader&) = delete;

    // A packed bundle (zip bytes). `name` names it in messages.
    void load_bytes(std::shared_ptr<const Bytes> zip, std::string name);
    // A bundle folder, or any source holding bundle.json and its files.
    void load_source(FileSourcePtr source, std::string name);

    // Reads the bundle at `path` of the installed book (a zip file, or a folder while it is
    // being authored) and starts decoding it; fails with the reason when the bundle cannot be
    // read (no event follows then).
    Result<Done> load_from_book(const std::string& path);
    // For bundles only to be looked at (a preview): their sounds are not decoded. Set before
    // a load starts.
    void set_decode_sounds(bool on) { _decode_sounds = on; }
    // For a bundle most of whose pictures a run never shows (the artwork library): its SVGs
    // are checked and measured at load, but parsed for drawing only when first drawn or hit,
    // on the main thread (DecodeOptions). Set before a load starts.
    void set_vectors_when_drawn(bool on) { _vectors_when_drawn = on; }
    bool loading() const { return _loading; }
    // Null until "complete", and after unload.
    const std::shared_ptr<LoadedBundle>& bundle() const { return _bundle; }
    // Stops the bundle's clips and sounds and frees them; a load still under way is dropped.
    void unload();

private:
    DecodeOptions decode_options() const;
    void start(std::function<Result<std::shared_ptr<DecodedBundle>>()> work, std::string name);
    void finish(Result<std::shared_ptr<DecodedBundle>> result, const std::string& name);

    Platform& _platform;
    bool _decode_sounds = true;
    bool _vectors_when_drawn = false;
    std::shared_ptr<LoadedBundle> _bundle;
    ScopedConnection _job;  // the completion of the load under way; dropped by unload
    bool _loading = false;
};

}  // namespace llyfr
