#pragma once
// The page tester as the content of a run: its Main with the book's page types in their tester
// mode, the window's artwork found beside the program, and the choosers' given answers.

#include <memory>
#include <string>

#include "book/navigation/PageTypeRegistry.hpp"
#include "book/tester/Main.hpp"
#include "platform/app/AppContent.hpp"

namespace llyfr {

struct TesterSetup {
    // The tester's folder as given and as found: in the file system, and from the book's root
    // (two levels above it). `problem` says why there is no book to run in.
    std::string dir_on_disk;
    std::string folder_in_book;
    std::string book_root;
    std::string problem;
    // The answers of the two choosers (full paths), and the window's artwork file.
    std::string bundle, description;
    std::string window_artwork;
    bool watch = true;
};

class TesterContent final : public AppContent {
public:
    explicit TesterContent(TesterSetup setup) : _setup(std::move(setup)) {}
    void start(AppHost& host) override;
    void shutdown() override;

private:
    TesterSetup _setup;
    book::PageTypeRegistry _page_types;
    std::unique_ptr<book::tester::Main> _main;
};

}  // namespace llyfr
