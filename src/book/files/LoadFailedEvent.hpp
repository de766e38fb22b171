#pragma once
// What the file readers raise when a file cannot be had: the path asked for and why. Others
// that report a failed load under a type of their own carry the same two fields.

#include <string>

#include "platform/core/Event.hpp"

namespace llyfr::book {

class LoadFailedEvent : public Event {
public:
    static constexpr const char* LOAD_FAILED = "load_failed";
    LoadFailedEvent(std::string path, std::string reason, std::string type = LOAD_FAILED)
        : Event(std::move(type)), path(std::move(path)), reason(std::move(reason)) {}
    std::string path;
    std::string reason;
};

}  // namespace llyfr::book
