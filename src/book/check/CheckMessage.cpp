/*
 * Builds the printed form of a finding; one without a file drops its line number too, even when
 * set.
 */
#include "book/check/CheckMessage.hpp"

namespace llyfr::book {

std::string CheckMessage::text() const {
    std::string out = file;
    if (!out.empty() && line > 0) out.append(":").append(std::to_string(line));
    if (!out.empty()) out.append(": ");
    if (warning) out.append("warning: ");
    out.append(message);
    return out;
}

}  // namespace llyfr::book
