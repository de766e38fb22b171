#pragma once
// The command line of a run (docs/cli.md), parsed into plain settings. Parsing does no I/O.

#include <cstdint>
#include <string>
#include <vector>

namespace llyfr {

struct RunOptions {
    // The book folder; empty: the app's default book.
    std::string book_dir;
    bool headless = false;
    std::string script_file;
    std::string shots_dir;
    std::string trace_file;
    // A page path to open instead of the configured start page.
    std::string start_path;
    double fps = 30;
    uint64_t seed = 1;
    std::string data_dir;
    bool verbose = false;
    // Frames through a texture (a GL renderer where there is one) rather than straight into
    // the window's own surface; also LLYFR_GPU=1.
    bool gpu = false;
    std::string applist_server;
    std::string store_probe;
    std::string pictures_dir;

    static constexpr double MAX_FPS = 240;

    struct Parsed;
    // `args` without the program name.
    static Parsed parse(const std::vector<std::string>& args);
    static std::string usage(const std::string& program);
};

struct RunOptions::Parsed {
    enum Outcome { Run, Help, Error } outcome = Run;
    RunOptions options;
    // What was wrong, for Error.
    std::string error;
};

}  // namespace llyfr
