#pragma once
// Word times of a narration: where the speech synthesiser says each word begins, mapped onto
// the words the player marks, and written as a page description's highlight_stamps.

#include <cstdint>
#include <string>
#include <vector>

#include "BlockText.hpp"

namespace llyfr::narrate {

struct WordEvent {
    size_t position = 0;  // code point offset into the plain text that was spoken
    int ms = 0;           // audio position of the word's start
};

// One time per word, in milliseconds, each at least 1 and above the one before (the player
// drops times of 0 and marks words strictly in turn). Words the synthesiser gave no event of
// their own (it folds short words such as "the" into their neighbour; punctuation alone; an
// empty word) share the time between the words around them by their place in the text, the
// last ones up to `end_ms` (when given, else they follow the word before by 1 ms).
std::vector<int> word_times(const std::vector<BlockWord>& words, const std::vector<WordEvent>& events,
                            int end_ms = 0);

// The synthesiser reports a word that follows a pause at the start of the pause. Moves each
// time that falls on silence forward to where the sound begins (before the next word's time),
// so a word is marked when it is heard. `samples` are mono at `rate`.
void align_to_speech(std::vector<int>& times, const std::vector<int16_t>& samples, int rate);

// "word:ms,...,undefined:end_ms". Colons are left out of the words, line breaks become spaces
// and a word that would read as a number gets a leading "~", so that only the times are read
// as times. `end_ms` is raised above the last word's time if needed.
std::string format_stamps(const std::vector<BlockWord>& words, const std::vector<int>& times, int end_ms);

}  // namespace llyfr::narrate
