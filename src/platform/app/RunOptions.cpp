/*
 * Turns the argument list into a settings struct in one pass from left to right, and holds the
 * usage text. The outcome starts as Run; the first bad argument or help request ends the pass, so
 * what follows it goes unread. An option given twice keeps its last value. Text options are stored
 * through a table of member pointers, while flags and the two numbers have branches of their own.
 */
#include "platform/app/RunOptions.hpp"

#include <charconv>
#include <cmath>
#include <map>

namespace llyfr {

namespace {

// Takes the whole string or fails: from_chars reads 30 from "30x" but stops short of the end. It
// also reads "inf" and "nan", which isfinite turns away. `out` may already be changed when this
// returns false.
bool parse_double(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

// from_chars takes no sign for an unsigned type, so "-1" fails, as does a number too big for 64
// bits.
bool parse_u64(const std::string& s, uint64_t& out) {
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return !s.empty() && r.ec == std::errc() && r.ptr == end;
}

}  // namespace

RunOptions::Parsed RunOptions::parse(const std::vector<std::string>& args) {
    Parsed p;
    RunOptions& o = p.options;
    auto fail = [&](std::string why) {
        p.outcome = Parsed::Error;
        p.error = std::move(why);
        return p;
    };

    // A row here is enough for a new text option to be parsed; the usage text is written by hand
    // and needs its own line.
    std::map<std::string, std::string RunOptions::*> texts = {
        {"--book", &RunOptions::book_dir},
        {"--script", &RunOptions::script_file},
        {"--shots", &RunOptions::shots_dir},
        {"--trace", &RunOptions::trace_file},
        {"--start", &RunOptions::start_path},
        {"--data-dir", &RunOptions::data_dir},
        {"--applist-server", &RunOptions::applist_server},
        {"--store-probe", &RunOptions::store_probe},
        {"--pictures-dir", &RunOptions::pictures_dir},
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inline_value = false;
        // Split at the first '=' only, so "--book=a=b" gives the value "a=b".
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inline_value = true;
        }
        if (arg == "--help" || arg == "-h") {
            p.outcome = Parsed::Help;
            return p;
        }
        if (arg == "--headless" || arg == "--verbose" || arg == "--gpu") {
            if (inline_value) return fail(arg + " takes no value");
            (arg == "--headless" ? o.headless : arg == "--verbose" ? o.verbose : o.gpu) = true;
            continue;
        }
        bool known = texts.count(arg) || arg == "--fps" || arg == "--seed";
        if (!known) return fail("unknown option " + args[i]);
        if (!inline_value) {
            if (i + 1 >= args.size()) return fail(arg + " needs a value");
            // Stepping `i` here keeps the value from being read as an option in the next round. It
            // is taken as it stands, even if it begins with "--".
            value = args[++i];
        }
        if (value.empty()) return fail(arg + " needs a value");
        if (arg == "--fps") {
            // The 240 in the message is typed out and must change together with MAX_FPS.
            if (!parse_double(value, o.fps) || !(o.fps > 0) || o.fps > MAX_FPS)
                return fail("--fps wants a number of ticks a second above 0 and at most 240, not \"" + value +
                            "\"");
        } else if (arg == "--seed") {
            if (!parse_u64(value, o.seed)) return fail("--seed wants a whole number, not \"" + value + "\"");
        } else {
            // `at` cannot throw here: `known` let through just the table's names and the two
            // numeric options handled above.
            o.*texts.at(arg) = value;
        }
    }
    return p;
}

std::string RunOptions::usage(const std::string& program) {
    return "usage: " + program +
           " [--book DIR] [--headless] [--script FILE] [--shots DIR] [--trace FILE]\n"
           "       [--start PATH] [--fps N] [--seed N] [--data-dir DIR] [--verbose]\n"
           "       [--applist-server URL] [--store-probe URL] [--pictures-dir DIR] [--gpu]\n"
           "\n"
           "  --book DIR            the book to open (default: the built sample book)\n"
           "  --headless            no window: virtual clock, null audio\n"
           "  --script FILE         run the commands of FILE (docs/script-format.md)\n"
           "  --shots DIR           where the script's `shot NAME` pictures go (NAME.png)\n"
           "  --trace FILE          write the run's events as JSON lines (docs/trace-format.md)\n"
           "  --start PATH          open the book at this page path\n"
           "  --fps N               ticks a second (default 30)\n"
           "  --seed N              seed of the random source (default 1)\n"
           "  --data-dir DIR        the private data folder (settings, page-view outbox)\n"
           "  --verbose             more log lines\n"
           "  --applist-server URL  address of the other-apps list server\n"
           "  --store-probe URL     address probed before a store link is opened\n"
           "  --pictures-dir DIR    where saved pictures go\n"
           "  --gpu                 show frames through a texture (GL where there is one)\n"
           "                        rather than straight in the window (also LLYFR_GPU=1)\n";
}

}  // namespace llyfr
