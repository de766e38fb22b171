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
#include "platform/log/Log.hpp"

namespace {

namespace fs = std::filesystem;

// The built sample book sits beside the programs: build/bin/llyfr, build/books/sample.
std::string default_book_dir(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    return (exe.parent_path().parent_path() / "books" / "sample").lexically_normal().string();
}

// The log file lives in the state folder ($XDG_STATE_HOME/llyfr, else ~/.local/state/llyfr).
std::string log_file_path() {
    const char* state = std::getenv("XDG_STATE_HOME");
    fs::path base;
    if (state && *state)
        base = state;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "state";
    else
        return {};
    return (base / "llyfr" / "llyfr.log").string();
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

    if (auto path = log_file_path(); !path.empty()) {
        std::error_code ec;
        // Past 1 MB the log moves aside to .old, so it never grows without end.
        if (fs::file_size(path, ec) > (1u << 20)) fs::rename(path, path + ".old", ec);
        llyfr::Log::open_file(path);
    }

    llyfr::AppRunner runner(options, [] { return std::make_unique<llyfr::BookContent>(); });
    int code = runner.run();
    llyfr::Log::close_file();
    return code;
}
