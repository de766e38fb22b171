/*
 * Streams each voice through a small ring of OpenAL buffers that a feeder thread keeps filled. The
 * main thread creates, stops and queries voices, while the feeder takes back played buffers,
 * decodes more PCM and notes which voices have finished. One mutex guards the voice map, the list
 * of ended ids and the OpenAL calls made for voices. Ended ids wait in that list until a Tweens
 * hook on the main thread releases their sources and reports them to the base class. Shutdown
 * joins the feeder first, then stops the voices, then drops the context and finally the device.
 */
#include "platform/audio/OpenALEngine.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/audio/SoundLibraryLog.hpp"
#include "platform/audio/SoundOutputOrder.hpp"
#include "platform/audio/SoundReader.hpp"
#include "platform/log/Log.hpp"
#include "platform/time/Scheduler.hpp"

namespace llyfr {

namespace {

// Four buffers of 8192 frames: about 0.7 s queued at 44.1 kHz, refilled every 10 ms.
constexpr int BUFFERS = 4;
constexpr int64_t CHUNK_FRAMES = 8192;
constexpr auto FEED_PERIOD = std::chrono::milliseconds(10);

struct DeviceClose {
    void operator()(ALCdevice* d) const { alcCloseDevice(d); }
};
struct ContextDestroy {
    void operator()(ALCcontext* c) const {
        // A context must not be current while it is destroyed.
        if (alcGetCurrentContext() == c) alcMakeContextCurrent(nullptr);
        alcDestroyContext(c);
    }
};

// Playback state of one channel, touched under the mutex once it is in the voice map. Each of its
// buffers is either in `free_buffers` or queued on the source; `queued` holds the frame counts of
// the latter in the same order as the source's queue.
struct AlVoice {
    ALuint source = 0;
    ALuint buffers[BUFFERS] = {};
    std::vector<ALuint> free_buffers;
    std::deque<int64_t> queued;  // frames in each queued buffer, oldest first
    int64_t played = 0;          // frames of the buffers already taken back from the source
    int64_t queued_total = 0;    // frames handed to the source so far
    SoundReader reader;
    ALenum format = AL_FORMAT_MONO16;
    int64_t start_frame = 0;
    int64_t end_frame = 0;  // where every pass ends
    int64_t pass_frames = 0;
    int64_t passes = 1;
    int64_t pass = 0;  // passes begun by the reader
    // Frames read since the pass began; 0 at the end of a pass means that repeating it would yield
    // nothing.
    int64_t read_this_pass = 0;
    bool exhausted = false;  // everything has been queued
    bool ended = false;
    bool reported_failure = false;
    std::vector<int16_t> scratch;

    explicit AlVoice(SoundPtr s) : reader(std::move(s)) {}
};

}  // namespace

struct OpenALEngine::Impl {
    // Declared before the context, so that member destruction also removes the context first.
    std::unique_ptr<ALCdevice, DeviceClose> device;
    std::unique_ptr<ALCcontext, ContextDestroy> context;
    std::string name;

    mutable std::mutex mutex;
    std::unordered_map<ChannelId, std::unique_ptr<AlVoice>> voices;
    std::vector<ChannelId> ended;
    std::condition_variable cv;
    bool quit = false;
    std::thread feeder;

    // Queues PCM into every free buffer, across pass boundaries, until all passes are queued.
    void fill(AlVoice& v) {
        // One buffer may span several passes, which keeps short loops free of gaps. A 5000-frame
        // sound with 3 passes fills the first buffer with 5000 + 3192 frames and the second with
        // 1808 + 5000, and then the voice is exhausted. The caller holds the mutex, or owns a
        // voice the feeder cannot see yet.
        const Sound& s = v.reader.sound();
        const int ch = s.channels();
        while (!v.exhausted && !v.free_buffers.empty()) {
            v.scratch.resize(static_cast<size_t>(CHUNK_FRAMES * ch));
            int64_t filled = 0;
            while (filled < CHUNK_FRAMES && !v.exhausted) {
                int64_t want = std::min(CHUNK_FRAMES - filled, v.end_frame - v.reader.position());
                int64_t got = want > 0 ? v.reader.read(v.scratch.data() + filled * ch, want) : 0;
                filled += got;
                v.read_this_pass += got;
                if (!v.reader.ok()) {
                    if (!v.reported_failure)
                        log_line("Audio: cannot decode " + s.name() + ": " + v.reader.error());
                    v.reported_failure = true;
                    // A decoding error finishes the voice early: frames already in the chunk are
                    // still queued and played, and then it ends like any other.
                    v.exhausted = true;
                } else if (got < want || v.reader.position() >= v.end_frame) {
                    // A pass is over. One that gave nothing would loop forever on the spot.
                    if (v.read_this_pass == 0 || v.pass + 1 >= v.passes) {
                        v.exhausted = true;
                    } else {
                        ++v.pass;
                        v.read_this_pass = 0;
                        v.reader.seek(v.start_frame);
                    }
                }
            }
            // Nothing was left to read, so the buffer stays free rather than being queued empty.
            if (filled == 0) break;
            ALuint b = v.free_buffers.back();
            v.free_buffers.pop_back();
            // alBufferData takes its size in bytes and copies the samples, so `scratch` can be
            // reused for the next buffer.
            alBufferData(b, v.format, v.scratch.data(), static_cast<ALsizei>(filled * ch * sizeof(int16_t)),
                         s.sample_rate());
            alSourceQueueBuffers(v.source, 1, &b);
            v.queued.push_back(filled);
            v.queued_total += filled;
        }
    }

    // Takes back played buffers, refills them, restarts a source that ran dry, notes the end.
    void service(ChannelId id, AlVoice& v) {
        if (v.ended) return;
        ALint processed = 0;
        alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0 && !v.queued.empty()) {
            ALuint b = 0;
            alSourceUnqueueBuffers(v.source, 1, &b);
            // The source counts its sample offset from the oldest buffer still queued. Adding the
            // frames of each removed buffer here keeps `played` plus that offset a continuous
            // position.
            v.played += v.queued.front();
            v.queued.pop_front();
            v.free_buffers.push_back(b);
        }
        fill(v);
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) return;
        if (v.queued.empty() && v.exhausted) {
            // The flag keeps later rounds from listing the id again before the main thread has
            // collected it.
            v.ended = true;
            ended.push_back(id);
        } else if (!v.queued.empty()) {
            alSourcePlay(v.source);  // it had run dry before the feeder came by
        }
    }

    void feed_loop() {
        // The lock is held through a whole round, decoding included, and given up while waiting;
        // calls from the main thread get in then.
        std::unique_lock lock(mutex);
        while (!quit) {
            for (auto& [id, v] : voices) service(id, *v);
            cv.wait_for(lock, FEED_PERIOD, [this] { return quit; });
        }
    }

    void release(AlVoice& v) {
        // Order matters: OpenAL refuses to delete buffers that are still attached to a source, so
        // the source is stopped and its queue detached first. The caller holds the mutex.
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        alDeleteSources(1, &v.source);
        alDeleteBuffers(BUFFERS, v.buffers);
    }
};

OpenALEngine::OpenALEngine(Scheduler& scheduler, Trace* trace, std::unique_ptr<Impl> impl)
    : AudioEngine(scheduler, trace), _impl(std::move(impl)) {
    // Started only once the context is current and `Impl` is complete. The thread keeps a plain
    // pointer to `Impl`, so the destructor must join it before `_impl` goes away.
    _impl->feeder = std::thread([impl = _impl.get()] { impl->feed_loop(); });
    _poll = scheduler.add_phase_hook(TickPhase::Tweens, [this] { collect_ends(); });
}

Result<std::unique_ptr<OpenALEngine>> OpenALEngine::open(Scheduler& scheduler, Trace* trace) {
    sound_library_log::take_over();
    sound_output_order::apply();
    auto impl = std::make_unique<Impl>();
    impl->device.reset(alcOpenDevice(nullptr));
    if (impl->device) impl->context.reset(alcCreateContext(impl->device.get(), nullptr));
    // The current context applies to the whole process, so the feeder thread can make OpenAL calls
    // without setting it again.
    if (!impl->device || !impl->context || !alcMakeContextCurrent(impl->context.get())) {
        // The reason depends on whether a device was opened, so it is chosen before `impl` is
        // reset.
        std::string why = impl->device ? "the sound output device refused a context"
                                       : "no sound output device could be opened";
        impl.reset();
        sound_library_log::drain();
        return Result<std::unique_ptr<OpenALEngine>>::failure(std::move(why));
    }
    sound_library_log::drain();
    const ALCchar* n = alcGetString(impl->device.get(), ALC_DEVICE_SPECIFIER);
    impl->name = n ? n : "";
    return std::unique_ptr<OpenALEngine>(new OpenALEngine(scheduler, trace, std::move(impl)));
}

OpenALEngine::~OpenALEngine() {
    {
        std::lock_guard lock(_impl->mutex);
        // Set under the mutex, so the feeder cannot check `quit`, miss the change and then sleep
        // through the notification.
        _impl->quit = true;
    }
    _impl->cv.notify_all();
    if (_impl->feeder.joinable()) _impl->feeder.join();
    // Runs after the join and before the context goes: stopping voices deletes their sources and
    // buffers, which needs a current context.
    stop_everything_quietly();
    _impl->context.reset();
    _impl->device.reset();
    sound_library_log::drain();
}

const std::string& OpenALEngine::device_name() const { return _impl->name; }

bool OpenALEngine::start_voice(ChannelId id, const Voice& voice) {
    const Sound& s = *voice.sound;
    auto v = std::make_unique<AlVoice>(voice.sound);
    if (!v->reader.ok()) {
        log_line("Audio: cannot play " + s.name() + ": " + v->reader.error());
        return false;
    }
    if (s.channels() < 1 || s.channels() > 2 || s.frames() <= 0) {
        // Nothing to hear: it ends at once, as a sound of no length does.
        if (s.frames() > 0) log_line("Audio: cannot play " + s.name() + ": unsupported channel count");
        std::lock_guard lock(_impl->mutex);
        // No AlVoice is made for this id. `collect_ends` finds nothing to release but still
        // reports the end on a later tick.
        _impl->ended.push_back(id);
        return true;
    }
    v->format = s.channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    // The two clamps leave every pass at least one frame, so the modulo in `voice_position_ms`
    // never divides by zero. A start of 500 ms at 44100 Hz becomes frame 22050; a start past the
    // end becomes the last frame.
    v->start_frame = std::clamp<int64_t>(std::llround(voice.options.start_ms * s.sample_rate() / 1000.0), 0,
                                         s.frames() - 1);
    v->end_frame = voice.options.end_ms > 0
                       ? std::clamp<int64_t>(std::llround(voice.options.end_ms * s.sample_rate() / 1000.0),
                                             v->start_frame + 1, s.frames())
                       : s.frames();
    v->pass_frames = v->end_frame - v->start_frame;
    // Widened before adding 1, because LOOP_FOREVER is the largest 32-bit int.
    v->passes = static_cast<int64_t>(voice.options.loops) + 1;

    std::lock_guard lock(_impl->mutex);
    // Clears an error left by an earlier call, so the checks below answer for their own calls.
    alGetError();
    alGenSources(1, &v->source);
    if (alGetError() != AL_NO_ERROR) {
        log_line("Audio: too many sounds at once; " + s.name() + " is not played");
        return false;
    }
    alGenBuffers(BUFFERS, v->buffers);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &v->source);
        log_line("Audio: out of sound buffers; " + s.name() + " is not played");
        return false;
    }
    v->free_buffers.assign(v->buffers, v->buffers + BUFFERS);
    // Plain stereo-like playback: no distance, no direction.
    alSourcei(v->source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(v->source, AL_POSITION, 0, 0, 0);
    alSourcef(v->source, AL_GAIN, static_cast<ALfloat>(voice.options.volume));
    if (v->start_frame > 0) v->reader.seek(v->start_frame);
    // The buffers are filled before playback starts, since a source with an empty queue has
    // nothing to play. The lock is held until the voice is in the map, so the feeder meets it
    // complete.
    _impl->fill(*v);
    if (!v->queued.empty()) alSourcePlay(v->source);
    _impl->voices.emplace(id, std::move(v));
    return true;
}

void OpenALEngine::stop_voice(ChannelId id) {
    std::lock_guard lock(_impl->mutex);
    // Drops an end the feeder has noted but the main thread has not collected, so a stopped
    // channel is not reported as finished.
    std::erase(_impl->ended, id);
    auto it = _impl->voices.find(id);
    if (it == _impl->voices.end()) return;
    _impl->release(*it->second);
    _impl->voices.erase(it);
}

double OpenALEngine::voice_position_ms(ChannelId id) const {
    std::lock_guard lock(_impl->mutex);
    auto it = _impl->voices.find(id);
    if (it == _impl->voices.end()) return 0;
    const AlVoice& v = *it->second;
    const Sound& s = v.reader.sound();
    ALint offset = 0, state = AL_PLAYING;
    alGetSourcei(v.source, AL_SAMPLE_OFFSET, &offset);
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    // A source that ran out reports offset 0: everything queued has played by then.
    int64_t total = state == AL_STOPPED ? v.queued_total : v.played + std::max<ALint>(offset, 0);
    // Counts frames over all passes and folds them into one. With passes of 5000 frames, 8192
    // frames taken back and an offset of 1000 give 9192, which is frame 4192 of the second pass.
    // Once all passes are done the end frame is returned, where the modulo would give the start.
    int64_t frame = total >= v.pass_frames * v.passes ? v.end_frame : v.start_frame + total % v.pass_frames;
    return static_cast<double>(frame) * 1000.0 / s.sample_rate();
}

void OpenALEngine::voice_volume(ChannelId id, double volume) {
    std::lock_guard lock(_impl->mutex);
    auto it = _impl->voices.find(id);
    // An id without a source is ignored, such as one that ended at once in `start_voice`.
    if (it != _impl->voices.end()) alSourcef(it->second->source, AL_GAIN, static_cast<ALfloat>(volume));
}

void OpenALEngine::collect_ends() {
    std::vector<ChannelId> ended;
    {
        std::lock_guard lock(_impl->mutex);
        ended.swap(_impl->ended);
        for (ChannelId id : ended) {
            auto it = _impl->voices.find(id);
            if (it == _impl->voices.end()) continue;
            _impl->release(*it->second);
            _impl->voices.erase(it);
        }
    }
    // Called after the mutex is released: the base class may come back into methods such as
    // `stop_voice`, and locking this mutex twice on one thread would deadlock.
    for (ChannelId id : ended) voice_ended(id);
}

}  // namespace llyfr
