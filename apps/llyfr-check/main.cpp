// llyfr-check: checks a whole book (a folder or one zip of it) the way the runtime reads it.
//   llyfr-check DIR
// Every finding goes to stdout as "file:line: message" (warnings as "file:line: warning: ...");
// a count goes to stderr. The exit status is 1 when there was any error, 2 when the book
// cannot be opened or the command line is wrong, else 0 (warnings alone pass).

#include <cstdio>
#include <string>

#include "book/check/BookCheck.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "platform/files/BookFiles.hpp"
#include "platform/log/Log.hpp"

namespace {
const char* const USAGE =
    "usage: llyfr-check DIR\n"
    "Checks the book DIR (a folder, or one zip of it) the way the runtime reads it. Findings go\n"
    "to stdout as FILE:LINE: message; the exit status is 1 when there was an error.\n";
}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (argc != 2 || std::string(argv[1]).empty() || argv[1][0] == '-') {
        std::fputs(USAGE, stderr);
        return 2;
    }
    // The readers log their own reasons too; the report says everything once.
    llyfr::Log::set_stderr_enabled(false);
    llyfr::BookFiles book(argv[1]);
    if (!book.error().empty()) {
        std::fprintf(stderr, "llyfr-check: %s\n", book.error().c_str());
        return 2;
    }
    llyfr::book::PageTypeRegistry page_types;
    llyfr::book::add_book_page_types(page_types);
    llyfr::book::BookCheck check(book, page_types);
    check.run();
    for (auto& m : check.messages()) std::printf("%s\n", m.text().c_str());
    // A clean book says nothing, like a compiler.
    if (!check.messages().empty())
        std::fprintf(stderr, "llyfr-check: %zu error%s, %zu warning%s\n", check.error_count(),
                     check.error_count() == 1 ? "" : "s", check.warning_count(),
                     check.warning_count() == 1 ? "" : "s");
    return check.error_count() > 0 ? 1 : 0;
}
