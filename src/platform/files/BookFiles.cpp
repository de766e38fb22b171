/*
 * Decides once, in the constructor, what stands behind the book: a folder on disk, a zip archive,
 * or a source that refuses every read with a reason. Each constructor leaves _source set, so the
 * forwarding calls in the header need no null check. folder() hands out a narrower source for one
 * folder of the book.
 */
#include "platform/files/BookFiles.hpp"

#include <sys/stat.h>

#include "platform/files/FolderSource.hpp"
#include "platform/files/PathGuard.hpp"
#include "platform/files/SubSource.hpp"
#include "platform/files/ZipSource.hpp"

namespace llyfr {

namespace {
// Takes the place of a book that could not be opened. Its failures put the path before the reason,
// as in "a.xml: no book folder is set".
class NoFiles : public FileSource {
public:
    explicit NoFiles(std::string why) : _why(std::move(why)) {}
    Result<Bytes> read(std::string_view path, size_t) const override {
        return Result<Bytes>::failure(std::string(path) + ": " + _why);
    }
    bool is_file(std::string_view) const override { return false; }
    bool is_folder(std::string_view) const override { return false; }
    Result<FolderListing> list(std::string_view folder) const override {
        return Result<FolderListing>::failure(std::string(folder) + ": " + _why);
    }
    std::string describe() const override { return "(no book)"; }

private:
    std::string _why;
};
}  // namespace

// Only the reads carry the reason here; error() stays empty, since no path was given that could be
// wrong.
BookFiles::BookFiles() : _source(std::make_shared<NoFiles>("no book folder is set")) {}

// location() keeps the path as given, even when opening it fails. stat follows links, so a link to
// a folder counts as a folder.
BookFiles::BookFiles(const std::string& folder_or_zip) : _location(folder_or_zip) {
    struct stat st {};
    if (!folder_or_zip.empty() && ::stat(folder_or_zip.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        _source = std::make_shared<FolderSource>(folder_or_zip);
        return;
    }
    if (!folder_or_zip.empty() && ::stat(folder_or_zip.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        auto zip = ZipSource::open_file(folder_or_zip);
        // An archive that opens but has no entries is not taken as a book; it goes on to the
        // messages below.
        if (zip && (*zip)->entry_count() > 0) {
            _source = *zip;
            return;
        }
        // Say what is wrong with the file rather than that the book lacks its settings.
        if (st.st_size == 0)
            _error = folder_or_zip + " is an empty file";
        else if (zip)
            _error = folder_or_zip + " is a zip archive with no files in it";
        else
            _error = zip.error();
    } else {
        _error =
            folder_or_zip.empty() ? "no book folder is set" : "book " + folder_or_zip + " does not exist";
    }
    // The same text serves error() and every later read, so both give one reason.
    _source = std::make_shared<NoFiles>(_error);
}

Result<FileSourcePtr> BookFiles::folder(std::string_view path) const {
    // Normalised before anything else, because the folder check, the message and the new source
    // all use this form of the path.
    auto norm = normalise_relative_path(path);
    if (!norm) return Result<FileSourcePtr>::failure(norm.error());
    if (!_source->is_folder(*norm))
        return Result<FileSourcePtr>::failure(*norm + " is not a folder of the book");
    // A folder on disk is read directly, so its own links are checked against it.
    if (auto* f = dynamic_cast<const FolderSource*>(_source.get())) {
        auto full = f->full_path(*norm);
        if (!full) return Result<FileSourcePtr>::failure(full.error());
        return FileSourcePtr(std::make_shared<FolderSource>(*full));
    }
    // Other sources, such as a zip, have no folder on disk to open, so the result is built on the
    // book's own source and the normalised path.
    return FileSourcePtr(std::make_shared<SubSource>(_source, *norm));
}

}  // namespace llyfr
