#pragma once
// A page of the built sample book loaded as the player loads one, for benchmarks of a page
// alone: the library, the page's bundle, its Welsh description and the Welsh language file, on
// a platform of its own.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "book/navigation/PageContext.hpp"
#include "book/navigation/PageTypeRegistry.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "platform/Platform.hpp"
#include "platform/bundle/BundleLoader.hpp"
#include "platform/bundle/LoadedBundle.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/log/Log.hpp"

namespace llyfr::bench {

inline std::string sample_book() { return std::string(LLYFR_BIN_DIR) + "/../books/sample"; }

struct SamplePage {
    Platform platform;
    book::PageTypeRegistry types;
    std::shared_ptr<BundleLoader> library, bundle;
    std::shared_ptr<const book::PageDescription> description;
    XmlDocument language;

    static PlatformConfig on_sample_book(PlatformConfig c) {
        c.book_dir = sample_book();
        return c;
    }
    // `config`: everything but the book.
    explicit SamplePage(const std::string& path, const PlatformConfig& config = {})
        : platform(on_sample_book(config)) {
        book::add_book_page_types(types);
        library = load("library.llb");
        bundle = load(path + ".llb");
        if (auto text = platform.book_files().read(path + "_cy.xml"))
            description = std::make_shared<const book::PageDescription>(
                book::PageDescription::parse(as_text(*text), path));
        if (auto bytes = platform.book_files().read("xml/language_cy.xml"))
            language = XmlDocument::parse(as_text(*bytes), "language_cy.xml").value_or({});
    }
    bool ready() const { return library && bundle && description; }

    // A bundle of the book, decoded to the end; null when it does not load.
    std::shared_ptr<BundleLoader> load(const std::string& name) {
        auto loader = std::make_shared<BundleLoader>(platform);
        auto bytes = platform.book_files().read(name);
        if (!bytes) return nullptr;
        loader->load_bytes(std::make_shared<const Bytes>(std::move(*bytes)), name);
        while (loader->loading()) platform.step();
        return loader->bundle() ? loader : nullptr;
    }
    // A new page of `type` on the stage, not started yet.
    template <class T>
    std::shared_ptr<T> make(const char* type) {
        auto page = std::dynamic_pointer_cast<T>(types.create(type, platform));
        platform.stage().add_child(page);
        return page;
    }
    // Starts it on `root` (the bundle's root unless given), as the loader does.
    void start(book::IPageHolder& page, std::shared_ptr<Clip> root = nullptr) {
        book::PageContext ctx;
        ctx.asset_swf = root ? std::move(root) : bundle->bundle()->root();
        ctx.page_xml = description;
        ctx.language = "cy";
        ctx.langXML = language;
        page.init(ctx);
    }
    template <class T>
    std::shared_ptr<T> start(const char* type, std::shared_ptr<Clip> root = nullptr) {
        auto page = make<T>(type);
        start(*page, std::move(root));
        return page;
    }
};

// `path` of the sample book loaded, with the log kept off stderr; null, and the benchmark
// skipped, when the book is not built or the page does not load.
inline std::unique_ptr<SamplePage> open_sample_page(benchmark::State& state, const std::string& path,
                                                    const PlatformConfig& config = {}) {
    Log::set_stderr_enabled(false);
    if (!std::filesystem::exists(sample_book() + "/" + path + ".llb")) {
        state.SkipWithError("the sample book is not built");
        return nullptr;
    }
    auto page = std::make_unique<SamplePage>(path, config);
    if (!page->ready()) {
        state.SkipWithError((path + " did not load").c_str());
        return nullptr;
    }
    return page;
}

}  // namespace llyfr::bench
