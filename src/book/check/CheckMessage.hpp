#pragma once
// One finding of llyfr-check: where, what, and whether it is only a warning.

#include <string>

namespace llyfr::book {

struct CheckMessage {
    std::string file;
    int line = 0;  // 0: the file as a whole
    std::string message;
    bool warning = false;
    // "file:line: message", with "warning: " before the message of a warning.
    std::string text() const;
};

}  // namespace llyfr::book
