#pragma once
// What the checks of one page description share: the file they report about, the fresh
// instance of the page's bundle that names are looked up on, the book (files, other pages)
// and the lookups every kind of entry makes (a clip by path, a frame of it, a page to go to).
// The checks of each kind of entry are in EntryChecks.hpp.

#include <string>
#include <vector>

#include "book/check/CheckMessage.hpp"
#include "book/description/PageDescription.hpp"
#include "book/navigation/PageTypeRegistry.hpp"

namespace llyfr {
class BookFiles;
class Clip;
}  // namespace llyfr

namespace llyfr::book {

class DescriptionCheck {
public:
    // `root` is null when the page's bundle could not be read (its own message has been
    // given); the entries' names are then not looked up. Findings are appended to `messages`.
    DescriptionCheck(const BookFiles& book, const PageTypeRegistry& page_types, std::string file, Clip* root,
                     std::vector<CheckMessage>& messages)
        : _book(book), _page_types(page_types), _file(std::move(file)), _root(root), _messages(messages) {}

    const BookFiles& book() const { return _book; }
    const PageTypeRegistry& page_types() const { return _page_types; }
    const std::string& file() const { return _file; }
    Clip* root() const { return _root; }

    void add(CheckMessage m) { _messages.push_back(std::move(m)); }
    void error(int line, std::string message) {
        _messages.push_back({_file, line, std::move(message), false});
    }
    void warn(int line, std::string message) { _messages.push_back({_file, line, std::move(message), true}); }

    // Does the book hold the page's bundle (a packed file or a folder)?
    bool page_exists(const std::string& page_path) const;
    // The clip at `path` in the bundle; an error (naming `what`) when it names nothing or
    // something else. Only while there is a root.
    Clip* find_clip(const std::string& path, int line, const std::string& what);
    // A frame of `clip` (found at `path`): an error when it has no such frame. With
    // `page_change`, a label that looks like a page path gets a warning instead (the author
    // left out the frame of change_page:frame:page:transition).
    void check_frame(const Clip& clip, const std::string& path, const FrameRef& ref, int line,
                     const std::string& what, bool page_change = false);
    // A page to go to: an existing page, "page_back" or "refresh". As the tester runs the page,
    // also a warning: the tester opens no other page.
    void check_target(const std::string& target, int line, const std::string& what);

    // [SECTION] the page tester's reading (llyfr-check --page)
    // The tester's folder, from the book's root ("swf/story"); empty: the book's reading.
    void set_tester_folder(std::string folder) { _tester_folder = std::move(folder); }
    bool as_tester() const { return !_tester_folder.empty(); }
    // Where the tester reads the narration `path` (its path from the folder after "../../");
    // empty when that leaves the book.
    std::string tester_narration(const std::string& path) const;
    // Where the tester finds the music `path`: the folder's file, else the one two levels up;
    // empty when there is neither.
    std::string tester_music(const std::string& path) const;

private:
    const BookFiles& _book;
    const PageTypeRegistry& _page_types;
    std::string _file;
    Clip* _root;
    std::vector<CheckMessage>& _messages;
    std::string _tester_folder;
};

// `s` in double quotes, as messages show names.
std::string quote(const std::string& s);

}  // namespace llyfr::book
