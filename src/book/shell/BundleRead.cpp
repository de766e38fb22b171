/*
 * Picks the folder or the single-file form of a bundle, hands its contents to the loader, and
 * returns the error text when they cannot be read.
 */
#include "book/shell/BundleRead.hpp"

#include "platform/Platform.hpp"
#include "platform/bundle/BundleLoader.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/log/Log.hpp"

namespace llyfr::book {

std::optional<std::string> start_bundle_read(Platform& platform, BundleLoader& loader, const std::string& path) {
    log_line("loading asset: app:/" + path);
    BookFiles& book = platform.book_files();
    if (book.is_folder(path)) {
        auto folder = book.folder(path);
        // Returned before the loader is given anything, so the caller has to report the failure
        // itself.
        if (!folder) return folder.error();
        loader.load_source(*folder, path);
        return std::nullopt;
    }
    auto bytes = book.read(path);
    if (!bytes) return bytes.error();
    loader.load_bytes(std::make_shared<const Bytes>(std::move(*bytes)), path);
    return std::nullopt;
}

}  // namespace llyfr::book
