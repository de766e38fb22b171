// llyfr-narrate: speaks one text block and writes its narration MP3 and its word times.
//
//   llyfr-narrate --lang cy|en (--text HTML | --text-file FILE) --out FILE.mp3
//                 [--stamps FILE] [--voice NAME] [--rate WPM] [--pace WPS] [--pitch 0-100] [--gap N]
//
// The word times (a page description's highlight_stamps) go to --stamps, or to standard
// output without it. --pace sets the reading's words a second, counted from the first word to
// the end of the reading; the rate then only says where the search for it begins.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "BlockText.hpp"
#include "Mp3Encoder.hpp"
#include "Narration.hpp"
#include "Speaker.hpp"
#include "WordTimes.hpp"

using namespace llyfr::narrate;

namespace {

const char* const USAGE =
    "usage: llyfr-narrate --lang cy|en (--text HTML | --text-file FILE) --out FILE.mp3\n"
    "                     [--stamps FILE] [--voice NAME] [--rate WPM] [--pace WPS] [--pitch 0-100]\n"
    "                     [--gap N]\n"
    "Speaks a text block into an MP3 narration and writes its word times (highlight_stamps)\n"
    "to --stamps, or to stdout. --pace WPS reads at WPS words a second (from the first word to\n"
    "the end), whatever the rate.\n";

int usage(const char* why) {
    std::fprintf(stderr, "llyfr-narrate: %s\n%s", why, USAGE);
    return 2;
}

bool read_file(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

bool parse_int(const char* text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!end || *end || v < 0 || v > 1000) return false;
    out = int(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string lang, html, out, stamps_path;
    bool have_text = false;
    double pace = 0;  // words a second; 0: as the rate gives
    Voice voice;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--help" || a == "-h") return std::fputs(USAGE, stdout), 0;
        if (!(v = value())) return usage(("missing value after " + a).c_str());
        if (a == "--lang")
            lang = v;
        else if (a == "--text")
            html = v, have_text = true;
        else if (a == "--text-file") {
            if (!read_file(v, html)) return std::fprintf(stderr, "llyfr-narrate: cannot read %s\n", v), 1;
            have_text = true;
        } else if (a == "--out")
            out = v;
        else if (a == "--stamps")
            stamps_path = v;
        else if (a == "--voice")
            voice.name = v;
        else if (a == "--rate") {
            if (!parse_int(v, voice.rate)) return usage("--rate takes words per minute");
        } else if (a == "--pace") {
            char* end = nullptr;
            pace = std::strtod(v, &end);
            if (!end || *end || !(pace >= 0.5 && pace <= 6))
                return usage("--pace takes words a second, 0.5 to 6");
        } else if (a == "--pitch") {
            if (!parse_int(v, voice.pitch) || voice.pitch > 100) return usage("--pitch takes 0 to 100");
        } else if (a == "--gap") {
            if (!parse_int(v, voice.word_gap)) return usage("--gap takes a count of 10 ms");
        } else
            return usage(("unknown option " + a).c_str());
    }
    if (lang != "cy" && lang != "en") return usage("--lang must be cy or en");
    if (!have_text) return usage("give the block's text with --text or --text-file");
    if (out.empty()) return usage("give the MP3 file with --out");
    if (voice.name.empty()) voice.name = lang;

    // Text files end in a line break that is not part of the block.
    while (!html.empty() && (html.back() == '\n' || html.back() == '\r')) html.pop_back();
    std::string plain = plain_text(html);
    std::vector<BlockWord> words = block_words(plain);

    Speaker speaker;
    std::string error;
    Narration n = narrate(speaker, plain, words, voice, pace, error);
    if (!error.empty()) return std::fprintf(stderr, "llyfr-narrate: %s\n", error.c_str()), 1;
    if (pace > 0) {
        double got = words_per_second(n.times, n.end_ms);
        if (got > 0 && std::abs(got - pace) > PACE_TOLERANCE)
            std::fprintf(stderr, "llyfr-narrate: warning: reads at %.2f words a second, not %.2f\n", got,
                         pace);
    }

    error = encode_mp3(n.speech.samples, n.speech.sample_rate, out);
    if (!error.empty()) return std::fprintf(stderr, "llyfr-narrate: %s\n", error.c_str()), 1;

    std::string stamps = format_stamps(words, n.times, n.end_ms);
    if (!n.times.empty() && n.times.back() >= n.length_ms)
        std::fprintf(stderr, "llyfr-narrate: warning: the last word's time lies past the sound's end\n");

    if (stamps_path.empty()) {
        std::cout << stamps << "\n";
    } else {
        std::ofstream f(stamps_path, std::ios::binary | std::ios::trunc);
        f << stamps << "\n";
        if (!f) return std::fprintf(stderr, "llyfr-narrate: cannot write %s\n", stamps_path.c_str()), 1;
    }
    return 0;
}
