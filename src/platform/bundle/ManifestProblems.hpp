#pragma once
// Where the manifest's parser and its whole-manifest checks put their problems: at most
// ManifestLimits::MAX_PROBLEMS of them (hostile input gets no more lines), each found on its
// line once all are in.

#include <string>
#include <string_view>
#include <vector>

#include "platform/bundle/Manifest.hpp"

namespace llyfr {

class ManifestProblems {
public:
    explicit ManifestProblems(std::vector<ManifestProblem>& problems)
        : _problems(problems), _first(problems.size()) {}

    // A problem of the value at `pointer` (empty: the manifest as a whole).
    void fail(const std::string& pointer, std::string message);
    size_t count() const { return _count; }
    // Finds the line of every problem added since construction that has a pointer and no
    // line, in one pass over `json`.
    void find_lines(std::string_view json);

private:
    std::vector<ManifestProblem>& _problems;
    size_t _first;
    size_t _count = 0;
};

}  // namespace llyfr
