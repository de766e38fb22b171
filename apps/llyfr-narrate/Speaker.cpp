#include "Speaker.hpp"

#include <espeak-ng/speak_lib.h>

#include <cstdlib>
#include <cstring>

namespace llyfr::narrate {

namespace {

// The synthesiser calls back without a way to reach an object other than the event's user
// data, which it does not pass with every block of samples; one speech is made at a time.
Speech* g_current = nullptr;

int on_samples(short* wav, int count, espeak_EVENT* events) {
    if (!g_current) return 1;
    if (wav && count > 0) g_current->samples.insert(g_current->samples.end(), wav, wav + count);
    for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type == espeakEVENT_WORD && e->text_position > 0)
            g_current->words.push_back({size_t(e->text_position - 1), e->audio_position});
    }
    return 0;
}

int last_audible_ms(const std::vector<int16_t>& samples, int rate) {
    constexpr int THRESHOLD = 330;  // about -40 dB of full scale
    size_t i = samples.size();
    while (i > 0 && std::abs(int(samples[i - 1])) < THRESHOLD) --i;
    return int(int64_t(i) * 1000 / rate);
}

}  // namespace

Speaker::Speaker() {
    // The library cannot be started again once terminated (its next synthesis never returns),
    // so it is started once and stays until the process ends.
    static const int rate = [] {
        int r = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (r > 0) espeak_SetSynthCallback(on_samples);
        return r > 0 ? r : 0;
    }();
    _sample_rate = rate;
}

Speaker::~Speaker() = default;

Speech Speaker::speak(const std::string& text, const Voice& voice, std::string& error) {
    Speech speech;
    speech.sample_rate = _sample_rate;
    if (!ok()) {
        error = "the speech synthesiser could not start (is espeak-ng-data installed?)";
        return speech;
    }
    if (espeak_SetVoiceByName(voice.name.c_str()) != EE_OK) {
        error = "no espeak voice named \"" + voice.name + "\"";
        return speech;
    }
    espeak_SetParameter(espeakRATE, voice.rate, 0);
    espeak_SetParameter(espeakPITCH, voice.pitch, 0);
    espeak_SetParameter(espeakWORDGAP, voice.word_gap, 0);
    g_current = &speech;
    espeak_ERROR r =
        espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    if (r == EE_OK) r = espeak_Synchronize();
    g_current = nullptr;
    if (r != EE_OK) {
        error = "speech synthesis failed";
        return speech;
    }
    speech.speech_end_ms = last_audible_ms(speech.samples, _sample_rate);
    return speech;
}

}  // namespace llyfr::narrate
