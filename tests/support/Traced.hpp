#pragma once
// The events a platform's trace captured (Trace::set_capture), parsed.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/trace/Trace.hpp"

namespace llyfr::test {

// The captured events of one kind, in order.
inline std::vector<nlohmann::json> traced(const Trace& trace, const std::string& kind) {
    std::vector<nlohmann::json> out;
    for (auto& line : trace.captured())
        if (auto j = nlohmann::json::parse(line); j["event"] == kind) out.push_back(std::move(j));
    return out;
}

}  // namespace llyfr::test
