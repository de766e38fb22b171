/*
 * Reads files out of a zip archive that is held in memory or read piecewise from an open file.
 * Both openers set `_size` and either `_bytes` or `_fd`, then `index` walks the central directory
 * once and fills `_entries`. Later queries work on that index alone; only `read` goes back to the
 * archive, for one entry, through `unpack`. `copy` and `fetch` hide which kind of archive it is
 * and hold each access within `_size`. Numbers found in the archive are claims, checked against
 * its size or a limit before memory is sized by them.
 */
#include "platform/files/ZipSource.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/PathGuard.hpp"

namespace llyfr {

namespace {

// Record signatures and fixed sizes (little-endian, as in the archive).
constexpr uint32_t LOCAL_SIG = 0x04034b50;
constexpr uint32_t CENTRAL_SIG = 0x02014b50;
constexpr uint32_t END_SIG = 0x06054b50;
constexpr uint32_t ZIP64_LOCATOR_SIG = 0x07064b50;
constexpr size_t LOCAL_SIZE = 30;
constexpr size_t CENTRAL_SIZE = 46;
constexpr size_t END_SIZE = 22;
constexpr size_t ZIP64_LOCATOR_SIZE = 20;
constexpr size_t MAX_COMMENT = 0xFFFF;

constexpr uint16_t FLAG_ENCRYPTED = 1u << 0;
constexpr uint16_t FLAG_DESCRIPTOR = 1u << 3;  // sizes and checksum follow the data instead
constexpr uint16_t METHOD_STORED = 0;
constexpr uint16_t METHOD_DEFLATE = 8;

// Deflate turns at most 1032 bytes out per byte in (a run of maximal matches, each coded in
// two bits); a larger claim is a lie, refused before its buffer is made.
constexpr uint64_t MAX_DEFLATE_RATIO = 1032;
// Far more than any bundle's entries need, and read whole from a file.
constexpr size_t MAX_CENTRAL = size_t{64} << 20;
constexpr size_t CHUNK = size_t{64} << 10;  // compressed bytes read from a file at a time

// Put together byte by byte, so neither the machine's byte order nor alignment matters: 50 4b 03
// 04 in the archive reads as 0x04034b50 through `u32`.
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) { return u16(p) | (static_cast<uint32_t>(u16(p + 2)) << 16); }

// Closes the inflate stream whichever way a read ends.
struct Inflater {
    // Zeroed: zlib then uses its own allocator, and an `avail_in` of 0 makes the first round of
    // the loop in `unpack` fetch input.
    z_stream s{};
    bool live = false;
    ~Inflater() {
        if (live) inflateEnd(&s);
    }
};

}  // namespace

ZipSource::~ZipSource() = default;

// `bytes` is shared, so it lives as long as the source does. Null counts as size 0, which `index`
// refuses as empty.
Result<std::shared_ptr<ZipSource>> ZipSource::open_bytes(std::shared_ptr<const Bytes> bytes, std::string name,
                                                         ZipLimits limits) {
    std::shared_ptr<ZipSource> z(new ZipSource());
    z->_name = std::move(name);
    z->_bytes = std::move(bytes);
    z->_size = z->_bytes ? z->_bytes->size() : 0;
    return index(std::move(z), limits);
}

Result<std::shared_ptr<ZipSource>> ZipSource::open_file(const std::string& path, ZipLimits limits) {
    using R = Result<std::shared_ptr<ZipSource>>;
    std::shared_ptr<ZipSource> z(new ZipSource());
    z->_name = path;
    // The file is read where entries lie, never whole: a book's zip can be large.
    z->_fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!z->_fd) return R::failure(path + " is not a readable zip archive (" + std::strerror(errno) + ")");
    struct stat st {};
    if (::fstat(z->_fd.get(), &st) != 0)
        return R::failure(path + " is not a readable zip archive (" + std::strerror(errno) + ")");
    if (!S_ISREG(st.st_mode)) return R::failure(path + " is not a readable zip archive (not a regular file)");
    z->_size = static_cast<uint64_t>(st.st_size);
    return index(std::move(z), limits);
}

bool ZipSource::copy(uint64_t offset, size_t len, uint8_t* out) const {
    // Written as a subtraction: `offset + len` could wrap around and pass.
    if (offset > _size || len > _size - offset) return false;
    if (_bytes) {
        // With length 0 `out` may be null, as from an empty vector, and memcpy must not get that.
        if (len) std::memcpy(out, _bytes->data() + offset, len);
        return true;
    }
    size_t done = 0;
    while (done < len) {
        // `pread` carries its own offset and leaves the file position alone, so reads do not
        // disturb each other.
        ssize_t r = ::pread(_fd.get(), out + done, len - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;  // the file shrank or broke since it was opened
        done += static_cast<size_t>(r);
    }
    return true;
}

// Returns a view of `len` bytes, or null when they cannot be had. In memory it points into the
// archive itself; from a file it points into `scratch`, so it holds only until `scratch` is used
// again.
const uint8_t* ZipSource::fetch(uint64_t offset, size_t len, Bytes& scratch) const {
    if (offset > _size || len > _size - offset) return nullptr;
    if (_bytes) return _bytes->data() + offset;
    // At least one byte, so that a successful fetch of length 0 does not look like the null of a
    // failure.
    scratch.resize(std::max<size_t>(len, 1));
    return copy(offset, len, scratch.data()) ? scratch.data() : nullptr;
}

// Works from back to front: end record, then central directory, then its entries. A record is
// measured before its fields are read, and a broken one refuses the whole archive, whereas an
// entry with an unusable name is merely left out and counted.
Result<std::shared_ptr<ZipSource>> ZipSource::index(std::shared_ptr<ZipSource> z, ZipLimits limits) {
    using R = Result<std::shared_ptr<ZipSource>>;
    auto refuse = [&](const std::string& why) {
        return R::failure(z->_name + " is not a readable zip archive (" + why + ")");
    };
    z->_max_entry_bytes = limits.max_entry_bytes;
    const uint64_t size = z->_size;
    if (size == 0) return refuse("it is empty");
    if (size < END_SIZE) return refuse("too short to hold a zip directory");

    // The end record is the last thing in the archive but for its comment.
    Bytes scratch;
    // At most 22 + 65535 = 65557 bytes: the comment's length is a 16-bit field, so the end record
    // cannot start earlier.
    const size_t tail_len = static_cast<size_t>(std::min<uint64_t>(size, END_SIZE + MAX_COMMENT));
    const uint64_t tail_at = size - tail_len;
    const uint8_t* tail = z->fetch(tail_at, tail_len, scratch);
    if (!tail) return refuse("cannot read its end");
    const uint8_t* end = nullptr;
    // Runs backwards so that the last match wins. For a 100-byte archive `i` starts at 79 and the
    // first test is at 78, the last place where 22 bytes fit.
    for (size_t i = tail_len - END_SIZE + 1; i-- > 0;) {
        // A signature alone may be chance bytes; the comment length that follows it must fit into
        // the archive as well.
        if (u32(tail + i) == END_SIG && i + END_SIZE + u16(tail + i + 20) <= tail_len) {
            end = tail + i;
            break;
        }
    }
    if (!end) return refuse("no end-of-central-directory record");
    const uint64_t end_at = tail_at + static_cast<uint64_t>(end - tail);
    const uint16_t disk = u16(end + 4), cd_disk = u16(end + 6), n_here = u16(end + 8), n = u16(end + 10);
    const uint32_t cd_size = u32(end + 12), cd_at = u32(end + 16);
    // A field filled with ones says that the real value stands in a ZIP64 record.
    bool zip64 = n == 0xFFFF || cd_size == 0xFFFFFFFFu || cd_at == 0xFFFFFFFFu;
    if (!zip64 && end_at >= ZIP64_LOCATOR_SIZE) {
        const uint64_t loc_at = end_at - ZIP64_LOCATOR_SIZE;
        // The locator would stand right before the end record. With a comment of nearly full
        // length that place lies before the tail just read, and is fetched apart.
        if (loc_at >= tail_at) {
            zip64 = u32(tail + (loc_at - tail_at)) == ZIP64_LOCATOR_SIG;
        } else {
            uint8_t sig[4];
            zip64 = z->copy(loc_at, 4, sig) && u32(sig) == ZIP64_LOCATOR_SIG;
        }
    }
    if (zip64) return refuse("it uses ZIP64 records, which are not supported");
    if (disk != 0 || cd_disk != 0 || n_here != n)
        return refuse("it spans several disks, which is not supported");
    if (n > limits.max_entries)
        return R::failure(z->_name + " holds " + std::to_string(n) + " entries, more than the limit of " +
                          std::to_string(limits.max_entries));
    // Widened first: two 32-bit values could wrap to a small sum.
    if (uint64_t{cd_at} + cd_size > end_at) return refuse("its central directory lies outside the archive");
    if (cd_size > MAX_CENTRAL)
        return refuse("its central directory is larger than " + std::to_string(MAX_CENTRAL >> 20) + " MiB");
    // Each entry takes at least 46 bytes, so 10 entries need 460; a false count is caught before
    // the loop.
    if (cd_size < uint64_t{n} * CENTRAL_SIZE) return refuse("its central directory is truncated");

    Bytes cd_scratch;
    const uint8_t* cd = z->fetch(cd_at, cd_size, cd_scratch);
    if (!cd) return refuse("cannot read its central directory");
    uint64_t total = 0;
    size_t p = 0;
    for (unsigned i = 0; i < n; ++i) {
        if (p + CENTRAL_SIZE > cd_size) return refuse("its central directory is truncated");
        const uint8_t* h = cd + p;
        if (u32(h) != CENTRAL_SIG)
            return refuse("its central directory is damaged at entry " + std::to_string(i + 1));
        const size_t name_len = u16(h + 28), extra_len = u16(h + 30), comment_len = u16(h + 32);
        if (p + CENTRAL_SIZE + name_len + extra_len + comment_len > cd_size)
            return refuse("its central directory is truncated");
        std::string name(reinterpret_cast<const char*>(h + CENTRAL_SIZE), name_len);
        p += CENTRAL_SIZE + name_len + extra_len + comment_len;
        Entry e{u32(h + 42), u32(h + 20), u32(h + 24), u32(h + 16), u16(h + 10), u16(h + 8)};
        if (e.packed_size == 0xFFFFFFFFu || e.size == 0xFFFFFFFFu || e.header_offset == 0xFFFFFFFFu)
            return refuse(name + " uses ZIP64 records, which are not supported");
        if (u16(h + 34) != 0) return refuse(name + " lies on another disk, which is not supported");
        // A first bound only: the local header has an extra field of its own, whose length is
        // known when `unpack` reads it.
        if (e.header_offset + LOCAL_SIZE + name_len + uint64_t{e.packed_size} > size)
            return refuse(name + " lies past the end of the archive");

        // Folders are known only by the files below them, so one without indexed files is not seen
        // by `is_folder` or `list`.
        if (!name.empty() && name.back() == '/') continue;  // a folder entry
        auto norm = normalise_relative_path(name);
        // Lookups normalise their path first, so a key in another form could never be found.
        if (!norm || *norm != name) {
            // Written oddly ("./a", "a//b") or hostile ("../a", "/etc/a"): not indexed.
            ++z->_refused;
            continue;
        }
        total += e.size;
        if (total > limits.max_total_bytes)
            return R::failure(z->_name + " declares more than " +
                              std::to_string(limits.max_total_bytes >> 20) + " MiB of content");
        z->_entries.emplace(std::move(name), e);
    }
    return z;
}

Result<Bytes> ZipSource::read(std::string_view path, size_t max_bytes) const {
    using R = Result<Bytes>;
    auto norm = normalise_relative_path(path);
    if (!norm) return R::failure(_name + ": " + norm.error());
    auto it = _entries.find(*norm);
    if (it == _entries.end()) return R::failure(_name + " has no file " + *norm);
    // Checked before anything is made, so one huge unused entry costs nothing.
    const size_t limit = std::min(max_bytes, _max_entry_bytes);
    if (it->second.size > limit)
        return R::failure(_name + ": " + *norm + " declares " + std::to_string(it->second.size) +
                          " bytes, more than the limit of " + std::to_string(limit));
    return unpack(*norm, it->second);
}

// Unpacks one entry into a buffer of its declared size, which `read` has already held to the
// limit. The local header must agree with `e`, the data must fill the buffer exactly and the
// checksum must match; otherwise the result is a message and no partial content.
Result<Bytes> ZipSource::unpack(const std::string& name, const Entry& e) const {
    using R = Result<Bytes>;
    auto fail = [&](const std::string& why) { return R::failure(_name + ": " + name + " " + why); };
    if (e.flags & FLAG_ENCRYPTED) return fail("is encrypted, which is not supported");
    if (e.method != METHOD_STORED && e.method != METHOD_DEFLATE)
        return fail("is compressed with method " + std::to_string(e.method) +
                    "; only stored and deflated entries can be read");

    // The local header must tell the same story as the central directory.
    uint8_t h[LOCAL_SIZE];
    if (!copy(e.header_offset, LOCAL_SIZE, h) || u32(h) != LOCAL_SIG)
        return fail("has no local header where the central directory says");
    const uint16_t flags = u16(h + 6), method = u16(h + 8);
    const size_t name_len = u16(h + 26), extra_len = u16(h + 28);
    if (method != e.method || (flags & FLAG_ENCRYPTED) != (e.flags & FLAG_ENCRYPTED))
        return fail("has a local header that disagrees with the central directory (method)");
    Bytes scratch;
    const uint8_t* local_name = fetch(e.header_offset + LOCAL_SIZE, name_len, scratch);
    // An offset that points at the header of a file with another name is found out here.
    if (!local_name || name_len != name.size() || std::memcmp(local_name, name.data(), name_len) != 0)
        return fail("has a local header that disagrees with the central directory (name)");
    // With a data descriptor the local header's sizes and checksum may be zeros.
    if (!(flags & FLAG_DESCRIPTOR) &&
        (u32(h + 14) != e.crc || u32(h + 18) != e.packed_size || u32(h + 22) != e.size))
        return fail("has a local header that disagrees with the central directory (sizes or checksum)");
    // The length of the extra field comes from the local header; the central one can differ.
    const uint64_t data_at = e.header_offset + LOCAL_SIZE + name_len + extra_len;
    if (data_at > _size || e.packed_size > _size - data_at) return fail("runs past the end of the archive");

    Bytes out;
    if (e.method == METHOD_STORED) {
        if (e.packed_size != e.size)
            return fail("is stored with two sizes (" + std::to_string(e.packed_size) + " and " +
                        std::to_string(e.size) + " bytes)");
        out.resize(e.size);
        if (!copy(data_at, e.size, out.data())) return fail("cannot be read from the archive");
    } else {
        // Ten compressed bytes may declare at most 10 * 1032 + 1024 = 11344.
        if (e.size > uint64_t{e.packed_size} * MAX_DEFLATE_RATIO + 1024)
            return fail("declares " + std::to_string(e.size) + " bytes from " +
                        std::to_string(e.packed_size) + " compressed, more than deflate can give");
        out.resize(e.size);
        Inflater inf;
        // Negative window bits mean raw deflate, without the zlib header and trailer, which is
        // what a zip holds.
        if (inflateInit2(&inf.s, -MAX_WBITS) != Z_OK) return fail("cannot be inflated (out of memory)");
        inf.live = true;
        // Once the declared size is filled, one more byte of room shows a stream that runs long.
        uint8_t probe = 0;
        bool probing = false;
        inf.s.next_out = out.data();
        inf.s.avail_out = static_cast<uInt>(e.size);
        uint64_t fed = 0;
        bool ended = false;
        while (!ended) {
            // Refilled only when zlib has used up its input, as `fetch` overwrites `scratch`. In
            // memory one round gives everything; from a file 150000 bytes come as 65536, 65536 and
            // 18928.
            if (inf.s.avail_in == 0 && fed < e.packed_size) {
                const size_t n = _bytes ? e.packed_size
                                        : static_cast<size_t>(std::min<uint64_t>(CHUNK, e.packed_size - fed));
                const uint8_t* in = fetch(data_at + fed, n, scratch);
                if (!in) return fail("cannot be read from the archive");
                inf.s.next_in = const_cast<Bytef*>(in);
                inf.s.avail_in = static_cast<uInt>(n);
                fed += n;
            }
            // For an entry of size 0 this happens in the first round, so zlib never gets an output
            // pointer that may be null.
            if (inf.s.avail_out == 0 && !probing) {
                inf.s.next_out = &probe;
                inf.s.avail_out = 1;
                probing = true;
            }
            const int r = inflate(&inf.s, Z_NO_FLUSH);
            // Tested before `r`: a stream can write the extra byte and end in the same call.
            if (probing && inf.s.avail_out == 0)
                return fail("is damaged (its data inflates to more than the " + std::to_string(e.size) +
                            " bytes it declares)");
            if (r == Z_STREAM_END)
                ended = true;
            else if (r == Z_BUF_ERROR)
                break;  // input and room were both given: the data is cut short
            else if (r != Z_OK)
                return fail(std::string("is damaged (") + (inf.s.msg ? inf.s.msg : "not a deflate stream") +
                            ")");
        }
        if (inf.s.total_out < e.size)
            return fail("is damaged (its data ends after " + std::to_string(inf.s.total_out) + " of the " +
                        std::to_string(e.size) + " bytes it declares)");
        // The size is right here, but the input ran out before the stream's end mark.
        if (!ended) return fail("is damaged (its deflate data stops before the stream's end)");
    }
    // The inner call gives the start value. Stored and inflated entries both pass through this
    // check.
    const uint32_t crc =
        static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), out.data(), static_cast<uInt>(out.size())));
    if (crc != e.crc) return fail("is damaged (its checksum does not match)");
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
    // Keys are sorted, so the first one not below "img/" tells whether any file lies there. The
    // slash keeps "img2/a" from counting for "img".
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
        // Below "img/", the key "img/a/b.png" leaves "a/b.png" and becomes the folder `a`;
        // "img/c.png" has no slash left and becomes the file `c.png`.
        const size_t slash = rest.find('/');
        FolderListing::Entry e{std::string(rest.substr(0, slash)), slash != std::string_view::npos, false};
        // Several files below one subfolder give the same entry; it is listed once.
        if (std::find(out.entries.begin(), out.entries.end(), e) == out.entries.end())
            out.entries.push_back(std::move(e));
    }
    // Key order is not name order: "a-b" comes before "a/x", though the folder `a` belongs before
    // `a-b`.
    std::sort(out.entries.begin(), out.entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
    return out;
}

}  // namespace llyfr
