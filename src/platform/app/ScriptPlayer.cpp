/*
 * Walks the command list and turns it into input calls, one tick's worth for each call of
 * `before_tick`, which belongs before the tick it feeds. `_index` is the current command and
 * `_tick` counts the ticks of it already handed out. Commands of zero ticks are dealt with inside
 * the same call, until one needs a tick or the list ends.
 */
#include "platform/app/ScriptPlayer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/input/InputRouter.hpp"

namespace llyfr {

// The script is kept by reference, so it must outlive the player.
ScriptPlayer::ScriptPlayer(const Script& script, double ticks_per_second, Hooks hooks)
    : _script(script), _fps(ticks_per_second), _hooks(std::move(hooks)) {}

long ScriptPlayer::ticks_of(const ScriptCommand& c, double fps) {
    switch (c.kind) {
        case ScriptCommand::Wait:
            // Rounded to whole ticks: at 30 a second, 0.5 s is 15 ticks and 0.01 s is none.
            return std::lround(c.seconds * fps);
        // Press in one tick, release in the next: pressed looks show for a tick.
        case ScriptCommand::Tap:
            return 2;
        // Press, then one move per tick of the drag; the last move comes with the release.
        case ScriptCommand::Drag:
            // At 30 a second, 0.5 s gives 15 moves and the press, 16 ticks. The max leaves a drag
            // of 0 s one move, 2 ticks in all.
            return std::max(1L, std::lround(c.seconds * fps)) + 1;
        case ScriptCommand::Shot:
        case ScriptCommand::Quit:
            return 0;
        default:
            return 1;
    }
}

ScriptPlayer::Step ScriptPlayer::before_tick(InputRouter& input) {
    const auto& cmds = _script.commands();
    while (_index < cmds.size()) {
        const ScriptCommand& c = cmds[_index];
        long total = ticks_of(c, _fps);
        // `_tick` is 0 only before a command's first tick, so a long wait is reported once.
        if (_tick == 0 && _hooks.started) _hooks.started(c);
        if (c.kind == ScriptCommand::Quit) {
            // Moving to the end makes later calls return End as well.
            _index = cmds.size();
            return Step::End;
        }
        if (total == 0) {
            if (c.kind == ScriptCommand::Shot && _hooks.shot) _hooks.shot(c);
            ++_index;
            _tick = 0;
            continue;
        }
        long k = _tick++;  // 0-based tick within the command
        switch (c.kind) {
            case ScriptCommand::Tap:
                if (k == 0) {
                    input.move(c.from);
                    input.press(c.from);
                } else {
                    input.release(c.from);
                }
                break;
            case ScriptCommand::Press:
                input.press(c.from);
                break;
            case ScriptCommand::Move:
                input.move(c.from);
                break;
            case ScriptCommand::Release:
                input.release(c.from);
                break;
            case ScriptCommand::Drag: {
                long n = total - 1;
                if (k == 0) {
                    input.move(c.from);
                    input.press(c.from);
                } else {
                    double f = double(k) / double(n);
                    Point p{c.from.x + (c.to.x - c.from.x) * f, c.from.y + (c.to.y - c.from.y) * f};
                    // Lands on the exact end point, free of rounding in the sum above.
                    if (k == n) p = c.to;
                    input.move(p);
                    if (k == n) input.release(p);
                }
                break;
            }
            case ScriptCommand::Key:
                // A key the hook took still uses up its tick.
                if (_hooks.key && _hooks.key(c)) break;
                input.key_down(c.text);
                input.key_up(c.text);
                break;
            case ScriptCommand::Type:
                input.text(c.text);
                break;
            default:
                break;
        }
        if (_tick >= total) {
            ++_index;
            _tick = 0;
        }
        return Step::Tick;
    }
    return Step::End;
}

}  // namespace llyfr
