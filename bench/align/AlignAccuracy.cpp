// How close llyfr-align's word times come to the truth, against a naive baseline, on stand-in
// recordings of the sample book: 20 blocks in each language, each read by a voice other than
// the reference (another variant, pitch and rate from 120 to 190 words a minute) with 0.3 to
// 1.5 s of silence at its ends; then, with sox, room reverb, a noise floor 40 dB and a music
// bed 20 dB under the speech's level, alone and together. Prints one table: median and 95th
// percentile of the error of word starts, per language and condition, for both methods, and
// the time the alignment took. Readings that differ from the text (a word left out, an extra
// word before the first, a cough or a word said twice between sentences) are counted apart:
// how often the difference is told, and how far the other words are off.
//
//   align_accuracy SAMPLE_SOURCES MUSIC.mp3 [WORK_DIR]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Aligner.hpp"
#include "BlockText.hpp"
#include "Recording.hpp"
#include "Speaker.hpp"
#include "StandIn.hpp"
#include "platform/xml/Xml.hpp"

namespace fs = std::filesystem;
using namespace llyfr;
using namespace llyfr::align;

namespace {

// One text to be read aloud. html keeps the block's markup until main turns it into plain text and
// words.
struct Block {
    std::string lang;
    std::string html;
};

// The first `count` text blocks of the story pages, in page order, in one language.
std::vector<Block> blocks_of(const std::string& sources, const std::string& lang, size_t count) {
    // A page that does not parse is skipped and the next one is tried, so fewer than count blocks
    // can come back. The size is tested again inside the inner loop because one page may hold more
    // texts than are still wanted.
    std::vector<Block> out;
    for (int page = 1; page <= 10 && out.size() < count; ++page) {
        std::string path = sources + "/pages/story/story_" + std::to_string(page) + ".xml";
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        XmlDocument doc = XmlDocument::parse(text, path).value_or({});
        if (!doc) continue;
        for (XmlNode t : doc.root().child("texts").children("text"))
            if (t.attribute("lang") == lang && out.size() < count) out.push_back({lang, t.text()});
    }
    return out;
}

// Voices of the stand-ins: never the reference's own (the plain language voice at 140 wpm).
narrate::Voice stand_in_voice(const std::string& lang, size_t k) {
    // Both lists hold seven names, to match the k % 7 below; a name added to one needs the other
    // and the divisor changed too.
    static const char* cy[] = {"cy+f2", "cy+m3", "cy+f4", "cy+m6", "cy+klatt2", "cy+f5", "cy+m2"};
    static const char* en[] = {"en-us+f2",      "en-gb-scotland+m3", "en-gb-x-rp+f4", "en+m6",
                               "en-029+klatt2", "en-gb-x-gbclan+f5", "en-us+m2"};
    narrate::Voice v;
    v.name = lang == "cy" ? cy[k % 7] : en[k % 7];
    // The multipliers share no factor with the divisors, so 71 blocks in a row get different rates
    // and 60 get different pitches, the same on each run. Block 1 gets 120 + 37 = 157 words a
    // minute and pitch 25 + 53 = 78; block 2 gets 120 + 74 % 71 = 123 and 25 + 106 % 60 = 71.
    v.rate = 120 + int((k * 37) % 71);  // 120 .. 190 words a minute
    v.pitch = 25 + int((k * 53) % 60);  // 25 .. 84
    return v;
}

// A repeatable length from 300 to 1500 ms. Each use in main passes its own salt, so the silences
// of one block differ: block 0 gets 300 + 104729 % 1201 = 542 ms for salt 1 and 784 ms for salt 2.
int silence_ms(size_t k, int salt) { return 300 + int((k * 7919 + size_t(salt) * 104729) % 1201); }

// The command's own error output is dropped, so the whole command is printed on failure and can be
// tried by hand.
bool run(const std::string& command) {
    int r = std::system((command + " 2>/dev/null").c_str());
    if (r != 0) std::fprintf(stderr, "align_accuracy: failed: %s\n", command.c_str());
    return r == 0;
}

// The quotes keep a path with spaces in it one argument for the shell.
std::string q(const std::string& s) { return "'" + s + "'"; }

// Root mean square over the sounding frames only, so the silence put at the ends does not pull the
// level down. Each level in dB becomes a power before averaging: frames at -20 and -40 dB give
// 0.01 and 0.0001, mean 0.00505, result about 0.071. With no frame at the threshold the result is
// 0.
double rms_of_speech(const Mono& m) {
    std::vector<float> levels = level_db(m);
    float threshold = sound_threshold_db(levels);
    double sum = 0;
    size_t count = 0;
    for (float l : levels)
        if (l >= threshold) sum += std::pow(10.0, l / 10.0), ++count;
    return count ? std::sqrt(sum / double(count)) : 0.0;
}

// The reason for a failure is dropped here; callers learn only that there is no recording.
std::optional<Mono> read_wav(const std::string& path) {
    Result<Mono> m = read_recording(path);
    if (!m) return std::nullopt;
    return std::move(*m);
}

// CONDITIONS is the number of conditions and must stay last. The names below are indexed by these
// values, so both lists need the same order.
enum Condition { CLEAN, REVERB, NOISE, MUSIC, ALL, CONDITIONS };
const char* CONDITION_NAMES[] = {"clean", "reverb", "noise -40 dB", "music -20 dB", "reverb+noise+music"};

// The stand-in as heard in a condition, made with sox in `dir`.
std::optional<Mono> condition(const Mono& clean, Condition c, const std::string& music,
                              const std::string& dir) {
    if (c == CLEAN) return clean;
    // The file names are the same for each block and condition, so every call overwrites the last
    // one's files, and two runs at once need different work directories.
    std::string in = dir + "/clean.wav", out = dir + "/out.wav";
    if (!write_wav(clean, in)) return std::nullopt;
    const double seconds = clean.length_ms() / 1000.0;
    const std::string rate = std::to_string(clean.rate);
    const double speech = rms_of_speech(clean);
    // The file holding the speech so far: clean.wav, then rev.wav if there is reverb, then out.wav
    // if anything is mixed in.
    std::string current = in;
    if (c == REVERB || c == ALL) {
        // A small room: half reverberance, a tenth of a second's pre-delay and damped highs.
        if (!run("sox " + q(current) + " " + q(dir + "/rev.wav") + " reverb 50 50 60 100 10"))
            return std::nullopt;
        current = dir + "/rev.wav";
    }
    // Each entry is a path, a bar and the gain for that file, taken apart again when the mixing
    // command is built.
    std::vector<std::string> beds;
    if (c == NOISE || c == ALL) {
        std::string noise = dir + "/noise.wav";
        if (!run("sox -n -r " + rate + " -c 1 -b 16 " + q(noise) + " synth " + std::to_string(seconds) +
                 " pinknoise vol 0.5"))
            return std::nullopt;
        beds.push_back(noise);
        auto m = read_wav(noise);
        if (!m) return std::nullopt;
        // Noise has no pauses, so all its samples count, unlike the music below, which is measured
        // by its sounding frames.
        double level = 0;
        for (float v : m->samples) level += double(v) * v;
        level = std::sqrt(level / double(m->samples.size()));
        // The gain brings the bed to the wanted distance under the speech; -40 dB is a factor of
        // 0.01. With speech at 0.1 and noise at 0.2 it is 0.1 * 0.01 / 0.2 = 0.005.
        beds.back() += "|" + std::to_string(speech * std::pow(10.0, -40 / 20.0) / level);
    }
    if (c == MUSIC || c == ALL) {
        std::string bed = dir + "/music.wav";
        // The piece is played four times in all and then cut to the recording's length, so music a
        // quarter as long as the recording still fills it.
        if (!run("sox " + q(music) + " -r " + rate + " -c 1 -b 16 " + q(bed) + " repeat 3 trim 0 " +
                 std::to_string(seconds)))
            return std::nullopt;
        auto m = read_wav(bed);
        if (!m) return std::nullopt;
        double level = rms_of_speech(*m);
        beds.push_back(bed + "|" + std::to_string(speech * std::pow(10.0, -20 / 20.0) / level));
    }
    if (!beds.empty()) {
        // The explicit volume of 1 keeps the speech at its level; with no volumes given, sox would
        // scale each input down by the number of inputs.
        std::string cmd = "sox -m -v 1 " + q(current);
        for (const std::string& b : beds) {
            size_t bar = b.find('|');
            cmd += " -v " + b.substr(bar + 1) + " " + q(b.substr(0, bar));
        }
        if (!run(cmd + " " + q(out))) return std::nullopt;
        current = out;
    }
    return read_wav(current);
}

// Times in proportion to the characters before each word, from the first sound to the last.
std::vector<int> baseline(const Mono& recording, const std::vector<narrate::BlockWord>& words) {
    // Words must not be empty, since the last word's end stands for the whole length. With sound
    // from 500 to 4500 ms and a last end of 80, a word beginning at 20 is put at 500 + 4000 * 20 /
    // 80 = 1500 ms.
    std::vector<float> levels = level_db(recording);
    Span speech = sound_span(levels, sound_threshold_db(levels));
    double total = double(words.back().end);
    std::vector<int> out;
    for (const auto& w : words)
        out.push_back(speech.begin_ms + int((speech.end_ms - speech.begin_ms) * double(w.begin) / total));
    return out;
}

// Takes a copy, as it has to sort, and interpolates between the two nearest values: for 10, 20,
// 30, 40 and p = 0.5, x is 1.5 and the result 25. With p = 1 both indexes are the last one, which
// gives the maximum. An empty list gives 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    double x = p * double(v.size() - 1);
    size_t a = size_t(x);
    size_t b = std::min(v.size() - 1, a + 1);
    return v[a] + (v[b] - v[a]) * (x - double(a));
}

// Results of one language in one condition. aligned and naive hold the absolute error in ms of
// each word's start, in step with each other; millis holds one alignment time per block.
struct Tally {
    std::vector<double> aligned, naive, millis;
    size_t doubtful = 0;   // words told doubtful, though every one was read
    size_t unmatched = 0;  // stretches told unmatched, though nothing else was said
};

// Readings that differ from the text: how often the difference is told, and how far the other
// words are off.
struct Detection {
    // found grows by at most one per case. false_alarms adds up two things: words doubted though
    // they were read, and unmatched stretches that are not the planted sound.
    size_t cases = 0, found = 0, false_alarms = 0;
    std::vector<double> others;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: align_accuracy SAMPLE_SOURCES MUSIC.mp3 [WORK_DIR]\n");
        return 2;
    }
    const std::string sources = argv[1], music = argv[2];
    const std::string dir = argc > 3 ? argv[3] : (fs::temp_directory_path() / "llyfr-align-bench").string();
    fs::create_directories(dir);
    // Setting the variable to anything, even an empty value, turns on the reports of missed
    // differences and large errors.
    const bool verbose = std::getenv("ALIGN_VERBOSE") != nullptr;

    narrate::Speaker speaker;
    std::map<std::string, Tally> tallies;
    std::map<std::string, Detection> detections;
    for (const char* lang : {"cy", "en"}) {
        std::vector<Block> blocks = blocks_of(sources, lang, 20);
        for (size_t k = 0; k < blocks.size(); ++k) {
            std::string plain = narrate::plain_text(blocks[k].html);
            auto words = narrate::block_words(plain);
            narrate::Voice reference_voice;
            reference_voice.name = lang;
            Result<Reference> ref = synthesise_reference(speaker, plain, words, reference_voice);
            Result<StandIn> stand_in =
                make_stand_in(speaker, plain, stand_in_voice(lang, k), silence_ms(k, 1), silence_ms(k, 2));
            if (!ref || !stand_in) {
                std::fprintf(stderr, "align_accuracy: %s block %zu: %s%s\n", lang, k, ref.error().c_str(),
                             stand_in.error().c_str());
                return 1;
            }
            const narrate::Voice v = stand_in_voice(lang, k);
            // A word left out (never the first or the last).
            if (words.size() >= 4) {
                // Falls in 1 to size - 2, moving on with the block number: with 10 words, block 13
                // drops word 1 + 13 % 8 = 6.
                size_t drop = 1 + k % (words.size() - 2);
                std::string said;
                for (size_t w = 0; w < words.size(); ++w)
                    if (w != drop) said += (said.empty() ? "" : " ") + words[w].text;
                Result<StandIn> s = make_stand_in(speaker, said, v, silence_ms(k, 3), silence_ms(k, 4));
                Result<Alignment> a =
                    s ? align_recording(*ref, s->signal) : Result<Alignment>::failure(s.error());
                if (!a) return std::fprintf(stderr, "align_accuracy: %s\n", a.error().c_str()), 1;
                // The bar in the key is printed as it stands and splits it into the table's first
                // two columns.
                Detection& d = detections[std::string(lang) + " | a word left out"];
                ++d.cases;
                d.found += a->doubtful[drop];
                // The recording has one true time fewer than the text has words, so j moves on
                // only for words that were spoken: with word 6 left out, word 7 is compared with
                // true time 6.
                for (size_t w = 0, j = 0; w < words.size(); ++w) {
                    if (w == drop) continue;
                    d.others.push_back(std::abs(a->times[w] - s->truth_ms[j++]));
                    d.false_alarms += a->doubtful[w];
                }
                if (verbose && !a->doubtful[drop])
                    std::fprintf(stderr, "%s block %zu: left-out word %zu \"%s\" not doubtful (%.2f)\n", lang,
                                 k, drop, words[drop].text.c_str(), a->confidence[drop]);
            }
            // An extra word before the first.
            {
                // No silence is asked for after the extra word or before the body, so the gap is
                // the one given to join: 250, 350, 450 or 550 ms, by block number.
                Result<StandIn> extra = make_stand_in(speaker, std::string(lang) == "cy" ? "Wel," : "Well,",
                                                      v, silence_ms(k, 5), 0);
                Result<StandIn> body = make_stand_in(speaker, plain, v, 0, silence_ms(k, 6));
                if (!extra || !body) return 1;
                StandIn said = join(*extra, 250 + int(k % 4) * 100, *body);
                Result<Alignment> a = align_recording(*ref, said.signal);
                if (!a) return std::fprintf(stderr, "align_accuracy: %s\n", a.error().c_str()), 1;
                Detection& d = detections[std::string(lang) + " | an extra word before the first"];
                ++d.cases;
                const int extra_start = said.truth_ms[0];
                // The joined true times begin with the extra word's, so the text's own words start
                // after that many entries.
                const int first = said.truth_ms[extra->truth_ms.size()];
                bool told = false;
                for (const Span& u : a->unmatched) {
                    // The stretch may begin at most 60 ms after the extra word does and must end
                    // before the text starts. With the extra word at 800 and the first word at
                    // 1500, 780-1200 counts as told, while 900-1300 and 700-1520 are false alarms.
                    if (u.begin_ms <= extra_start + 60 && u.end_ms > extra_start && u.end_ms <= first)
                        told = true;
                    else
                        ++d.false_alarms;
                }
                d.found += told;
                for (size_t w = 0; w < words.size(); ++w) {
                    d.others.push_back(std::abs(a->times[w] - said.truth_ms[extra->truth_ms.size() + w]));
                    d.false_alarms += a->doubtful[w];
                }
                if (verbose && !told)
                    std::fprintf(stderr, "%s block %zu: the extra word went untold\n", lang, k);
            }
            // A cough, and the last word said twice, between two sentences of the block.
            size_t cut = 0;
            // The last sentence end inside the block wins, and the last word is not looked at, so
            // the second part is never empty. With full stops on words 4 and 9 of 15, cut is 10.
            // It stays 0 when there is no such place, and these two readings are then skipped.
            for (size_t w = 0; w + 1 < words.size(); ++w) {
                const std::string& t = words[w].text;
                if (!t.empty() && (t.back() == '.' || t.back() == '!' || t.back() == '?')) cut = w + 1;
            }
            if (cut > 0) {
                std::string first, second;
                for (size_t w = 0; w < words.size(); ++w)
                    (w < cut ? first : second) +=
                        ((w < cut ? first : second).empty() ? "" : " ") + words[w].text;
                // Silence is asked for only at the outer ends, so the pauses round the inserted
                // sound come from the two joins below.
                Result<StandIn> a = make_stand_in(speaker, first, v, silence_ms(k, 7), 0);
                Result<StandIn> b = make_stand_in(speaker, second, v, 0, silence_ms(k, 8));
                Result<StandIn> again = make_stand_in(speaker, words[cut - 1].text, v, 0, 0);
                if (!a || !b || !again) return 1;
                StandIn cough;
                cough.signal.rate = a->signal.rate;
                // Seeded by the block number, so each run makes the same cough.
                std::mt19937 noise{static_cast<unsigned>(k)};
                std::normal_distribution<float> n(0.0f, 0.15f);
                // A quarter of a second of noise that dies away with a time constant of 0.08 s,
                // down to about 4% of its strength at the end.
                for (int i = 0; i < a->signal.rate / 4; ++i)
                    cough.signal.samples.push_back(n(noise) *
                                                   std::exp(-float(i) / (0.08f * float(a->signal.rate))));
                // The repeat is not a word of the text. Without its true time, as with the cough,
                // which has none, the joined times still match words index for index.
                again->truth_ms.clear();
                for (const auto& [name, extra] :
                     {std::pair<const char*, const StandIn*>{"a cough between sentences", &cough},
                      {"a word said twice", &*again}}) {
                    StandIn said = join(join(*a, 300, *extra), 300, *b);
                    Result<Alignment> r = align_recording(*ref, said.signal);
                    if (!r) return std::fprintf(stderr, "align_accuracy: %s\n", r.error().c_str()), 1;
                    Detection& d = detections[std::string(lang) + " | " + name];
                    ++d.cases;
                    // The extra sound lies between the end of the first sentence and the second.
                    const int from = said.truth_ms[cut - 1], to = said.truth_ms[cut];
                    bool told = false;
                    for (const Span& u : r->unmatched) {
                        // An end up to 40 ms into the next word is allowed. With from at 4000 and
                        // to at 6000, 4700-5900 is told and 4700-6050 is a false alarm.
                        if (u.begin_ms > from && u.end_ms <= to + 40)
                            told = true;
                        else
                            ++d.false_alarms;
                    }
                    d.found += told;
                    if (verbose && !told) {
                        std::fprintf(stderr, "%s block %zu: %s untold (between %d and %d):", lang, k, name,
                                     from, to);
                        for (const Span& u : r->unmatched)
                            std::fprintf(stderr, " %d-%d", u.begin_ms, u.end_ms);
                        std::fprintf(stderr, "\n");
                    }
                    for (size_t w = 0; w < words.size(); ++w) {
                        d.others.push_back(std::abs(r->times[w] - said.truth_ms[w]));
                        d.false_alarms += r->doubtful[w];
                    }
                }
            }
            for (int c = 0; c < CONDITIONS; ++c) {
                auto heard = condition(stand_in->signal, Condition(c), music, dir);
                if (!heard) return 1;
                // Only the alignment is timed, not the work of sox or the reading of files.
                auto t0 = std::chrono::steady_clock::now();
                Result<Alignment> a = align_recording(*ref, *heard);
                double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                if (!a) {
                    std::fprintf(stderr, "align_accuracy: %s block %zu: %s\n", lang, k, a.error().c_str());
                    return 1;
                }
                // The baseline hears the same treated recording, so noise or music that moves the
                // first or last sound moves its words too.
                std::vector<int> naive = baseline(*heard, words);
                Tally& t = tallies[std::string(lang) + " " + CONDITION_NAMES[c]];
                t.millis.push_back(ms);
                t.doubtful += size_t(std::count(a->doubtful.begin(), a->doubtful.end(), true));
                t.unmatched += a->unmatched.size();
                for (size_t w = 0; w < words.size(); ++w) {
                    t.aligned.push_back(std::abs(a->times[w] - stand_in->truth_ms[w]));
                    t.naive.push_back(std::abs(naive[w] - stand_in->truth_ms[w]));
                    // The 80 ms limit decides only what is printed; every error goes into the
                    // tally.
                    if (verbose && std::abs(a->times[w] - stand_in->truth_ms[w]) > 80)
                        std::fprintf(stderr, "%s %s block %zu word %zu \"%s\": %d ms, truth %d ms\n", lang,
                                     CONDITION_NAMES[c], k, w, words[w].text.c_str(), a->times[w],
                                     stand_in->truth_ms[w]);
                }
            }
        }
    }

    std::printf("\n| language | reading | words | other words: median | p95 | detected | false alarms |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const auto& [key, d] : detections)
        std::printf("| %s | %zu | %.0f ms | %.0f ms | %zu of %zu | %zu |\n", key.c_str(), d.others.size(),
                    percentile(d.others, 0.5), percentile(d.others, 0.95), d.found, d.cases, d.false_alarms);
    std::printf(
        "\n| language | condition | words | llyfr-align median | p95 | baseline median | p95 | align ms "
        "(median, max) | doubtful | unmatched |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    // Walks the languages and conditions in their own order, as the map would sort them by name.
    // The key must be spelled as it was when filled, or an empty tally is made and a row of zeros
    // printed.
    for (const char* lang : {"cy", "en"})
        for (int c = 0; c < CONDITIONS; ++c) {
            Tally& t = tallies[std::string(lang) + " " + CONDITION_NAMES[c]];
            std::printf(
                "| %s | %s | %zu | %.0f ms | %.0f ms | %.0f ms | %.0f ms | %.0f, %.0f | %zu | %zu |\n", lang,
                CONDITION_NAMES[c], t.aligned.size(), percentile(t.aligned, 0.5), percentile(t.aligned, 0.95),
                percentile(t.naive, 0.5), percentile(t.naive, 0.95), percentile(t.millis, 0.5),
                percentile(t.millis, 1.0), t.doubtful, t.unmatched);
        }
    return 0;
}
