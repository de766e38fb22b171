/*
 * Collects problems up to a limit and afterwards fills in their line numbers together.
 */
#include "platform/bundle/ManifestProblems.hpp"

#include <map>

#include "platform/bundle/JsonLines.hpp"

namespace llyfr {

void ManifestProblems::fail(const std::string& pointer, std::string message) {
    if (_count++ >= ManifestLimits::MAX_PROBLEMS) return;
    // The last permitted entry becomes the notice itself: with a limit of 3, two problems are
    // listed, the third call stores this text and later calls only raise the count.
    if (_count == ManifestLimits::MAX_PROBLEMS) message = "too many problems; the rest are not listed";
    _problems.push_back({pointer, 0, std::move(message)});
}

void ManifestProblems::find_lines(std::string_view json) {
    std::map<std::string, int> lines;
    for (size_t i = _first; i < _problems.size(); ++i)
        if (_problems[i].line == 0 && !_problems[i].pointer.empty()) lines.emplace(_problems[i].pointer, 0);
    json_pointer_lines(json, lines);
    for (size_t i = _first; i < _problems.size(); ++i)
        if (_problems[i].line == 0 && !_problems[i].pointer.empty())
            _problems[i].line = lines[_problems[i].pointer];
}

}  // namespace llyfr
