#include "platform/files/ZipSource.hpp"

#include <zip.h>

#include <algorithm>

#include "platform/files/PathGuard.hpp"

namespace llyfr {

namespace {
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }  // read-only: never write back
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

std::string zip_error_text(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string s = zip_error_strerror(&e);
    zip_error_fini(&e);
    return s;
}
}  // namespace

struct ZipSource::Handle {
    ZipPtr zip;
};

ZipSource::~ZipSource() = default;

Result<std::shared_ptr<ZipSource>> ZipSource::open_bytes(std::shared_ptr<const Bytes> bytes, std::string name,
                                                         ZipLimits limits) {
    using R = Result<std::shared_ptr<ZipSource>>;
    std::shared_ptr<ZipSource> z(new ZipSource());
    z->_name = std::move(name);
    z->_bytes = std::move(bytes);
    zip_error_t err;
    zip_error_init(&err);
    // The buffer stays owned by us (freep 0) and outlives the archive.
    zip_source_t* src = zip_source_buffer_create(z->_bytes->data(), z->_bytes->size(), 0, &err);
    if (!src) {
        std::string why = zip_error_strerror(&err);
        zip_error_fini(&err);
        return R::failure(z->_name + ": " + why);
    }
    zip_t* raw = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!raw) {
        zip_source_free(src);
        std::string why = zip_error_strerror(&err);
        zip_error_fini(&err);
        return R::failure(z->_name + " is not a readable zip archive (" + why + ")");
    }
    zip_error_fini(&err);
    z->_zip = std::make_unique<Handle>(Handle{ZipPtr(raw)});
    return index(std::move(z), limits);
}

Result<std::shared_ptr<ZipSource>> ZipSource::open_file(const std::string& path, ZipLimits limits) {
    using R = Result<std::shared_ptr<ZipSource>>;
    std::shared_ptr<ZipSource> z(new ZipSource());
    z->_name = path;
    int code = 0;
    zip_t* raw = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!raw) return R::failure(path + " is not a readable zip archive (" + zip_error_text(code) + ")");
    z->_zip = std::make_unique<Handle>(Handle{ZipPtr(raw)});
    return index(std::move(z), limits);
}

Result<std::shared_ptr<ZipSource>> ZipSource::index(std::shared_ptr<ZipSource> z, ZipLimits limits) {
    using R = Result<std::shared_ptr<ZipSource>>;
    zip_t* zip = z->_zip->zip.get();
    zip_int64_t n = zip_get_num_entries(zip, 0);
    if (n < 0) return R::failure(z->_name + ": cannot list the archive");
    if (static_cast<uint64_t>(n) > limits.max_entries)
        return R::failure(z->_name + " holds " + std::to_string(n) + " entries, more than the limit of " +
                          std::to_string(limits.max_entries));
    uint64_t total = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            ++z->_refused;
            continue;
        }
        std::string name = st.name;
        if (!name.empty() && name.back() == '/') continue;  // a folder entry
        auto norm = normalise_relative_path(name);
        if (!norm || *norm != name) {
            // Written oddly ("./a", "a//b") or hostile ("../a", "/etc/a"): not indexed.
            ++z->_refused;
            continue;
        }
        uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        total += size;
        if (total > limits.max_total_bytes)
            return R::failure(z->_name + " declares more than " +
                              std::to_string(limits.max_total_bytes >> 20) + " MiB of content");
        z->_entries.emplace(std::move(name), Entry{static_cast<uint64_t>(i), size});
    }
    (void)limits.max_entry_bytes;  // checked per read, so one huge unused entry costs nothing
    return z;
}

Result<Bytes> ZipSource::read(std::string_view path, size_t max_bytes) const {
    using R = Result<Bytes>;
    auto norm = normalise_relative_path(path);
    if (!norm) return R::failure(_name + ": " + norm.error());
    auto it = _entries.find(*norm);
    if (it == _entries.end()) return R::failure(_name + " has no file " + *norm);
    if (it->second.size > max_bytes)
        return R::failure(_name + ": " + *norm + " declares " + std::to_string(it->second.size) +
                          " bytes, more than the limit of " + std::to_string(max_bytes));
    std::lock_guard lock(_mutex);
    ZipFilePtr f(zip_fopen_index(_zip->zip.get(), it->second.index, 0));
    if (!f)
        return R::failure(_name + ": " + *norm + " cannot be opened (" + zip_strerror(_zip->zip.get()) + ")");
    Bytes out(static_cast<size_t>(it->second.size));
    size_t got = 0;
    while (got < out.size()) {
        zip_int64_t r = zip_fread(f.get(), out.data() + got, out.size() - got);
        if (r < 0)
            return R::failure(_name + ": " + *norm + " is damaged (" + zip_file_strerror(f.get()) + ")");
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    if (got != out.size()) return R::failure(_name + ": " + *norm + " is shorter than it declares");
    // One more read lets libzip compare the checksum at the end of the data.
    uint8_t extra = 0;
    if (zip_fread(f.get(), &extra, 1) != 0) return R::failure(_name + ": " + *norm + " is damaged");
    return out;
}

bool ZipSource::is_file(std::string_view path) const {
    auto norm = normalise_relative_path(path);
    return norm && _entries.count(*norm) > 0;
}

bool ZipSource::is_folder(std::string_view path) const {
    auto norm = normalise_relative_path(path);
    if (!norm) return false;
    std::string prefix = *norm + "/";
    auto it = _entries.lower_bound(prefix);
    return it != _entries.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

Result<FolderListing> ZipSource::list(std::string_view folder) const {
    using R = Result<FolderListing>;
    std::string prefix;
    if (!folder.empty()) {
        auto norm = normalise_relative_path(folder);
        if (!norm) return R::failure(_name + ": " + norm.error());
        if (!is_folder(*norm)) {
            if (is_file(*norm)) return R::failure(_name + ": " + *norm + " is a file, not a folder");
            return R::failure(_name + " has no folder " + *norm);
        }
        prefix = *norm + "/";
    }
    FolderListing out;
    // Names that were refused are not in the index, so everything here can be read.
    for (auto it = _entries.lower_bound(prefix);
         it != _entries.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
        std::string_view rest = std::string_view(it->first).substr(prefix.size());
        const size_t slash = rest.find('/');
        FolderListing::Entry e{std::string(rest.substr(0, slash)), slash != std::string_view::npos, false};
        if (std::find(out.entries.begin(), out.entries.end(), e) == out.entries.end())
            out.entries.push_back(std::move(e));
    }
    std::sort(out.entries.begin(), out.entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
    return out;
}

}  // namespace llyfr
