/*
 * Splits the command line in two: the tester's own options are taken out in one pass over the
 * arguments, and what is left goes to RunOptions::parse in its original order. An outcome other
 * than Run from that parser, help included, is passed on as this one's result. The first error
 * ends the parse, and by then fields of out may already be set.
 */
#include "TesterOptions.hpp"

namespace llyfr {

TesterOptions::Parsed TesterOptions::parse(const std::vector<std::string>& args, TesterOptions& out) {
    Parsed p;
    auto fail = [&](std::string why) {
        p.outcome = RunOptions::Parsed::Error;
        p.error = std::move(why);
        return p;
    };
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i], value;
        bool inline_value = false;
        // Only the first '=' splits, so "--dir=/a=b" gives the option "--dir" and the value
        // "/a=b". An argument that does not begin with "--" is left whole.
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inline_value = true;
        }
        // Tested after the split, so "--book=x" is refused just as "--book x" is.
        if (arg == "--book" || arg == "--start")
            return fail(
                arg +
                " is not an option of the page tester: its folder (--dir) decides the book and the page");
        if (arg == "--no-watch") {
            if (inline_value) return fail("--no-watch takes no value");
            out.watch = false;
            continue;
        }
        std::string* field = arg == "--dir"           ? &out.dir
                             : arg == "--bundle"      ? &out.bundle
                             : arg == "--description" ? &out.description
                                                      : nullptr;
        if (!field) {
            // The argument goes on as it was written, not the split copy, so "--fps=30" stays in
            // one piece. For "--fps 30" both words come through here, one after the other, and
            // stay neighbours in rest.
            rest.push_back(args[i]);
            continue;
        }
        if (!inline_value) {
            if (i + 1 >= args.size()) return fail(arg + " needs a value");
            // Advancing i consumes the value, so the loop does not look at it again as an option.
            value = args[++i];
        }
        // Catches "--dir=" as well as an empty separate argument; an empty field therefore means
        // the option was not given. A repeated option overwrites the earlier value.
        if (value.empty()) return fail(arg + " needs a value");
        *field = value;
    }
    auto run = RunOptions::parse(rest);
    if (run.outcome != RunOptions::Parsed::Run) {
        p.outcome = run.outcome;
        p.error = run.error;
        return p;
    }
    out.run = run.options;
    return p;
}

std::string TesterOptions::usage() {
    return "usage: llyfr-tester [--dir DIR] [--bundle FILE] [--description FILE] [--no-watch]\n"
           "       [--headless] [--script FILE] [--shots DIR] [--trace FILE] [--fps N] [--seed N]\n"
           "       [--data-dir DIR] [--pictures-dir DIR] [--verbose]\n"
           "\n"
           "Runs one page of a book: a bundle and a description chosen in its window, both in DIR,\n"
           "which lies two levels below the book's root (swf/story). Saving either file, F5 and the\n"
           "reload button run the page again.\n"
           "\n"
           "  --dir DIR             the tester's folder (default: the working folder)\n"
           "  --bundle FILE         answers the bundle's chooser without a dialog (from DIR)\n"
           "  --description FILE    answers the description's chooser without a dialog (from DIR)\n"
           "  --no-watch            do not run the page again when its files change\n"
           "  --headless            no window: virtual clock, null audio\n"
           "  --script FILE         run the commands of FILE (docs/script-format.md)\n"
           "  --shots DIR           where the script's `shot NAME` pictures go (NAME.png)\n"
           "  --trace FILE          write the run's events as JSON lines (docs/trace-format.md)\n"
           "  --fps N               ticks a second (default 30)\n"
           "  --seed N              seed of the random source (default 1)\n"
           "  --data-dir DIR        the private data folder (the tester's settings store)\n"
           "  --pictures-dir DIR    where saved pictures go\n"
           "  --verbose             more log lines\n";
}

}  // namespace llyfr
