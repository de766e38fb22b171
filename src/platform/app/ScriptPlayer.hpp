#pragma once
// Plays a script tick by tick: before each tick it queues that tick's input and carries out
// the commands that take no time (shot, quit). How many ticks each command takes is fixed by
// the tick rate alone, so a script replays identically.

#include <cstddef>
#include <functional>

#include "platform/app/Script.hpp"

namespace llyfr {

class InputRouter;

class ScriptPlayer {
public:
    struct Hooks {
        // A command starts (the trace names it).
        std::function<void(const ScriptCommand&)> started;
        // `shot NAME`: a picture of the screen as it is now.
        std::function<void(const ScriptCommand&)> shot;
        // `key NAME`: true when the runner took the key itself (it then goes to no input).
        std::function<bool(const ScriptCommand&)> key;
    };

    ScriptPlayer(const Script& script, double ticks_per_second, Hooks hooks);

    enum class Step { Tick, End };
    // Queues the input of the next tick. End: the script is over (its end, or `quit`); no
    // tick is to run for it.
    Step before_tick(InputRouter& input);
    // Ticks a command takes.
    static long ticks_of(const ScriptCommand& c, double ticks_per_second);

private:
    const Script& _script;
    double _fps;
    Hooks _hooks;
    size_t _index = 0;
    long _tick = 0;  // ticks of the current command already queued
};

}  // namespace llyfr
