/*
 * Keeps each voice's start time and pass length and works out positions and ends from the
 * scheduler's clock. A hook in the Tweens phase compares elapsed time with the total of all passes
 * and reports finished voices to the base class. The same timing drives the mixer, which turns a
 * clock span into output frames, finds the pass and source frame each one falls on, and adds the
 * voices together as floats. Recordings call the mixer once per tick for the span since their last
 * one, so successive spans join without gaps.
 */
#include "platform/audio/NullAudioEngine.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audio/SoundReader.hpp"
#include "platform/audio/WavWriter.hpp"
#include "platform/log/Log.hpp"
#include "platform/time/Scheduler.hpp"

namespace llyfr {

namespace {

// Clock times come from tick counts divided by the rate; their last bits are noise. Positions
// are rounded to the microsecond so that 3 ticks at 30 a second are exactly 100 ms.
double round_us(double ms) { return std::round(ms * 1000.0) / 1000.0; }

constexpr int64_t WINDOW_FRAMES = 8192;
// About 3 ms at 44.1 kHz: a 250 ms ramp in some 80 steps of its gain.
constexpr int64_t DUCK_PIECE_FRAMES = 128;

// Adds `frames` output frames of one channel, reading the sound from frame `p0` on in steps of
// `step` source frames (1: same rate, no interpolation needed). `frame(i)` gives frame i.
template <class FrameAt>
void render(float* o, int64_t frames, double p0, double step, int64_t last, bool mono, float gain,
            FrameAt&& frame) {
    // Mono frames hold one sample, so both output channels read index 0.
    const int right = mono ? 0 : 1;
    if (step == 1.0 && p0 == std::floor(p0)) {
        auto idx = static_cast<int64_t>(p0);
        for (int64_t k = 0; k < frames; ++k) {
            const int16_t* f = frame(std::min(idx + k, last));
            o[2 * k] += f[0] * gain;
            o[2 * k + 1] += f[right] * gain;
        }
        return;
    }
    // Linear interpolation between neighbouring frames. A 22050 Hz sound mixed at 44100 has step
    // 0.5, so with p0 = 10 the output frame k = 1 sits at 10.5, halfway between frames 10 and 11.
    // Clamping to `last` holds the final frame of the pass instead of reading beyond it.
    for (int64_t k = 0; k < frames; ++k) {
        double p = p0 + static_cast<double>(k) * step;
        auto idx = std::min(static_cast<int64_t>(p), last);
        auto frac = static_cast<float>(p - static_cast<double>(idx));
        const int16_t* a = frame(idx);
        const int16_t* b = frame(std::min(idx + 1, last));
        float al = a[0], ar = a[right];
        o[2 * k] += (al + (b[0] - al) * frac) * gain;
        o[2 * k + 1] += (ar + (b[right] - ar) * frac) * gain;
    }
}

}  // namespace

// What mixing needs of one channel: for streamed sounds a decoder and a window of its PCM.
struct NullAudioEngine::MixState {
    SoundReader reader;
    std::vector<int16_t> window;
    int64_t window_start = 0;
    int64_t window_frames = 0;
    bool failed = false;

    explicit MixState(SoundPtr s) : reader(std::move(s)) {}

    // The frame's samples, or silence where the data cannot be had.
    const int16_t* frame(int64_t idx) {
        // Two samples, so that a stereo reader can take index 1 as well.
        static const int16_t silence[2] = {0, 0};
        const Sound& s = reader.sound();
        if (!s.streamed()) return s.samples().data() + idx * s.channels();
        if (idx < window_start || idx >= window_start + window_frames) {
            if (failed) return silence;
            // Playing straight on, the reader already stands at the next frame; a seek is needed
            // when a pass starts over or the mix jumps.
            if (reader.position() != idx) reader.seek(idx);
            window.resize(static_cast<size_t>(WINDOW_FRAMES * s.channels()));
            window_start = idx;
            window_frames = reader.read(window.data(), WINDOW_FRAMES);
            if (!reader.ok() || window_frames <= 0) {
                if (!failed)
                    log_line("Audio: cannot decode " + s.name() + " while mixing: " + reader.error());
                // With an empty window every index counts as outside it, so later calls return
                // silence at once, without another decode attempt or log line.
                failed = true;
                window_frames = 0;
                return silence;
            }
        }
        return window.data() + (idx - window_start) * s.channels();
    }
};

NullAudioEngine::NullAudioEngine(Scheduler& scheduler, Trace* trace) : AudioEngine(scheduler, trace) {
    _ends = scheduler.add_phase_hook(TickPhase::Tweens, [this] { check_ends(); });
}

NullAudioEngine::~NullAudioEngine() {
    // Must happen here: once the base destructor runs, the overrides of this class can no longer
    // be called.
    stop_everything_quietly();
    stop_recording();
}

bool NullAudioEngine::start_voice(ChannelId id, const Voice& voice) {
    Timing t;
    t.started_at = _scheduler.now();
    t.start_ms = voice.options.start_ms;
    const double end = voice.options.end_ms > 0 ? voice.options.end_ms : voice.sound->length_ms();
    // A start at or past the end gives a pass of 0 ms, and the voice ends at the next check.
    // Otherwise, a 2000 ms sound started at 500 with 2 loops has passes of 1500 ms and a total of
    // 4500 ms. Adding 1.0 as a double keeps LOOP_FOREVER from overflowing an int.
    t.pass_ms = std::max(0.0, end - t.start_ms);
    t.total_ms = t.pass_ms * (static_cast<double>(voice.options.loops) + 1.0);
    _timing[id] = t;
    return true;
}

void NullAudioEngine::stop_voice(ChannelId id) {
    _timing.erase(id);
    _mixing.erase(id);
}

double NullAudioEngine::elapsed_ms(const Timing& t) const {
    return round_us((_scheduler.now() - t.started_at) * 1000.0);
}

double NullAudioEngine::voice_position_ms(ChannelId id) const {
    auto it = _timing.find(id);
    if (it == _timing.end()) return 0;
    const Timing& t = it->second;
    double e = elapsed_ms(t);
    // At the end fmod would wrap back to the start, so the end of the pass is returned instead.
    // With start 500 and passes of 1500 ms, 3200 ms elapsed gives 700, while 4500 of 4500 gives
    // 2000.
    if (e >= t.total_ms || t.pass_ms <= 0) return t.start_ms + t.pass_ms;
    return round_us(t.start_ms + std::fmod(e, t.pass_ms));
}

void NullAudioEngine::check_ends() {
    // Ids are gathered first, because reporting an end may change the map that is being walked.
    std::vector<ChannelId> ended;
    for (auto& [id, v] : voices()) {
        auto it = _timing.find(id);
        if (it != _timing.end() && elapsed_ms(it->second) >= it->second.total_ms) ended.push_back(id);
    }
    for (ChannelId id : ended) {
        _timing.erase(id);
        _mixing.erase(id);
        voice_ended(id);
    }
}

void NullAudioEngine::mix(Seconds from, Seconds to, std::vector<float>& out, int rate,
                          const MixFilter& which) {
    // Both ends are rounded from absolute time rather than from the span's length, so neighbouring
    // spans share their boundary frame number. Ticks of 1/32 s at 44100 give 1378, 1378, 1378 and
    // then 1379 frames, with no drift.
    const auto f0 = static_cast<int64_t>(std::llround(from * rate));
    const auto f1 = static_cast<int64_t>(std::llround(to * rate));
    const int64_t n = std::max<int64_t>(0, f1 - f0);
    out.assign(static_cast<size_t>(n * 2), 0.0f);
    for (auto& [id, v] : voices()) {
        if (which && !which(v.options)) continue;
        auto ti = _timing.find(id);
        if (ti == _timing.end()) continue;
        const Timing& t = ti->second;
        const Sound& s = *v.sound;
        if (s.frames() <= 0 || s.sample_rate() <= 0) continue;
        auto& ms = _mixing[id];
        if (!ms) ms = std::make_unique<MixState>(v.sound);

        const double src_rate = s.sample_rate();
        const int64_t start_frame =
            std::min<int64_t>(std::llround(t.start_ms * src_rate / 1000.0), s.frames() - 1);
        const int64_t end_frame =
            v.options.end_ms > 0 ? std::clamp<int64_t>(std::llround(v.options.end_ms * src_rate / 1000.0),
                                                       start_frame, s.frames())
                                 : s.frames();
        // An empty pass would make the divisions by `pass_frames` below meaningless.
        if (end_frame <= start_frame) continue;
        const double pass_frames = static_cast<double>(end_frame - start_frame);
        const double passes = static_cast<double>(v.options.loops) + 1.0;
        const double step = src_rate / rate;
        const bool ducked = v.options.role == SoundRole::Bed && ducking();
        const bool mono = s.channels() == 1;
        // Frames of the sound since it started, at the first output frame.
        double e0 = (static_cast<double>(f0) / rate - t.started_at) * src_rate;
        // Removes clock noise: 1469.9999999998 becomes 1470. Otherwise a frame could land in the
        // wrong pass, and sounds at the output rate would miss the whole-frame path in `render`.
        e0 = std::round(e0 * 1e6) / 1e6;

        // A voice that starts inside the span leaves silence before it. If it begins 0.5 s after
        // the first output frame at 44100, i starts at 22050.
        int64_t i = e0 < 0 ? static_cast<int64_t>(std::ceil(-e0 / step - 1e-9)) : 0;
        while (i < n) {
            double e = e0 + static_cast<double>(i) * step;
            double pass = std::floor(e / pass_frames);
            if (pass >= passes) break;
            double in_pass = e - pass * pass_frames;
            // Output frames left in this pass: 100 source frames at step 0.5 make 200. The small
            // subtraction keeps rounding noise from adding a frame, and the lower bound of 1
            // guarantees that the loop advances.
            auto seg = static_cast<int64_t>(std::ceil((pass_frames - in_pass) / step - 1e-9));
            seg = std::clamp<int64_t>(seg, 1, n - i);
            // A ducked bed follows its gain in short pieces, each at the gain of its middle.
            if (ducked) seg = std::min<int64_t>(seg, DUCK_PIECE_FRAMES);
            // Scales 16-bit samples to about -1 to 1. Voices are summed without a limit, so loud
            // mixes can go beyond that.
            float gain = static_cast<float>(v.options.volume / 32768.0);
            if (ducked) {
                const double mid = static_cast<double>(f0 + i) / rate + 0.5 * static_cast<double>(seg) / rate;
                gain *= static_cast<float>(duck_gain(mid));
            }
            const double p0 = static_cast<double>(start_frame) + in_pass;
            float* o = out.data() + i * 2;
            const int64_t last = end_frame - 1;
            if (s.streamed()) {
                render(o, seg, p0, step, last, mono, gain, [&](int64_t f) { return ms->frame(f); });
            } else {
                const int16_t* pcm = s.samples().data();
                const int ch = s.channels();
                render(o, seg, p0, step, last, mono, gain, [pcm, ch](int64_t f) { return pcm + f * ch; });
            }
            i += seg;
        }
    }
}

Result<Done> NullAudioEngine::record_to(const std::string& path, MixFilter which) {
    auto wav = WavWriter::create(path, MIX_RATE);
    if (!wav) return Result<Done>::failure("cannot record to " + path + ": " + wav.error());
    _recordings.push_back({std::move(*wav), std::move(which), _scheduler.now()});
    // One hook serves all recordings. Each tick's span has to be mixed while its voices still
    // exist, before `check_ends` drops the finished ones.
    if (!_recording.connected())
        _recording = _scheduler.add_phase_hook(TickPhase::Input, [this] { record_tick(); });
    return Done{};
}

void NullAudioEngine::record_tick() {
    std::vector<float> buf;
    const Seconds now = _scheduler.now();
    for (auto& r : _recordings) {
        // A recording whose write failed keeps its entry without a writer until `stop_recording`;
        // the others carry on.
        if (!r.wav) continue;
        mix(r.until, now, buf, MIX_RATE, r.which);
        r.until = now;
        if (!r.wav->write(buf)) {
            log_line("Audio: writing the recording failed; recording stops");
            r.wav.reset();
        }
    }
}

void NullAudioEngine::stop_recording() {
    _recording.disconnect();
    for (auto& r : _recordings)
        if (r.wav) r.wav->close();
    _recordings.clear();
}

}  // namespace llyfr
