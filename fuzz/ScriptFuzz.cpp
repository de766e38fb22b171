// Feeds arbitrary text to the script reader (docs/script-format.md) and checks what a run
// relies on: times within their bound, finite coordinates, shot names that stay in the
// shots folder, and an error line inside the text.
//   build-fuzz/bin/fuzz_script -dict=fuzz/ScriptFuzz.dict CORPUS_DIR fuzz/seeds/script

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.hpp"
#include "platform/app/Script.hpp"
#include "platform/log/Log.hpp"

using namespace llyfr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto script = Script::parse(text);
    const Script::Error& error = script.error();
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (!script) {
        fuzz::check(error.line >= 1 && size_t(error.line) <= lines, "an error names a line of the text");
        fuzz::check(!error.message.empty(), "an error says what is wrong");
        return 0;
    }
    int previous = 0;
    for (const ScriptCommand& c : script->commands()) {
        fuzz::check(c.line > previous && size_t(c.line) <= lines, "commands keep their lines, in order");
        previous = c.line;
        fuzz::check(c.seconds >= 0 && c.seconds <= Script::MAX_SECONDS, "times are within their bound");
        fuzz::check(std::isfinite(c.from.x) && std::isfinite(c.from.y) && std::isfinite(c.to.x) &&
                        std::isfinite(c.to.y),
                    "coordinates are finite");
        if (c.kind == ScriptCommand::Shot) {
            fuzz::check(!c.text.empty() && c.text[0] != '.' && c.text.find('/') == std::string::npos &&
                            c.text.find('\0') == std::string::npos,
                        "a shot's file stays in the shots folder");
            fuzz::check(c.text.size() > 4 && c.text.compare(c.text.size() - 4, 4, ".png") == 0,
                        "a shot's file is a .png");
        }
        if (c.kind == ScriptCommand::Key || c.kind == ScriptCommand::Type)
            fuzz::check(!c.text.empty(), "a key or a typed text is given");
    }
    return 0;
}
