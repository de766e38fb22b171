#pragma once
// A picture of an alignment for its author: the recording's waveform, each word at its time
// with a bar for its confidence (green sure, amber unsure, red doubtful), the speech that no
// word took, and a time scale.

#include <string>
#include <vector>

#include "Aligner.hpp"
#include "BlockText.hpp"

namespace llyfr::align {

struct ReportPage {
    std::string title;  // the recording's name and the block
    const Mono* recording = nullptr;
    const std::vector<narrate::BlockWord>* words = nullptr;
    const Alignment* alignment = nullptr;
};

// PNG, written atomically. Empty on success, else why not.
std::string write_report(const ReportPage& page, const std::string& path);

}  // namespace llyfr::align
