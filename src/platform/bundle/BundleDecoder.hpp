#pragma once
// Turns a bundle's files into ready timelines: reads and checks the manifest, decodes images,
// parses SVGs and reads sounds, and builds one timeline per symbol. Runs on a worker thread:
// it makes no display objects and touches nothing shared.

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Sound.hpp"
#include "platform/bundle/Manifest.hpp"
#include "platform/core/Result.hpp"
#include "platform/files/FileSource.hpp"

namespace llyfr {

class SvgDocument;

class BundleInstances;
class BundleSoundSink;
class SymbolFactory;

struct DecodedBundle {
    std::string name;  // for messages: the bundle's path
    Manifest manifest;
    // By symbol index of the manifest.
    std::vector<std::shared_ptr<const SymbolFactory>> symbols;
    std::shared_ptr<BundleInstances> instances;
    std::shared_ptr<BundleSoundSink> sound_sink;
    // The bundle's sound symbols, decoded, in the manifest's order.
    std::vector<std::pair<std::string, SoundPtr>> sounds;
    // Its vector pictures, each parsed once (their cached pictures go when it is unloaded).
    std::vector<std::shared_ptr<const SvgDocument>> documents;
    // Files that could not be used; the bundle still loads (their leaves show nothing).
    std::vector<std::string> notes;

    const SymbolFactory* root() const;
};

struct DecodeOptions {
    // Off: the sound files are neither read nor decoded (a bundle only to be looked at, such as
    // a page's preview); its frame sounds then find none.
    bool sounds = true;
    // On: each SVG is read, checked and measured now, but the vector library parses it only
    // when it is first drawn or hit (SvgDocument::Vectors::WhenDrawn), for a bundle most of
    // whose pictures a run never shows (the artwork library).
    bool vectors_when_drawn = false;
};

// Reads "bundle.json" and everything it names from `source`. `name` names the bundle in
// messages. Fails, with the first problem as "name/bundle.json:line: message", when the
// manifest is malformed, newer than this program, or breaks a limit.
Result<std::shared_ptr<DecodedBundle>> decode_bundle(const FileSource& source, const std::string& name,
                                                     DecodeOptions options = {});

// Reads and checks only the manifest (all problems; llyfr-pack and tests).
Manifest read_manifest(const FileSource& source, std::vector<ManifestProblem>& problems, bool check_files);

}  // namespace llyfr
