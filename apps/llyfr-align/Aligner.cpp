#include "Aligner.hpp"

#include <algorithm>
#include <cmath>

#include "Dtw.hpp"
#include "Features.hpp"
#include "WordTimes.hpp"

namespace llyfr::align {

namespace {
constexpr int PAD_MS = 200;
}  // namespace

Result<Reference> synthesise_reference(narrate::Speaker& speaker, const std::string& plain,
                                       const std::vector<narrate::BlockWord>& words,
                                       const narrate::Voice& voice) {
    std::string error;
    narrate::Speech speech = speaker.speak(plain, voice, error);
    if (!error.empty()) return Result<Reference>::failure(error);
    if (speech.samples.empty() || speech.speech_end_ms <= 0)
        return Result<Reference>::failure("the text gives no speech");
    Reference ref;
    // The same word starts llyfr-narrate writes for its own voice.
    ref.word_ms = narrate::word_times(words, speech.words, speech.speech_end_ms);
    narrate::align_to_speech(ref.word_ms, speech.samples, speech.sample_rate);
    // The synthesiser starts speaking on its first sample; a recording starts on a pause.
    // Silence around the reference lets both begin and end alike.
    const int rate = speech.sample_rate;
    const size_t pad = size_t(PAD_MS) * size_t(rate) / 1000;
    Mono spoken = to_mono(speech.samples, 1, rate);
    ref.signal.rate = rate;
    ref.signal.samples.assign(pad, 0.0f);
    ref.signal.samples.insert(ref.signal.samples.end(), spoken.samples.begin(), spoken.samples.end());
    ref.signal.samples.resize(ref.signal.samples.size() + pad, 0.0f);
    for (int& t : ref.word_ms) t += PAD_MS;
    return ref;
}

namespace {

// Silence kept at each end of what is aligned, so both sequences start and end on a pause.
constexpr int MARGIN_MS = 100;
// The price of passing over a frame of the recording, and of starting to, in typical distances
// of a matched frame.
constexpr double SKIP_COST = 1.5;
constexpr double SKIP_ENTRY = 10;
// The same for leaving a word of the text out, a reference frame.
constexpr double DROP_COST = 1.5;
constexpr double DROP_ENTRY = 10;
// Added to each reference frame squeezed onto one frame of the recording.
constexpr double SQUEEZE_COST = 0.6;

struct Region {
    int begin_ms = 0;
    int end_ms = 0;
    size_t first_sample(int rate) const { return size_t(int64_t(begin_ms) * rate / 1000); }
    size_t last_sample(int rate) const { return size_t(int64_t(end_ms) * rate / 1000); }
};

Region around(Span speech, double length_ms) {
    Region r;
    r.begin_ms = std::max(0, speech.begin_ms - MARGIN_MS) / FEATURE_HOP_MS * FEATURE_HOP_MS;
    r.end_ms = int(std::min(length_ms, double(speech.end_ms + MARGIN_MS)));
    return r;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

Features features_of(const Mono& signal, Region region, const FeatureOptions& options) {
    MfccAnalyser analyser(signal.rate, options);
    Features f = analyser.analyse(signal, region.first_sample(signal.rate), region.last_sample(signal.rate));
    normalise(f);
    return with_deltas(f);
}

// How well a word matched, from its mean distance against the alignment's typical one and
// from how much of the recording it took against what its reference length leads to expect.
double confidence_of(double mean_distance, double typical, double taken, double expected) {
    double ratio = typical > 0 ? mean_distance / typical : 1.0;
    double by_cost = 1.0 / (1.0 + std::exp((ratio - 1.9) * 6.0));
    double by_length = expected > 0 ? std::min(1.0, taken / (0.4 * expected)) : 1.0;
    return std::clamp(by_cost * by_length, 0.0, 1.0);
}

}  // namespace

Result<Alignment> align_recording(const Reference& reference, const Mono& recording,
                                  const AlignOptions& options) {
    const size_t words = reference.word_ms.size();
    if (words == 0) return Result<Alignment>::failure("the text has no words");

    std::vector<float> ref_levels = level_db(reference.signal);
    std::vector<float> rec_levels = level_db(recording);
    const float rec_threshold = sound_threshold_db(rec_levels);
    Span ref_speech = sound_span(ref_levels, sound_threshold_db(ref_levels));
    Span rec_speech = sound_span(rec_levels, rec_threshold);
    if (recording.samples.empty()) return Result<Alignment>::failure("the recording is empty");
    if (rec_speech.empty()) return Result<Alignment>::failure("the recording holds no speech");
    if (ref_speech.empty()) return Result<Alignment>::failure("the text gives no speech");
    const double ref_length = ref_speech.end_ms - ref_speech.begin_ms;
    const double rec_length = rec_speech.end_ms - rec_speech.begin_ms;
    if (rec_length > options.max_stretch * ref_length)
        return Result<Alignment>::failure("the recording's speech lasts " +
                                          std::to_string(int(rec_length / 1000)) + " s, over " +
                                          std::to_string(int(options.max_stretch)) +
                                          " times what the text takes; is it the right recording?");

    // Both sequences on the same band of frequencies.
    FeatureOptions fo;
    fo.high_hz = std::min(fo.high_hz, 0.95 * 0.5 * std::min(reference.signal.rate, recording.rate));
    Region ref_region = around(ref_speech, reference.signal.length_ms());
    Region rec_region = around(rec_speech, recording.length_ms());
    Features ref = features_of(reference.signal, ref_region, fo);
    Features rec = features_of(recording, rec_region, fo);
    if (ref.frames < 2 || rec.frames < 2) return Result<Alignment>::failure("the recording is too short");
    const size_t n = ref.frames, m = rec.frames;

    auto row_of = [&](int ms) {
        long r = std::lround(double(ms - ref_region.begin_ms) / FEATURE_HOP_MS);
        return size_t(std::clamp<long>(r, 0, long(n) - 1));
    };
    std::vector<size_t> start_row(words);
    for (size_t k = 0; k < words; ++k) start_row[k] = row_of(reference.word_ms[k]);
    const size_t end_row = std::max(start_row.back() + 1, std::min(n - 1, row_of(ref_speech.end_ms)));

    // Where the recording may hold speech the text lacks: where the reference pauses (its
    // ends, and between words where the synthesiser leaves a silence), as a reader would
    // stop to cough or to start a sentence again.
    DtwOptions dtw_options;
    // A quarter of the reading, within 1 to 6 s: room for any reader's pauses, and the memory
    // of a long recording bounded.
    dtw_options.band = std::clamp<size_t>(std::max(n, m) / 4, 100, 600);
    dtw_options.gap_rows.assign(n, false);
    const float ref_threshold = sound_threshold_db(ref_levels);
    const size_t per_row = FEATURE_HOP_MS / LEVEL_HOP_MS;
    for (size_t i = 0; i < n; ++i) {
        if (i < start_row.front() || i >= end_row) {
            dtw_options.gap_rows[i] = true;
            continue;
        }
        size_t first = size_t(ref_region.begin_ms / LEVEL_HOP_MS) + i * per_row;
        bool quiet = true;
        for (size_t w = first; w < first + per_row && w < ref_levels.size(); ++w)
            quiet &= ref_levels[w] < ref_threshold;
        dtw_options.gap_rows[i] = quiet;
    }

    // The typical distance of a matched frame sets the price of passing speech over.
    DtwOptions plain_options;
    plain_options.band = dtw_options.band;
    DtwPath first = dtw(ref, rec, plain_options);
    if (first.empty()) return Result<Alignment>::failure("the recording could not be aligned");
    std::vector<double> distances;
    for (const DtwStep& s : first.steps) distances.push_back(s.distance);
    const double typical = median(distances);
    dtw_options.squeeze_cost = float(typical * SQUEEZE_COST);
    dtw_options.skip_cost = float(typical * SKIP_COST);
    dtw_options.skip_entry = float(typical * SKIP_ENTRY);
    for (size_t k = 0; k < words; ++k) {
        size_t last = (k + 1 < words ? start_row[k + 1] : end_row);
        if (start_row[k] > 0 && last > start_row[k])
            dtw_options.droppable.push_back({start_row[k], last - 1});
        else
            dtw_options.droppable.push_back({0, 0});  // cannot be left out; keeps the numbering
    }
    dtw_options.drop_cost = float(typical * DROP_COST);
    dtw_options.drop_entry = float(typical * DROP_ENTRY);
    DtwPath path = dtw(ref, rec, dtw_options);
    if (path.empty()) return Result<Alignment>::failure("the recording could not be aligned");

    // Per reference row: the first frame of the recording matched to it.
    std::vector<long> first_frame(n, -1);
    for (const DtwStep& s : path.steps)
        if (first_frame[s.i] < 0 && !s.skipped) first_frame[s.i] = long(s.j);
    for (size_t i = 0; i < n; ++i)
        if (first_frame[i] < 0) first_frame[i] = i > 0 ? first_frame[i - 1] : 0;

    Alignment out;
    out.speech = rec_speech;
    out.times.resize(words);
    out.confidence.resize(words);
    out.doubtful.resize(words);
    const double slope = double(m) / double(n);
    std::vector<bool> left_out(words, false);
    for (size_t r : path.dropped) left_out[r] = true;
    for (size_t k = 0; k < words; ++k) {
        out.times[k] = rec_region.begin_ms + int(first_frame[start_row[k]]) * FEATURE_HOP_MS;
        if (left_out[k]) {
            out.confidence[k] = 0;
            out.doubtful[k] = true;
            continue;
        }
        size_t until = k + 1 < words ? start_row[k + 1] : end_row;
        double sum = 0;
        size_t count = 0;
        long lo_j = -1, hi_j = -1;
        for (const DtwStep& s : path.steps) {
            if (s.i < start_row[k] || s.i >= until || s.skipped) continue;
            sum += s.distance;
            ++count;
            if (lo_j < 0) lo_j = long(s.j);
            hi_j = long(s.j);
        }
        if (count == 0) {
            // A word the synthesiser gave no time of its own (an empty word): it goes with the
            // word before.
            out.confidence[k] = k > 0 ? out.confidence[k - 1] : 1.0;
        } else {
            double taken = double(hi_j - lo_j + 1);
            double expected = double(until - start_row[k]) * slope;
            out.confidence[k] = confidence_of(sum / double(count), typical, taken, expected);
        }
        out.doubtful[k] = out.confidence[k] < DOUBTFUL;
    }

    // Word starts on the onsets of sound they stand next to. A start that falls in a silence
    // (the pause or the stop before the word) goes on to where the sound begins, as the
    // synthesised narration's times do, when that comes before the next word.
    std::vector<int> onsets = sound_onsets(rec_levels, rec_threshold);
    auto quiet_at = [&](int ms) {
        size_t w = size_t(std::max(0, ms) / LEVEL_HOP_MS);
        return w < rec_levels.size() && rec_levels[w] < rec_threshold;
    };
    for (size_t k = 0; k < words; ++k) {
        if (out.doubtful[k]) continue;
        int t = out.times[k];
        auto next = std::upper_bound(onsets.begin(), onsets.end(), t);
        int limit = k + 1 < words ? out.times[k + 1] : rec_speech.end_ms;
        if (quiet_at(t) && next != onsets.end() && *next < limit && *next - t <= options.silence_reach_ms)
            out.times[k] = *next;
        else
            out.times[k] = nearest_onset(onsets, t, options.onset_reach_ms);
    }

    // Rising by at least 1 ms and never 0, as the player needs; a doubtful word keeps a place
    // between its neighbours.
    int previous = 0;
    for (size_t k = 0; k < words; ++k) {
        int t = std::max(out.times[k], previous + 1);
        if (out.doubtful[k] && k + 1 < words) {
            int next = out.times[k + 1];
            if (t >= next && next - previous >= 2) t = previous + (next - previous) / 2;
        }
        out.times[k] = t;
        previous = t;
    }

    // Speech passed over at the gap rows, where it lasts long enough to be heard and begins
    // on its own (a drawn-out end of the word before, passed over at the pause after it, is
    // still that word).
    constexpr int MIN_UNMATCHED_MS = 120;
    auto begins_in = [&](const Span& span) {
        auto it = std::lower_bound(onsets.begin(), onsets.end(), span.begin_ms);
        return it != onsets.end() && *it <= span.end_ms - MIN_UNMATCHED_MS / 2;
    };
    auto sounding = [&](int from_ms, int to_ms) {
        size_t a = size_t(from_ms / LEVEL_HOP_MS),
               b = std::min(rec_levels.size(), size_t(to_ms / LEVEL_HOP_MS));
        size_t loud = 0;
        for (size_t i = a; i < b; ++i) loud += rec_levels[i] >= rec_threshold;
        return b > a && loud * 10 >= (b - a) * 3;
    };
    for (size_t s = 0; s < path.steps.size();) {
        if (!path.steps[s].skipped) {
            ++s;
            continue;
        }
        size_t e = s;
        while (e + 1 < path.steps.size() && path.steps[e + 1].skipped) ++e;
        Span span{rec_region.begin_ms + int(path.steps[s].j) * FEATURE_HOP_MS,
                  rec_region.begin_ms + int(path.steps[e].j + 1) * FEATURE_HOP_MS};
        if (span.end_ms - span.begin_ms >= MIN_UNMATCHED_MS && sounding(span.begin_ms, span.end_ms) &&
            begins_in(span))
            out.unmatched.push_back(span);
        s = e + 1;
    }

    out.end_ms = int(std::min(recording.length_ms(), double(rec_speech.end_ms + 40)));
    out.end_ms = std::max(out.end_ms, out.times.back() + 1);
    return out;
}

}  // namespace llyfr::align
