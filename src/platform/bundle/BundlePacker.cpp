/*
 * Checks a bundle and packs it into a zip file. Both entry points go through check(), which
 * validates the manifest, tries to decode each picture and gathers the bytes of the named files.
 * pack_bundle() goes on only if the report is free of problems, and writes just those gathered
 * bytes, so stray files in the folder are not packed. The archive is built under a temporary name
 * and renamed at the end, which leaves an existing output untouched when a step fails.
 */
#include "platform/bundle/BundlePacker.hpp"

#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>

#include "platform/bundle/BundleDecoder.hpp"
#include "platform/files/FolderSource.hpp"
#include "platform/files/ImageDecoder.hpp"
#include "platform/files/ZipSource.hpp"
#include "platform/render/SvgDocument.hpp"

namespace llyfr {

namespace {

// What check() hands to pack_bundle(): the findings, the manifest and the file bytes in archive
// order. The bytes are kept so that what was read here is what gets written.
struct Checked {
    PackReport report;
    Manifest manifest;
    std::vector<std::pair<std::string, Bytes>> files;  // bundle.json first
};

// A bundle folder, or a packed bundle (a zip file) as the runtime reads it.
Result<std::shared_ptr<const FileSource>> open_bundle(const std::string& src) {
    using R = Result<std::shared_ptr<const FileSource>>;
    // The error_code overloads report a file system error as false instead of throwing, so an
    // unreadable path ends up in one of the failure messages below.
    std::error_code ec;
    if (std::filesystem::is_directory(src, ec)) return R(std::make_shared<FolderSource>(src));
    if (!std::filesystem::exists(src, ec))
        return R::failure(src + ": there is no such bundle folder or file");
    if (!std::filesystem::is_regular_file(src, ec))
        return R::failure(src + ": neither a bundle folder nor a packed bundle file");
    auto zip = ZipSource::open_file(src);
    if (!zip) return R::failure(src + ": not a packed bundle (" + zip.error() + ")");
    return R(std::shared_ptr<const FileSource>(std::move(*zip)));
}

Checked check(const std::string& src) {
    Checked c;
    auto opened = open_bundle(src);
    if (!opened) {
        c.report.problems.push_back(opened.error());
        return c;
    }
    const FileSource& folder = **opened;
    std::string manifest_path = src + "/bundle.json";
    // Tested apart from the manifest check to give a plain message when the path is not a bundle
    // at all.
    if (!folder.is_file("bundle.json")) {
        c.report.problems.push_back(manifest_path + ": no bundle.json in " + src);
        return c;
    }
    std::vector<ManifestProblem> problems;
    // File existence is checked here, unlike in decode_bundle, so a missing file is a problem for
    // the author and not just a note.
    c.manifest = read_manifest(folder, problems, true);
    for (auto& p : problems) c.report.problems.push_back(format_problem(manifest_path, p));
    // Without a valid manifest the leaf list cannot be relied on, so the pictures are not looked
    // at.
    if (!problems.empty()) return c;

    auto manifest_bytes = folder.read("bundle.json");
    c.files.emplace_back("bundle.json", std::move(*manifest_bytes));
    // A view into the stored manifest bytes, used to turn JSON pointers into line numbers. It is
    // needed only by fail(), whose last call comes before c.files grows again.
    auto json = as_text(c.files.front().second);
    auto line_of = [&](const std::string& pointer) { return json_pointer_line(json, pointer); };
    auto fail = [&](const std::string& pointer, const std::string& message) {
        c.report.problems.push_back(format_problem(manifest_path, {pointer, line_of(pointer), message}));
    };
    for (auto& leaf : c.manifest.leaves) {
        if (leaf.kind != LeafDef::Image && leaf.kind != LeafDef::Svg) continue;
        // Appended to the leaf's pointer, so the reported line is that of the file name and not of
        // the leaf's opening brace.
        std::string key = leaf.kind == LeafDef::Image ? "/image" : "/svg";
        auto bytes = folder.read(leaf.file);
        if (!bytes) {
            fail(leaf.pointer + key, bytes.error());
            continue;
        }
        if (leaf.kind == LeafDef::Image) {
            // Decoded only to see whether it works; the picture is dropped and the file's original
            // bytes are packed.
            auto img = decode_image(bytes->data(), bytes->size(), leaf.file);
            if (!img) fail(leaf.pointer + key, img.error());
        } else if (!SvgDocument::parse(std::span<const uint8_t>(bytes->data(), bytes->size()), leaf.file)) {
            fail(leaf.pointer + key, leaf.file + " is not an SVG picture this program can draw");
        }
    }
    // Gathers the files the manifest names. A read failure here has no JSON pointer, so the
    // message carries no line.
    for (auto& file : c.manifest.files()) {
        auto bytes = folder.read(file);
        if (bytes)
            c.files.emplace_back(file, std::move(*bytes));
        else
            c.report.problems.push_back(manifest_path + ": " + bytes.error());
    }
    return c;
}

// Lets unique_ptr drop an unfinished archive, so early returns write nothing.
struct ZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};

}  // namespace

PackReport check_bundle(const std::string& src) { return check(src).report; }

PackReport pack_bundle(const std::string& src, const std::string& out) {
    Checked c = check(src);
    if (!c.report.ok()) return c.report;
    // Next to the output, so the rename stays within one directory; the process id keeps two
    // packers running at once from sharing a name.
    std::string temp = out + ".tmp-" + std::to_string(::getpid());
    // A leftover of the same name would make the open below fail, because ZIP_EXCL refuses an
    // existing file.
    std::remove(temp.c_str());
    int code = 0;
    std::unique_ptr<zip_t, ZipDiscard> zip(zip_open(temp.c_str(), ZIP_CREATE | ZIP_EXCL, &code));
    if (!zip) {
        c.report.problems.push_back(out + ": cannot be written");
        return c.report;
    }
    for (auto& [name, bytes] : c.files) {
        // The final 0 leaves ownership of the buffer with c.files: libzip neither copies nor frees
        // it.
        zip_source_t* s = zip_source_buffer(zip.get(), bytes.data(), bytes.size(), 0);
        zip_int64_t index = s ? zip_file_add(zip.get(), name.c_str(), s, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // The archive takes over the source only when adding succeeds; after a failure it must
            // be freed here.
            if (s) zip_source_free(s);
            c.report.problems.push_back(out + ": cannot add " + name + " (" + zip_strerror(zip.get()) + ")");
            return c.report;
        }
        // A fixed time (2000-01-01): equal folders pack to equal bytes.
        zip_file_set_mtime(zip.get(), static_cast<zip_uint64_t>(index), 946684800, 0);
        // Pictures and sounds are compressed already; deflate only what gains from it.
        bool packed = name.ends_with(".png") || name.ends_with(".jpg") || name.ends_with(".jpeg") ||
                      name.ends_with(".ogg") || name.ends_with(".mp3");
        // "cover.png" is stored as it is, "cover.svg" is deflated at level 9. The suffix test is
        // case-sensitive, so "cover.PNG" is deflated too.
        zip_set_file_compression(zip.get(), static_cast<zip_uint64_t>(index),
                                 packed ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
    }
    // Closing writes the archive; the buffers above must live until then.
    zip_t* raw = zip.release();
    // A successful zip_close frees the handle, which is why the unique_ptr gave it up first. After
    // a failure the handle is still open: its error text must be read before zip_discard frees it.
    if (zip_close(raw) != 0) {
        c.report.problems.push_back(out + ": cannot be written (" + zip_strerror(raw) + ")");
        zip_discard(raw);
        std::remove(temp.c_str());
        return c.report;
    }
    // The rename replaces an older output in one step, so a reader finds either the old bundle or
    // the complete new one.
    if (std::rename(temp.c_str(), out.c_str()) != 0) {
        std::remove(temp.c_str());
        c.report.problems.push_back(out + ": cannot be written");
        return c.report;
    }
    // Counts bundle.json too: a manifest naming four files gives 5.
    c.report.files = c.files.size();
    return c.report;
}

}  // namespace llyfr
