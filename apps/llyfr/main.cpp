// llyfr: opens a book in a window, or runs it headless on the virtual clock (docs/cli.md).

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BookContent.hpp"
#include "platform/app/AppRunner.hpp"
#include "platform/files/ProgramFolder.hpp"
#include "platform/log/Log.hpp"

namespace {

// The built sample book sits beside the programs: build/bin/llyfr, build/books/sample.
std::string default_book_dir(const char* argv0) {
    return (llyfr::program_folder(argv0).parent_path() / "books" / "sample").lexically_normal().string();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = llyfr::RunOptions::parse(args);
    if (parsed.outcome == llyfr::RunOptions::Parsed::Help) {
        std::fputs(llyfr::RunOptions::usage("llyfr").c_str(), stdout);
        return 0;
    }
    if (parsed.outcome == llyfr::RunOptions::Parsed::Error) {
        std::fprintf(stderr, "llyfr: %s\n%s", parsed.error.c_str(),
                     llyfr::RunOptions::usage("llyfr").c_str());
        return 2;
    }
    llyfr::RunOptions options = parsed.options;
    if (options.book_dir.empty()) options.book_dir = default_book_dir(argv[0]);

    llyfr::Log::open_state_file("llyfr");
    llyfr::AppRunner runner(options, [] { return std::make_unique<llyfr::BookContent>(); });
    int code = runner.run();
    llyfr::Log::close_file();
    return code;
}
