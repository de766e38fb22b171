#pragma once
// The installed book, read-only: a folder, or one zip file of the same content. Paths are
// relative to its top ("xml/settings.xml", "swf/story/story_1.llb").

#include "platform/files/FileSource.hpp"

namespace llyfr {

class BookFiles {
public:
    // An empty book: every read fails with a clear reason.
    BookFiles();
    // A folder or a zip file; a path that is neither gives an empty book and `error()` says why.
    explicit BookFiles(const std::string& folder_or_zip);

    const FileSourcePtr& source() const { return _source; }
    Result<Bytes> read(std::string_view path, size_t max_bytes = FileSource::DEFAULT_MAX_BYTES) const {
        return _source->read(path, max_bytes);
    }
    bool is_file(std::string_view path) const { return _source->is_file(path); }
    bool is_folder(std::string_view path) const { return _source->is_folder(path); }
    Result<FolderListing> list(std::string_view folder) const { return _source->list(folder); }
    // A source for the folder at `path` inside the book (a bundle folder), or why not.
    Result<FileSourcePtr> folder(std::string_view path) const;
    const std::string& location() const { return _location; }
    const std::string& error() const { return _error; }

private:
    FileSourcePtr _source;
    std::string _location;
    std::string _error;
};

}  // namespace llyfr
