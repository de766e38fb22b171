// llyfr-pack: checks a bundle and packs it into one .llb zip.
//   llyfr-pack SRC.llb OUT.llb     check and write the zip
//   llyfr-pack --check SRC.llb     check only
// SRC is a bundle folder or a bundle packed already. Problems go to stderr as
// "file:line: message"; the exit status is 1 when there was any, 2 for a wrong command line.

#include <cstdio>
#include <string>

#include "platform/bundle/BundlePacker.hpp"
#include "platform/log/Log.hpp"

namespace {

const char* const USAGE =
    "usage: llyfr-pack SRC.llb OUT.llb     check the bundle SRC and pack it into OUT\n"
    "       llyfr-pack --check SRC.llb     check only\n"
    "SRC is a bundle folder or a packed bundle. Problems go to stderr as FILE:LINE: message;\n"
    "the exit status is 1 when there was any.\n";

int usage() {
    std::fputs(USAGE, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    // Decoders log their own reasons too; the report below says everything once.
    llyfr::Log::set_stderr_enabled(false);
    bool check_only = argc == 3 && std::string(argv[1]) == "--check";
    if (!check_only && (argc != 3 || argv[1][0] == '-')) return usage();
    std::string src = check_only ? argv[2] : argv[1];
    while (src.size() > 1 && src.back() == '/') src.pop_back();
    llyfr::PackReport report = check_only ? llyfr::check_bundle(src) : llyfr::pack_bundle(src, argv[2]);
    for (auto& p : report.problems) std::fprintf(stderr, "%s\n", p.c_str());
    if (!report.ok()) return 1;
    if (!check_only) std::printf("%s: %zu files packed into %s\n", src.c_str(), report.files, argv[2]);
    return 0;
}
