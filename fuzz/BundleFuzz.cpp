// Feeds arbitrary bytes to the bundle readers: as a zip archive (the whole decode, then an
// instance of the root played for a few frames) and as a manifest on its own.
//   build-fuzz/bin/fuzz_bundle -dict=fuzz/BundleFuzz.dict CORPUS_DIR fuzz/seeds/bundle

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/bundle/BundleDecoder.hpp"
#include "platform/bundle/Manifest.hpp"
#include "platform/bundle/SymbolFactory.hpp"
#include "platform/files/ZipSource.hpp"
#include "platform/log/Log.hpp"

using namespace llyfr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    {
        std::vector<ManifestProblem> problems;
        Manifest m = parse_manifest(text, problems);
        if (problems.empty())
            check_manifest(
                m, text, [](const std::string& f) { return f.size() % 2 == 0; }, problems);
        for (auto& p : problems) (void)format_problem("bundle.json", p);
    }
    auto bytes = std::make_shared<const Bytes>(data, data + size);
    auto zip = ZipSource::open_bytes(bytes, "fuzz.llb");
    if (!zip) return 0;
    auto decoded = decode_bundle(**zip, "fuzz.llb");
    if (!decoded) return 0;
    if (auto* root = (*decoded)->root()) {
        auto clip = root->create_clip();
        for (int i = 0; i < 4; ++i) clip->advance();
    }
    return 0;
}
