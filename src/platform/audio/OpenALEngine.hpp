#pragma once
// Sound output through OpenAL Soft: one source per channel, fed from a small ring of buffers by
// a feeder thread (decoded sounds are copied in, streamed ones decoded as they go), so loops
// are exact and long music never sits decoded in memory. Positions come from the source's
// sample offset; ends are found by the feeder and announced on the main thread.

#include <memory>
#include <string>

#include "platform/audio/AudioEngine.hpp"
#include "platform/core/Connection.hpp"
#include "platform/core/Result.hpp"

namespace llyfr {

class OpenALEngine final : public AudioEngine {
public:
    // Opens the default output device; fails with the reason when none opens.
    static Result<std::unique_ptr<OpenALEngine>> open(Scheduler& scheduler, Trace* trace);
    ~OpenALEngine() override;
    const char* backend() const override { return "openal"; }
    const std::string& device_name() const;

protected:
    bool start_voice(ChannelId id, const Voice& voice) override;
    void stop_voice(ChannelId id) override;
    double voice_position_ms(ChannelId id) const override;
    void voice_volume(ChannelId id, double volume) override;

private:
    struct Impl;
    OpenALEngine(Scheduler& scheduler, Trace* trace, std::unique_ptr<Impl> impl);
    void collect_ends();
    std::unique_ptr<Impl> _impl;
    ScopedConnection _poll;
};

}  // namespace llyfr
