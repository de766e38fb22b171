#pragma once
// Speech synthesis with libespeak-ng, in memory: the samples and where each word begins.
// The library keeps one global state, so only one Speaker may exist at a time; the library
// itself is started by the first and stays for the rest of the process.

#include <cstdint>
#include <string>
#include <vector>

#include "WordTimes.hpp"

namespace llyfr::narrate {

struct Speech {
    std::vector<int16_t> samples;  // mono
    int sample_rate = 0;
    std::vector<WordEvent> words;  // in spoken order
    // End of the last audible sample, in milliseconds.
    int speech_end_ms = 0;
};

struct Voice {
    std::string name;  // espeak voice name ("cy", "en"), optionally with a variant ("en+f3")
    int rate = 140;    // words per minute; slower than the default for young listeners
    int pitch = 50;    // 0..100
    int word_gap = 0;  // extra pause between words, in units of 10 ms
};

class Speaker {
public:
    Speaker();
    ~Speaker();
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    bool ok() const { return _sample_rate > 0; }
    // Empty `error` on success.
    Speech speak(const std::string& text, const Voice& voice, std::string& error);

private:
    int _sample_rate = 0;
};

}  // namespace llyfr::narrate
