// llyfr-thumb: draws a bundle's root (or one of its symbols) into a PNG or a JPEG.
//
//   llyfr-thumb [--size WxH] [--area X,Y,W,H] [--ticks N] [--symbol NAME] [--library LIB.llb]
//               [--under NAME | --over NAME] [--clear] BUNDLE.llb OUT.png|OUT.jpg
//
// The picture is the 1024 x 768 design area (or the part --area names) scaled to the size asked
// for (default 160 x 120, the size of a menu thumbnail). An OUT ending in ".jpg" is a JPEG
// (quality 90, laid on white). --ticks lets the clips play N ticks first; without it the
// picture is the first frame, which is also what a page's neighbour preview shows. BUNDLE may
// be a packed .llb or a bundle folder. --library loads the app artwork library first, for
// bundles that place its symbols. A page type made from a library symbol shows its bundle
// inside that symbol: --under NAME draws the symbol beneath the bundle, --over NAME above it,
// so the picture is the page as it opens. --clear leaves the background transparent instead
// of white.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Platform.hpp"
#include "platform/bundle/BundleLoader.hpp"
#include "platform/bundle/LoadedBundle.hpp"
#include "platform/files/FolderSource.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/Jpeg.hpp"
#include "platform/render/Png.hpp"
#include "platform/render/Renderer.hpp"

namespace fs = std::filesystem;
using namespace llyfr;

namespace {

const char* const USAGE =
    "usage: llyfr-thumb [--size WxH] [--area X,Y,W,H] [--ticks N] [--symbol NAME] [--library LIB.llb]\n"
    "                   [--under NAME | --over NAME] [--clear] BUNDLE.llb OUT.png|OUT.jpg\n"
    "Draws the bundle's root (or --symbol) into a PNG, or a JPEG for an OUT ending in .jpg: the\n"
    "design area (or the part --area names, default 0,0,1024,768) scaled to --size (default\n"
    "160x120), after --ticks ticks of play (default 0, the first frame). --library loads the\n"
    "artwork library first; --under and --over draw its symbol NAME beneath or above the bundle,\n"
    "as a page type made from that symbol shows it; --clear leaves the background transparent\n"
    "(a JPEG lies on white).\n";

int usage(const char* why) {
    std::fprintf(stderr, "llyfr-thumb: %s\n%s", why, USAGE);
    return 2;
}

// Loads a bundle folder or zip, stepping the platform until it reports.
std::unique_ptr<BundleLoader> load(Platform& platform, const std::string& path, std::string& error) {
    auto loader = std::make_unique<BundleLoader>(platform);
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        loader->load_source(std::make_shared<FolderSource>(path), path);
    } else {
        auto bytes = read_whole_file(path, size_t(256) << 20);
        if (!bytes) {
            error = "cannot read " + path;
            return nullptr;
        }
        loader->load_bytes(std::make_shared<const Bytes>(std::move(*bytes)), path);
    }
    bool failed = false;
    auto done = loader->add_event_listener(BundleLoader::FAILED, [&](Event& e) {
        failed = true;
        error = e.as<BundleLoadEvent>()->reason;
    });
    for (int i = 0; i < 1000 && loader->loading() && !failed; ++i) platform.step();
    done.disconnect();
    if (failed || !loader->bundle()) {
        if (error.empty()) error = "the bundle did not load: " + path;
        return nullptr;
    }
    return loader;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 160, height = 120, ticks = 0;
    double area_x = 0, area_y = 0, area_w = Stage::DESIGN_WIDTH, area_h = Stage::DESIGN_HEIGHT;
    bool clear = false;
    std::string symbol, library, page_symbol, bundle_path, out;
    bool bundle_on_top = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (a == "--size") {
            std::string v = value();
            if (std::sscanf(v.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0 ||
                width > 4096 || height > 4096)
                return usage("--size takes WIDTHxHEIGHT, up to 4096 on a side");
        } else if (a == "--area") {
            std::string v = value();
            char end = 0;
            if (std::sscanf(v.c_str(), "%lf,%lf,%lf,%lf%c", &area_x, &area_y, &area_w, &area_h, &end) != 4 ||
                !(area_w > 0) || !(area_h > 0) || area_w > 100000 || area_h > 100000 ||
                std::abs(area_x) > 100000 || std::abs(area_y) > 100000)
                return usage(
                    "--area takes X,Y,WIDTH,HEIGHT in design-space pixels, the width and height above 0");
        } else if (a == "--ticks") {
            ticks = std::atoi(value().c_str());
            if (ticks < 0 || ticks > 100000) return usage("--ticks takes 0 to 100000");
        } else if (a == "--symbol") {
            symbol = value();
        } else if (a == "--under" || a == "--over") {
            if (!page_symbol.empty()) return usage("give one of --under and --over");
            page_symbol = value();
            if (page_symbol.empty()) return usage((a + " takes a symbol of the library").c_str());
            bundle_on_top = a == "--under";
        } else if (a == "--clear") {
            clear = true;
        } else if (a == "--library") {
            library = value();
        } else if (!a.empty() && a[0] == '-') {
            return usage(("unknown option " + a).c_str());
        } else if (bundle_path.empty()) {
            bundle_path = a;
        } else if (out.empty()) {
            out = a;
        } else {
            return usage("too many arguments");
        }
    }
    if (bundle_path.empty() || out.empty()) return usage("give a bundle and an output file");
    if (!page_symbol.empty() && library.empty()) return usage("--under and --over need --library");
    while (bundle_path.size() > 1 && bundle_path.back() == '/') bundle_path.pop_back();

    Platform platform;
    std::string error;
    std::unique_ptr<BundleLoader> lib;
    if (!library.empty() && !(lib = load(platform, library, error)))
        return std::fprintf(stderr, "llyfr-thumb: %s\n", error.c_str()), 1;
    auto loader = load(platform, bundle_path, error);
    if (!loader) return std::fprintf(stderr, "llyfr-thumb: %s\n", error.c_str()), 1;

    std::shared_ptr<Clip> root = loader->bundle()->root();
    if (!symbol.empty()) {
        root = loader->bundle()->create(symbol);
        if (!root)
            return std::fprintf(stderr, "llyfr-thumb: %s has no symbol %s\n", bundle_path.c_str(),
                                symbol.c_str()),
                   1;
    }
    std::shared_ptr<Clip> picture_root = root;
    if (!page_symbol.empty()) {
        picture_root = lib->bundle()->create(page_symbol);
        if (!picture_root)
            return std::fprintf(stderr, "llyfr-thumb: %s has no symbol %s\n", library.c_str(),
                                page_symbol.c_str()),
                   1;
        if (bundle_on_top)
            picture_root->add_child(root);
        else
            picture_root->add_child_at(root, 0);
    }
    if (ticks > 0) {
        platform.stage().add_child(picture_root);
        for (int i = 0; i < ticks; ++i) platform.step();
    }
    Image picture(width, height, clear ? Color::transparent() : Color::white());
    Renderer::draw_into(
        picture, *picture_root,
        Matrix::scaling(width / area_w, height / area_h) * Matrix::translation(-area_x, -area_y));
    const bool jpeg = out.size() > 4 && out.compare(out.size() - 4, 4, ".jpg") == 0;
    if (auto written = jpeg ? write_jpeg(picture, out) : write_png(picture, out); !written)
        return std::fprintf(stderr, "llyfr-thumb: %s\n", written.error().c_str()), 1;
    return 0;
}
