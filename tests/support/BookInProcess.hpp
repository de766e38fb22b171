#pragma once
// The book's own Main made and started in this process, on a platform the caller owns: for
// tests and benchmarks that reach into the running book (its toolbar, its pages, its mixer).

#include <string>

#include "book/navigation/PageTypeRegistry.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "book/shell/Main.hpp"
#include "platform/Platform.hpp"

namespace llyfr::test {

// Every page type of the book, registered before a Main is made from them.
struct BookPageTypes {
    book::PageTypeRegistry types;
    BookPageTypes() { book::add_book_page_types(types); }
};

struct BookInProcess : BookPageTypes {
    Platform& platform;
    book::Main main;

    static book::MainOptions starting_at(const std::string& path) {
        book::MainOptions o;
        o.start_path = path;
        return o;
    }
    // Starts the book at `start_path` and steps it until its first page runs, at most 100 ticks
    // (`running()` says whether it did).
    BookInProcess(Platform& p, const std::string& start_path)
        : platform(p), main(p, types, starting_at(start_path)) {
        main.start();
        for (int i = 0; i < 100 && !main.running(); ++i) platform.step();
    }
    bool running() const { return main.running(); }
};

}  // namespace llyfr::test
