#pragma once
// The engine without a sound device: each channel's position follows the scheduler's clock
// (exact to the millisecond on the virtual clock), and a channel ends at the first tick at or
// after the time its last pass is over. Tests, headless runs and machines where no device opens
// use it. It can mix what plays, to a buffer or, tick by tick, to a WAV file.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioEngine.hpp"
#include "platform/core/Connection.hpp"
#include "platform/core/Geometry.hpp"
#include "platform/core/Result.hpp"

namespace llyfr {

class WavWriter;

class NullAudioEngine final : public AudioEngine {
public:
    static constexpr int MIX_RATE = 44100;

    NullAudioEngine(Scheduler& scheduler, Trace* trace);
    ~NullAudioEngine() override;
    const char* backend() const override { return "null"; }

    // Which channels a mix takes (all when empty).
    using MixFilter = std::function<bool(const PlayOptions&)>;

    // What the playing channels (those `which` takes) sound like between two clock times, as
    // interleaved stereo at `rate`; `out` is resized to the frames of that span. Beds are ducked
    // as the gain stands (duck_gain), so mix a span before anything changes in it.
    void mix(Seconds from, Seconds to, std::vector<float>& out, int rate = MIX_RATE,
             const MixFilter& which = {});
    // From the next tick on, each tick appends what played since the previous one (of the
    // channels `which` takes) to `path`; fails with the reason when the file cannot be made.
    // Several recordings may run at once.
    Result<Done> record_to(const std::string& path, MixFilter which = {});
    // Ends and closes every recording.
    void stop_recording();

protected:
    bool start_voice(ChannelId id, const Voice& voice) override;
    void stop_voice(ChannelId id) override;
    double voice_position_ms(ChannelId id) const override;
    void voice_volume(ChannelId, double) override {}

private:
    struct Timing {
        Seconds started_at = 0;
        double start_ms = 0;
        double pass_ms = 0;
        double total_ms = 0;  // all passes
    };
    struct MixState;
    double elapsed_ms(const Timing& t) const;
    void check_ends();

    struct Recording {
        std::unique_ptr<WavWriter> wav;
        MixFilter which;
        Seconds until = 0;
    };
    void record_tick();

    std::unordered_map<ChannelId, Timing> _timing;
    std::unordered_map<ChannelId, std::unique_ptr<MixState>> _mixing;
    ScopedConnection _ends;
    ScopedConnection _recording;
    std::vector<Recording> _recordings;
};

}  // namespace llyfr
