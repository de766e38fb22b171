/*
 * Enabling replaces the listeners with four null handlers, which only stop the events travelling.
 */
#include "book/buttons/EmptyButton.hpp"

#include "platform/input/PointerEvent.hpp"

namespace llyfr::book {

void EmptyButton::enableBtn() {
    _listeners.disconnect_all();
    for (const char* type : {pointer::DOWN, pointer::UP, pointer::OUT, pointer::TAP}) listen(type, nullptr);
}

}  // namespace llyfr::book
