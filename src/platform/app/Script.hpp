#pragma once
// A script that drives a run (docs/script-format.md): one command a line, read whole before
// the run starts so that a bad line stops it before anything happens.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Geometry.hpp"
#include "platform/core/Result.hpp"

namespace llyfr {

struct ScriptCommand {
    enum Kind { Wait, Tap, Press, Move, Release, Drag, Key, Type, Shot, Quit };
    Kind kind = Wait;
    int line = 0;
    // The line as written, without the comment (for the trace).
    std::string source;
    Point from, to;       // tap, press, move, release use `from`
    Seconds seconds = 0;  // wait, drag
    std::string text;     // key name, typed text, shot file name (with .png)
};

class Script {
public:
    struct Error {
        int line = 0;  // 0: the file as a whole
        std::string message;
    };
    // Waits and drags longer than this are refused: a typing slip must not run for days.
    static constexpr Seconds MAX_SECONDS = 3600;
    static constexpr size_t MAX_BYTES = 4 << 20;

    // A failure names the line and what is wrong with it.
    static Result<Script, Error> parse(std::string_view text);
    static Result<Script, Error> load(const std::string& path);

    const std::vector<ScriptCommand>& commands() const { return _commands; }
    // The line of the first `shot`, or 0.
    int first_shot_line() const;

private:
    std::vector<ScriptCommand> _commands;
};

}  // namespace llyfr
