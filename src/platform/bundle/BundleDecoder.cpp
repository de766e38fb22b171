/*
 * Builds a DecodedBundle from a file source in stages. The manifest comes first, and a problem
 * there ends the load; after it, a picture or sound that cannot be used only adds a note. Leaf
 * factories are then made from the decoded files, and symbols are assembled in the manifest's
 * order out of those leaves and the symbols already built. The symbols share one instance tracker,
 * and those with frame sounds share one sound sink.
 */
#include "platform/bundle/BundleDecoder.hpp"

#include <map>
#include <span>

#include "platform/audio/SoundLoader.hpp"
#include "platform/bundle/BundleInstances.hpp"
#include "platform/bundle/BundleSoundSink.hpp"
#include "platform/bundle/LeafFactory.hpp"
#include "platform/bundle/SymbolFactory.hpp"
#include "platform/files/ImageDecoder.hpp"
#include "platform/render/SvgDocument.hpp"

namespace llyfr {

namespace {
constexpr const char* MANIFEST = "bundle.json";
}

const SymbolFactory* DecodedBundle::root() const {
    // Null when the manifest's root is not in its symbol index; decode_bundle refuses such a
    // bundle, so the bundles it returns have the entry.
    auto it = manifest.symbol_index.find(manifest.root);
    return it == manifest.symbol_index.end() ? nullptr : symbols[static_cast<size_t>(it->second)].get();
}

// Pass an empty problem list: anything already in it makes this return after parsing, before the
// deeper check runs.
Manifest read_manifest(const FileSource& source, std::vector<ManifestProblem>& problems, bool check_files) {
    auto bytes = source.read(MANIFEST, ManifestLimits::MAX_MANIFEST_BYTES);
    if (!bytes) {
        problems.push_back({"", 0, bytes.error()});
        return {};
    }
    // A view into `bytes`, which must stay alive until check_manifest is done with the text.
    std::string_view json = as_text(*bytes);
    Manifest m = parse_manifest(json, problems);
    // A manifest that did not parse cleanly is returned as it stands; check_manifest sees only
    // ones without parse problems.
    if (!problems.empty()) return m;
    // Stays an empty function unless check_files is set. The lambda holds `source` by reference
    // and is used only within this call.
    std::function<bool(const std::string&)> exists;
    if (check_files) exists = [&source](const std::string& f) { return source.is_file(f); };
    check_manifest(m, json, exists, problems);
    return m;
}

Result<std::shared_ptr<DecodedBundle>> decode_bundle(const FileSource& source, const std::string& name,
                                                     DecodeOptions options) {
    using R = Result<std::shared_ptr<DecodedBundle>>;
    auto out = std::make_shared<DecodedBundle>();
    out->name = name;
    std::vector<ManifestProblem> problems;
    // File existence is not checked here, because a missing file should cost one leaf or sound and
    // a note, not the whole bundle.
    out->manifest = read_manifest(source, problems, false);
    if (!problems.empty()) {
        std::string msg = format_problem(name + "/" + MANIFEST, problems.front());
        // Only the first problem is spelled out: with three problems the message ends in " (and 2
        // more)".
        if (problems.size() > 1) msg += " (and " + std::to_string(problems.size() - 1) + " more)";
        return R::failure(msg);
    }
    Manifest& m = out->manifest;
    if (m.root.empty() || !m.symbol(m.root)) return R::failure(name + "/" + MANIFEST + ": no root symbol");

    // Files: each decoded once, whatever number of leaves show it.
    std::map<std::string, std::shared_ptr<Image>> images;
    std::map<std::string, std::shared_ptr<const SvgDocument>> svgs;
    auto note = [&](std::string line) { out->notes.push_back(std::move(line)); };
    for (auto& leaf : m.leaves) {
        if (leaf.kind == LeafDef::Image && !images.count(leaf.file)) {
            auto bytes = source.read(leaf.file);
            std::shared_ptr<Image> img;
            if (!bytes)
                note(name + ": " + bytes.error());
            else if (auto decoded = decode_image(bytes->data(), bytes->size(), name + "/" + leaf.file))
                img = std::make_shared<Image>(std::move(*decoded));
            else
                note(decoded.error());
            // Stored even when null, so that a broken file shown by several leaves is read and
            // noted once, not once per leaf.
            images[leaf.file] = img;
        } else if (leaf.kind == LeafDef::Svg && !svgs.count(leaf.file)) {
            auto bytes = source.read(leaf.file);
            std::shared_ptr<const SvgDocument> doc;
            auto vectors =
                options.vectors_when_drawn ? SvgDocument::Vectors::WhenDrawn : SvgDocument::Vectors::Now;
            if (!bytes)
                note(name + ": " + bytes.error());
            else if (!(doc = SvgDocument::parse(std::span<const uint8_t>(bytes->data(), bytes->size()),
                                                name + "/" + leaf.file, vectors)))
                note(name + "/" + leaf.file + " cannot be drawn");
            // Null entries are kept here too, to stop a second attempt; only documents that parsed
            // go into out->documents, once per file.
            svgs[leaf.file] = doc;
            if (doc) out->documents.push_back(doc);
        }
    }
    for (auto& [sound, file] : m.sounds) {
        if (!options.sounds) continue;
        auto bytes = source.read(file);
        if (!bytes) {
            note(name + ": " + bytes.error());
            continue;
        }
        // The bytes are moved into the decoder, so `bytes` must not be used after this.
        SoundLoad load = SoundLoader::decode_bytes(name + "/" + file, std::move(*bytes));
        if (load.ok())
            out->sounds.emplace_back(sound, std::move(load.sound));
        else
            note(name + "/" + file + ": " + load.error);
    }

    // Runs parallel to m.leaves: entry i is the factory of leaf i, which is what a key's leaf
    // index relies on below.
    std::vector<std::shared_ptr<const ChildFactory>> leaves;
    leaves.reserve(m.leaves.size());
    for (auto& leaf : m.leaves) {
        LeafAssets assets;
        // The file was entered in the map by the loop above, so this finds the shared picture, or
        // null if it could not be used.
        if (leaf.kind == LeafDef::Image) assets.image = images[leaf.file];
        if (leaf.kind == LeafDef::Svg) assets.svg = svgs[leaf.file];
        if (leaf.kind == LeafDef::Text) assets.where = name + " bundle.json " + leaf.pointer;
        leaves.push_back(make_leaf_factory(leaf, std::move(assets)));
    }

    out->instances = std::make_shared<BundleInstances>();
    out->sound_sink = std::make_shared<BundleSoundSink>();
    // Sized up front so that each symbol can be stored at its manifest index although m.order
    // visits them in another order.
    out->symbols.assign(m.symbols.size(), nullptr);
    // Children first: a symbol's keyframes hold the factories of the symbols they place.
    for (int s : m.order) {
        const SymbolDef& def = m.symbols[static_cast<size_t>(s)];
        auto tl = std::make_shared<Timeline>();
        tl->total_frames = def.frames;
        tl->labels = def.labels;
        tl->stops = def.stops;
        tl->sounds = def.frame_sounds;
        // Timelines without frame sounds get no sink.
        if (!def.frame_sounds.empty()) tl->sound_sink = out->sound_sink;
        // Filled for the whole symbol before any layer is built, so a layer may name a mask that
        // comes later in the list. Unnamed layers are left out, and of two layers with the same
        // name the first one counts.
        std::map<std::string, int> layer_index;
        for (size_t i = 0; i < def.layers.size(); ++i)
            if (!def.layers[i].name.empty()) layer_index.emplace(def.layers[i].name, static_cast<int>(i));
        for (auto& ld : def.layers) {
            TimelineLayer layer;
            layer.name = ld.name;
            layer.is_mask = ld.mask;
            if (!ld.masked_by.empty()) layer.masked_by = layer_index[ld.masked_by];
            for (auto& kd : ld.keys) {
                // The child stays null for a key that places nothing; a symbol child must already
                // be in out->symbols, which the children-first order provides.
                Keyframe k;
                k.frame = kd.frame;
                if (kd.child == KeyDef::Symbol)
                    k.child = out->symbols[static_cast<size_t>(m.symbol_index[kd.symbol])];
                else if (kd.child == KeyDef::Leaf && kd.leaf >= 0)
                    k.child = leaves[static_cast<size_t>(kd.leaf)];
                k.name = kd.name;
                k.state = kd.state;
                k.tween = kd.tween;
                k.ease = span_ease(kd.ease);
                // A key without a child gets instance 0, whatever the manifest definition holds.
                k.instance = kd.child == KeyDef::None ? 0 : kd.instance;
                layer.keys.push_back(std::move(k));
            }
            tl->layers.push_back(std::move(layer));
        }
        // Stored under the manifest index, where the keys of symbols built later look it up.
        out->symbols[static_cast<size_t>(s)] = std::make_shared<SymbolFactory>(def.name, tl, out->instances);
    }
    return out;
}

}  // namespace llyfr
