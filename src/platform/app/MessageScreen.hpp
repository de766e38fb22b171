#pragma once
// A plain, friendly screen with one message in the middle: what the grown-up sees when no
// book can be started. It covers the whole design space and takes every pointer event.

#include <string>

#include "platform/display/Container.hpp"

namespace llyfr {

class MessageScreen : public Container {
public:
    MessageScreen(const std::string& message, int width, int height);
    const char* kind() const override { return "MessageScreen"; }
    const std::string& message() const { return _message; }

    static constexpr uint32_t BACKGROUND = 0xF7F4EE;
    static constexpr uint32_t TEXT = 0x2E3A46;

private:
    std::string _message;
};

}  // namespace llyfr
