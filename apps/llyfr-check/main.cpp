// llyfr-check: checks a whole book (a folder or one zip of it) the way the runtime reads it.
//   llyfr-check DIR
//   llyfr-check --page BUNDLE DESCRIPTION   (one page, as the page tester runs it)
// Every finding goes to stdout as "file:line: message" (warnings as "file:line: warning: ...");
// a count goes to stderr. The exit status is 1 when there was any error, 2 when the book
// cannot be opened or the command line is wrong, else 0 (warnings alone pass).

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "book/check/BookCheck.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "book/shell/SubMenuKinds.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/log/Log.hpp"

namespace {
const char* const USAGE =
    "usage: llyfr-check DIR\n"
    "       llyfr-check --page BUNDLE DESCRIPTION\n"
    "Checks the book DIR (a folder, or one zip of it) the way the runtime reads it, or one page's\n"
    "bundle with one description, in a book whose root lies two folders above the bundle's\n"
    "(swf/games/game_1.llb). Findings go to stdout as FILE:LINE: message; the exit status is 1\n"
    "when there was an error.\n";

namespace fs = std::filesystem;

// A page pair named from the book's root, which lies two levels above the bundle's folder.
struct PagePair {
    std::string root, bundle, description;
};
std::optional<PagePair> page_pair(const std::string& bundle, const std::string& description) {
    std::error_code ec;
    fs::path b = fs::absolute(bundle, ec).lexically_normal();
    fs::path d = fs::absolute(description, ec).lexically_normal();
    if (ec || b.filename().empty()) return std::nullopt;
    fs::path root = b.parent_path().parent_path().parent_path();
    fs::path rb = b.lexically_relative(root), rd = d.lexically_relative(root);
    if (root.empty() || rb.empty() || rd.empty() || *rd.begin() == "..") return std::nullopt;
    return PagePair{root.string(), rb.generic_string(), rd.generic_string()};
}
}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    bool one_page = argc == 4 && std::string(argv[1]) == "--page";
    if (!one_page && (argc != 2 || std::string(argv[1]).empty() || argv[1][0] == '-')) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    std::optional<PagePair> pair;
    if (one_page) {
        pair = page_pair(argv[2], argv[3]);
        if (!pair) {
            std::fprintf(
                stderr,
                "llyfr-check: %s and %s must lie in one book, the bundle two folders below its root\n",
                argv[2], argv[3]);
            return 2;
        }
    }
    // The readers log their own reasons too; the report says everything once.
    llyfr::Log::set_stderr_enabled(false);
    llyfr::BookFiles book(pair ? pair->root : argv[1]);
    if (!book.error().empty()) {
        std::fprintf(stderr, "llyfr-check: %s\n", book.error().c_str());
        return 2;
    }
    llyfr::book::PageTypeRegistry page_types;
    llyfr::book::add_book_page_types(page_types);
    llyfr::book::SubMenuRegistry submenu_kinds;
    llyfr::book::add_submenu_kinds(submenu_kinds);
    llyfr::book::BookCheck check(book, page_types, &submenu_kinds);
    if (pair)
        check.check_pair(pair->bundle, pair->description);
    else
        check.run();
    for (auto& m : check.messages()) std::printf("%s\n", m.text().c_str());
    // A clean book says nothing, like a compiler.
    if (!check.messages().empty())
        std::fprintf(stderr, "llyfr-check: %zu error%s, %zu warning%s\n", check.error_count(),
                     check.error_count() == 1 ? "" : "s", check.warning_count(),
                     check.warning_count() == 1 ? "" : "s");
    return check.error_count() > 0 ? 1 : 0;
}
