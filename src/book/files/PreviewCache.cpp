/*
 * Stores drawn neighbour pictures as files and finds them again by a name derived from their
 * sources. name_for reads the book files and builds the name; find and store both turn that name
 * into the same path, so what one writes the other can look up. find answers with nothing whenever
 * an entry cannot be used, and the caller then draws the picture. store hands the bytes to an
 * asynchronous write, and a successful write leads on to prune.
 */
#include "book/files/PreviewCache.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/Platform.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/files/DataFiles.hpp"
#include "platform/log/Log.hpp"

namespace llyfr::book {

namespace {

// Bumped whenever the pictures would come out otherwise for the same book files (how a
// neighbour is prepared or drawn): entries of another form are then never found.
constexpr std::string_view FORM = "1";
constexpr const char* SUFFIX = ".zst";

std::string hex(size_t v) {
    // Sixteen hex digits and the closing zero. Padding gives both hashes in a name the same width:
    // 255 becomes "00000000000000ff".
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016zx", v);
    return buf;
}

size_t hash_of(std::string_view s) { return std::hash<std::string_view>{}(s); }

}  // namespace

std::optional<std::string> PreviewCache::name_for(const std::string& bundle_path,
                                                  const std::string& description_path, bool left, int width,
                                                  int height) const {
    const BookFiles& book = _platform.book_files();
    if (!book.is_file(bundle_path)) return std::nullopt;
    auto bundle = book.read(bundle_path);
    if (!bundle) return std::nullopt;
    // A neighbour without a description shows its bare first frame: that too can be kept.
    std::string rest = "none";
    if (book.is_file(description_path)) {
        auto description = book.read(description_path);
        if (!description) return std::nullopt;
        rest.assign(reinterpret_cast<const char*>(description->data()), description->size());
    }
    // Line breaks keep the fields apart. Without a description, path p, the left side and 100 x 50
    // give "none", "p", "left", "100x50" and the form, one to a line.
    rest += '\n' + description_path + '\n' + (left ? "left" : "right") + '\n' + std::to_string(width) + 'x' +
            std::to_string(height) + '\n' + std::string(FORM);
    const std::string_view bytes(reinterpret_cast<const char*>(bundle->data()), bundle->size());
    // The name is 32 hex digits, a dash and the bundle's size in bytes. The size tells apart two
    // bundles of different length even if their hashes agree.
    return hex(hash_of(bytes)) + hex(hash_of(rest)) + "-" + std::to_string(bundle->size());
}

std::optional<PackedImage> PreviewCache::find(const std::string& name, int width, int height) const {
    const std::string path = std::string(FOLDER) + "/" + name + SUFFIX;
    DataFiles& data = _platform.data_files();
    if (!data.is_file(path)) return std::nullopt;
    // Packed pixels never outgrow the pixels themselves by more than zstd's framing.
    const size_t most = static_cast<size_t>(width) * static_cast<size_t>(height) * 4 + 64 * 1024;
    // For a picture of 100 x 50 the limit is 20000 + 65536 = 85536 bytes.
    auto bytes = data.read(path, most);
    if (!bytes) {
        log_line("PreviewCache: [find] " + bytes.error() + "; the neighbour is drawn again");
        return std::nullopt;
    }
    PackedImage picture = PackedImage::from_bytes(width, height, std::move(*bytes));
    // The name holds the picture's size only inside a hash, so the bytes themselves are checked
    // against it before they are handed out.
    if (!picture.declares_its_size()) {
        log_line("PreviewCache: [find] " + data.root() + "/" + path +
                 " is not a picture of this size; the neighbour is drawn again");
        return std::nullopt;
    }
    return picture;
}

void PreviewCache::store(const std::string& name, const PackedImage& picture) const {
    if (picture.empty() || picture.failed()) return;
    DataFiles& data = _platform.data_files();
    std::string path = std::string(FOLDER) + "/" + name + SUFFIX;
    // The callback holds copies of the root and the path and not this object, as it runs when the
    // write is done; prune is static for the same reason.
    data.write_atomic_async(_platform.scheduler(), path, picture.bytes(),
                            [root = data.root(), path](Result<Done> written) {
                                if (!written) {
                                    log_line("PreviewCache: [store] " + path + ": " + written.error());
                                    return;
                                }
                                prune(root);
                            });
}

void PreviewCache::prune(const std::string& data_root) {
    namespace fs = std::filesystem;
    std::error_code ec;
    struct Entry {
        fs::path path;
        fs::file_time_type when;
    };
    std::vector<Entry> entries;
    // The error code keeps the directory calls from throwing: a folder that cannot be opened ends
    // the loop at once with no entries.
    for (fs::directory_iterator it(fs::path(data_root) / FOLDER, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->path().extension() != SUFFIX || !it->is_regular_file(ec)) continue;
        // If the time cannot be read it is the smallest one there is, so the entry sorts as the
        // oldest and goes first.
        entries.push_back({it->path(), it->last_write_time(ec)});
    }
    if (entries.size() <= static_cast<size_t>(MAX_ENTRIES)) return;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.when < b.when; });
    // With 50 entries and a limit of 48, i takes the values 0 and 1, so the two written longest
    // ago are removed.
    for (size_t i = 0; i + MAX_ENTRIES < entries.size(); ++i) fs::remove(entries[i].path, ec);
}

}  // namespace llyfr::book
