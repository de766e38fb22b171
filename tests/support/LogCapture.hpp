#pragma once
// Collects log lines written while it lives, for tests that check what was logged.

#include <mutex>
#include <string>
#include <vector>

#include "platform/log/Log.hpp"

namespace llyfr::test {

class LogCapture {
public:
    LogCapture()
        : _scope([this](std::string_view line) {
              std::lock_guard lock(_mutex);
              _lines.emplace_back(line);
          }) {}
    std::vector<std::string> lines() const {
        std::lock_guard lock(_mutex);
        return _lines;
    }
    size_t count() const { return lines().size(); }
    // Lines that contain every one of the given pieces.
    size_t count_containing(std::initializer_list<std::string> pieces) const {
        size_t n = 0;
        for (auto& l : lines()) {
            bool all = true;
            for (auto& p : pieces) all = all && l.find(p) != std::string::npos;
            n += all ? 1 : 0;
        }
        return n;
    }
    void clear() {
        std::lock_guard lock(_mutex);
        _lines.clear();
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
    LogSinkScope _scope;
};

}  // namespace llyfr::test
