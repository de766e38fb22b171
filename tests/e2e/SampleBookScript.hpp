#pragma once
// A script that reads the whole built sample book as a child who taps "listen" hears it: the
// intro, the title, then no more input while the book reads itself to the child, every story
// page block by block (each block's narration heard to its end) and the end page, in Welsh or
// in English. Whole-run tests share it.

#include <string>
#include <vector>

namespace llyfr::test {

// The built sample book.
std::string sample_book();

struct SampleBlock {
    std::string sound;  // relative to the book
    double seconds = 0;
    size_t words = 0;
};

struct SamplePage {
    std::string path;
    std::vector<SampleBlock> blocks;
};

// The story pages and the end page, with their blocks in language `lang`.
std::vector<SamplePage> sample_story(const std::string& lang);

// The reading. With `shots`, a shot is taken on every block about when its narration marks
// words (`<page>_<block>`, the page's path with "/" as "_").
std::string sample_reading_script(const std::vector<SamplePage>& pages, bool english, bool shots = false);

}  // namespace llyfr::test
