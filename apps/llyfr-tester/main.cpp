// llyfr-tester: runs one page of a book, chosen in its window, and runs it again when its files
// change (docs/cli.md).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TesterContent.hpp"
#include "TesterOptions.hpp"
#include "platform/app/AppRunner.hpp"
#include "platform/files/ProgramFolder.hpp"
#include "platform/log/Log.hpp"

namespace {

namespace fs = std::filesystem;

// The window's artwork, packed by the build: build/bin/llyfr-tester, build/share/llyfr-tester.
std::string window_artwork(const char* argv0) {
    return (llyfr::program_folder(argv0).parent_path() / "share" / "llyfr-tester" / "tester.llb")
        .lexically_normal()
        .string();
}

// A chooser's answer: a path as given, relative ones from the tester's folder.
std::string answer_path(const std::string& given, const fs::path& dir) {
    // An empty answer must stay empty: joined to dir it would become the folder's own path, and
    // TesterContent::start would give that to the chooser.
    if (given.empty()) return {};
    fs::path p(given);
    // With dir /b/swf/story, "../x.llb" becomes /b/swf/x.llb. The normalising is textual, so the
    // file need not exist.
    return (p.is_absolute() ? p : dir / p).lexically_normal().string();
}

llyfr::TesterSetup setup(const llyfr::TesterOptions& o, const char* argv0) {
    llyfr::TesterSetup s;
    s.watch = o.watch;
    s.window_artwork = window_artwork(argv0);
    std::error_code ec;
    fs::path given = o.dir.empty() ? fs::current_path(ec) : fs::path(o.dir);
    // Resolves links and requires the folder to exist, so the levels counted below are those of
    // its real place. If the working folder could not be read, given is empty and this fails too.
    fs::path dir = fs::canonical(given, ec);
    if (ec || !fs::is_directory(dir, ec)) {
        s.problem = "The page tester cannot start: its folder " + given.string() + " is not a folder.";
        return s;
    }
    s.dir_on_disk = dir.string();
    fs::path root = dir.parent_path().parent_path();
    // For /b/swf/story the root is /b. For /story the parent and its parent are both "/", which
    // shows there are too few levels above it.
    if (root.empty() || root == dir.parent_path() || dir.parent_path() == dir) {
        s.problem = "The page tester cannot start: " + dir.string() +
                    " does not lie two levels below a book's root (as swf/story does).";
        return s;
    }
    s.book_root = root.string();
    // From the root /b this gives "swf/story", with forward slashes.
    s.folder_in_book = dir.lexically_relative(root).generic_string();
    s.bundle = answer_path(o.bundle, dir);
    s.description = answer_path(o.description, dir);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    llyfr::TesterOptions options;
    auto parsed = llyfr::TesterOptions::parse(args, options);
    if (parsed.outcome == llyfr::RunOptions::Parsed::Help) {
        std::fputs(llyfr::TesterOptions::usage().c_str(), stdout);
        return 0;
    }
    if (parsed.outcome == llyfr::RunOptions::Parsed::Error) {
        std::fprintf(stderr, "llyfr-tester: %s\n%s", parsed.error.c_str(),
                     llyfr::TesterOptions::usage().c_str());
        return 2;
    }
    // A problem in the setup is not tested here: it travels with s into TesterContent::start,
    // which reports it through the host. book_dir is empty in that case.
    llyfr::TesterSetup s = setup(options, argv[0]);
    llyfr::RunOptions run = options.run;
    run.book_dir = s.book_root;

    llyfr::Log::open_state_file("llyfr-tester");
    // The lambda holds its own copy of s, and each content it makes gets a copy of that.
    llyfr::AppRunner runner(run, [s] { return std::make_unique<llyfr::TesterContent>(s); });
    int code = runner.run();
    llyfr::Log::close_file();
    return code;
}
