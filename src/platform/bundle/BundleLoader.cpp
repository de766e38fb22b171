/*
 * Carries a bundle from its source to a live root clip. The load functions wrap opening and
 * decoding in a job for start(), which runs it in the background and passes its result to finish()
 * on completion. finish() publishes exports and sounds, connects the sound sink to the audio
 * engine, creates the root clip and only then sends the event. unload() undoes this: it drops a
 * pending completion, releases the sounds and unloads the bundle. Sounds are added and released
 * under the address of the decoded bundle, which ties the two steps together.
 */
#include "platform/bundle/BundleLoader.hpp"

#include <map>
#include <set>
#include <vector>

#include "platform/Platform.hpp"
#include "platform/audio/AudioEngine.hpp"
#include "platform/audio/SoundLibrary.hpp"
#include "platform/bundle/BundleDecoder.hpp"
#include "platform/bundle/BundleSoundSink.hpp"
#include "platform/bundle/LoadedBundle.hpp"
#include "platform/bundle/SymbolFactory.hpp"
#include "platform/bundle/SymbolSpace.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/files/ZipSource.hpp"
#include "platform/log/Log.hpp"

namespace llyfr {

namespace {

// The frame sounds that clips of these symbols, and of every symbol they place, may start.
std::set<std::string> frame_sounds_of(const Manifest& m, std::vector<int> symbols) {
    std::set<std::string> out;
    // Marks visited symbols, so that a symbol placed many times is expanded once and a cycle would
    // still end. If A places B twice, B is pushed twice and the second pop is skipped.
    std::vector<bool> seen(m.symbols.size(), false);
    while (!symbols.empty()) {
        // A negative index turns into a huge unsigned value here and is dropped by the range test
        // below.
        auto index = static_cast<size_t>(symbols.back());
        symbols.pop_back();
        if (index >= seen.size() || seen[index]) continue;
        seen[index] = true;
        const SymbolDef& def = m.symbols[index];
        for (const FrameSound& s : def.frame_sounds) out.insert(s.symbol);
        for (const LayerDef& layer : def.layers)
            for (const KeyDef& key : layer.keys)
                if (key.child == KeyDef::Symbol)
                    if (auto it = m.symbol_index.find(key.symbol); it != m.symbol_index.end())
                        symbols.push_back(it->second);
    }
    return out;
}

}  // namespace

BundleLoader::BundleLoader(Platform& platform) : _platform(platform) {}

// Unloading also disconnects a pending completion, which holds a bare `this` and must not run
// after destruction.
BundleLoader::~BundleLoader() { unload(); }

// Copies the switches into the job when the load is called, so the worker never reads the loader's
// members and later setter calls do not affect a load under way.
DecodeOptions BundleLoader::decode_options() const {
    DecodeOptions options;
    options.sounds = _decode_sounds;
    options.vectors_when_drawn = _vectors_when_drawn;
    return options;
}

void BundleLoader::load_bytes(std::shared_ptr<const Bytes> zip, std::string name) {
    start(
        [zip = std::move(zip), name, options = decode_options()]() -> Result<std::shared_ptr<DecodedBundle>> {
            // The zip is opened inside the job, so a damaged archive is reported through the
            // "failed" event, not to the caller of load_bytes.
            auto source = ZipSource::open_bytes(zip, name);
            if (!source) return Result<std::shared_ptr<DecodedBundle>>::failure(source.error());
            return decode_bundle(**source, name, options);
        },
        name);
}

void BundleLoader::load_source(FileSourcePtr source, std::string name) {
    start([source = std::move(source), name,
           options = decode_options()] { return decode_bundle(*source, name, options); },
          name);
}

void BundleLoader::start(std::function<Result<std::shared_ptr<DecodedBundle>>()> work, std::string name) {
    // Starting a load first gives up the previous bundle or pending load, so at most one
    // completion is connected.
    unload();
    _loading = true;
    // The slot that carries the outcome from the worker to the completion. Both lambdas share
    // ownership, so it outlives a loader destroyed in between; the worker lambda does not capture
    // `this`.
    auto result = std::make_shared<std::optional<Result<std::shared_ptr<DecodedBundle>>>>();
    _job = _platform.scheduler().run_in_background(
        [work = std::move(work), result] {
            try {
                result->emplace(work());
            } catch (const std::exception& ex) {
                // Out of memory on a hostile file, most likely: a failed load, not a dead app.
                result->emplace(Result<std::shared_ptr<DecodedBundle>>::failure(
                    std::string("decoding failed: ") + ex.what()));
            }
        },
        [this, result, name = std::move(name)] {
            // The slot is still empty if the work never stored an outcome; that is reported as a
            // failed load.
            finish(result->has_value()
                       ? std::move(**result)
                       : Result<std::shared_ptr<DecodedBundle>>::failure("decoding did not run"),
                   name);
        });
}

void BundleLoader::finish(Result<std::shared_ptr<DecodedBundle>> result, const std::string& name) {
    // Cleared before any event goes out, so listeners already see loading() as false.
    _loading = false;
    if (!result) {
        log_line("bundle " + name + " cannot be loaded: " + result.error());
        BundleLoadEvent ev(FAILED, name, result.error());
        dispatch_event(ev);
        return;
    }
    auto decoded = std::move(*result);
    for (auto& n : decoded->notes) log_line(n);
    SymbolSpace& space = _platform.symbols();
    // Indices of the symbols whose definitions the symbol space accepted. Refused exports are left
    // out, and their frame sounds count only if an accepted symbol places them.
    std::vector<int> kept;
    for (auto& [export_name, symbol] : decoded->manifest.exports) {
        int index = decoded->manifest.symbol_index.at(symbol);
        if (space.define(export_name, decoded->symbols[static_cast<size_t>(index)]))
            kept.push_back(index);
        else
            log_verbose("bundle " + name + ": symbol \"" + export_name +
                        "\" is defined already; the first definition stays");
    }
    SoundLibrary& library = _platform.sounds();
    // Holds all the bundle's sounds by name, including those the library refuses below, so the
    // sink still gets this bundle's version of a name that is taken.
    std::map<std::string, SoundPtr> own;
    for (auto& [sound_name, sound] : decoded->sounds) {
        own.emplace(sound_name, sound);
        if (!library.add(sound_name, sound, decoded.get()))
            log_verbose("bundle " + name + ": sound \"" + sound_name +
                        "\" is defined already; the first definition stays");
    }
    AudioEngine& audio = _platform.audio();
    // The sink gets the bundle's own sounds, a lookup in the shared library, and ways to play and
    // stop. The lambdas refer to the library and the engine by reference, so both must outlive
    // their use by the sink.
    decoded->sound_sink->set_player(
        name, std::move(own), [&library](const std::string& symbol) { return library.find(symbol); },
        [&audio](const SoundPtr& sound) {
            PlayOptions options;
            options.channel = "artwork";
            return audio.play(sound, options).id();
        },
        [&audio](uint64_t channel) { audio.stop(channel); });
    // Tells the sink which frame sounds the accepted definitions can reach, directly or through
    // symbols they place; unload() reads this set back.
    decoded->sound_sink->keep_for_definitions(frame_sounds_of(decoded->manifest, std::move(kept)));
    // Must come before the next line, which moves `decoded` away. The root entry exists because
    // decode_bundle fails without one.
    auto root = decoded->root()->create_clip();
    _bundle = std::make_shared<LoadedBundle>(std::move(decoded), std::move(root));
    // _bundle is set by now, so a listener can call bundle() while handling the event.
    BundleLoadEvent ev(COMPLETE, name);
    dispatch_event(ev);
}

void BundleLoader::unload() {
    // A job already running is not waited for; its result is simply no longer delivered.
    _job.disconnect();
    _loading = false;
    if (_bundle) {
        // `d` refers into the bundle, so it must not be used once _bundle is moved into the
        // background job below.
        const DecodedBundle& d = _bundle->decoded();
        // The address is the same owner mark finish() gave to library.add(), and the names passed
        // along are those the accepted definitions can still start.
        _platform.sounds().release(&d, d.sound_sink->kept_for_definitions());
        _bundle->unload();
        // Freeing parsed SVGs and pictures takes a while; let a worker do it rather than the
        // page turn that unloads.
        _platform.scheduler().run_in_background([bundle = std::move(_bundle)]() mutable { bundle.reset(); },
                                                {});
    }
}

// The read happens here, in the caller, and only opening the zip and decoding are left to the
// worker. A failure returns before start() is reached, so a bundle loaded earlier stays in place.
Result<Done> BundleLoader::load_from_book(const std::string& path) {
    BookFiles& book = _platform.book_files();
    if (book.is_folder(path)) {
        auto folder = book.folder(path);
        if (!folder) return Result<Done>::failure(folder.error());
        load_source(*folder, path);
        return Done{};
    }
    auto bytes = book.read(path);
    if (!bytes) return Result<Done>::failure(bytes.error());
    load_bytes(std::make_shared<const Bytes>(std::move(*bytes)), path);
    return Done{};
}

}  // namespace llyfr
