#pragma once
// The built sample book started as the player starts it (toolbar and menus included), on one
// of its pages, and run until that page is on show, headless, with its data in a scratch
// folder. For benchmarks of the whole book at work.

#include <memory>
#include <string>

#include "SamplePage.hpp"
#include "Scratch.hpp"
#include "book/navigation/PageTypeRegistry.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "book/shell/Main.hpp"
#include "platform/Platform.hpp"

namespace llyfr::bench {

struct StartedBook {
    Platform platform;
    book::PageTypeRegistry types;
    std::unique_ptr<book::Main> main;
    int shown = 0;  // "page_shown" events so far

    static PlatformConfig config(const Scratch& s) {
        PlatformConfig c;
        c.book_dir = sample_book();
        c.data_dir = (s.dir / "data").string();
        return c;
    }
    // Gives up after 100 ticks: `shown` then says whether the page came.
    StartedBook(const Scratch& s, const std::string& page) : platform(config(s)) {
        book::add_book_page_types(types);
        platform.trace().subscribe([this](const std::string& line) {
            if (line.find("\"event\":\"page_shown\"") != std::string::npos) ++shown;
        });
        book::MainOptions o;
        o.start_path = page;
        main = std::make_unique<book::Main>(platform, types, o);
        main->start();
        for (int i = 0; i < 100 && !shown; ++i) platform.step();
    }
    ~StartedBook() { main->shutdown(); }
    StartedBook(const StartedBook&) = delete;
    StartedBook& operator=(const StartedBook&) = delete;
};

}  // namespace llyfr::bench
