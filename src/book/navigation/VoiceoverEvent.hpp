#pragma once
// The settings screen's narration switch, on its way up to Main and on to the page loader,
// which applies it to the page on show.

#include <any>

#include "platform/core/Event.hpp"

namespace llyfr::book {

class VoiceoverEvent : public Event {
public:
    static constexpr const char* VOICEOVER_CHANGE = "voiceover_change";
    static constexpr const char* VOICEOVER_ON = "voiceover_on";
    static constexpr const char* VOICEOVER_OFF = "voiceover_off";

    VoiceoverEvent(std::string type, std::any event_object, std::string voiceover_status, bool bubbles = true,
                   bool cancelable = false)
        : Event(std::move(type), bubbles, cancelable),
          voiceover_status(std::move(voiceover_status)),
          _event_object(std::move(event_object)) {}

    const std::any& get_event_object() const { return _event_object; }

    // VOICEOVER_ON or VOICEOVER_OFF.
    std::string voiceover_status;

private:
    std::any _event_object;
};

}  // namespace llyfr::book
