#pragma once
// The page tester's own command line: its folder, the files that answer its choosers, and
// whether it watches them; every other option is the player's (RunOptions), except `--book`
// and `--start`, which the folder decides.

#include <string>
#include <vector>

#include "platform/app/RunOptions.hpp"

namespace llyfr {

struct TesterOptions {
    // The tester's folder; empty: the working folder.
    std::string dir;
    // Answers to the two choosers, given without a dialog; relative paths are from `dir`.
    std::string bundle;
    std::string description;
    bool watch = true;
    RunOptions run;

    struct Parsed {
        RunOptions::Parsed::Outcome outcome = RunOptions::Parsed::Run;
        std::string error;
    };
    // `args` without the program name. Parsing does no I/O.
    static Parsed parse(const std::vector<std::string>& args, TesterOptions& out);
    static std::string usage();
};

}  // namespace llyfr
