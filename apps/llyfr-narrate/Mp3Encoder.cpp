/*
 * Writes the samples to a temporary WAV file beside the target, runs the lame program on it, waits
 * for it to end and then deletes the WAV. Failures come back as text, success as an empty string.
 */
#include "Mp3Encoder.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

extern char** environ;

namespace llyfr::narrate {

namespace {

void put_u32(std::ofstream& f, uint32_t v) {
    // Shifting the bytes out lowest first gives WAV's little-endian order whatever the machine's
    // own is.
    char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    f.write(b, 4);
}
void put_u16(std::ofstream& f, uint16_t v) {
    char b[2] = {char(v), char(v >> 8)};
    f.write(b, 2);
}

bool write_wav(const std::string& path, const std::vector<int16_t>& mono, int rate) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    uint32_t data = uint32_t(mono.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out the 8 bytes up to and including itself: 100 samples are 200 bytes
    // of data and give 236.
    put_u32(f, 36 + data);
    f.write("WAVEfmt ", 8);
    put_u32(f, 16);
    put_u16(f, 1);  // PCM
    put_u16(f, 1);  // mono
    put_u32(f, uint32_t(rate));
    put_u32(f, uint32_t(rate) * 2);
    put_u16(f, 2);
    put_u16(f, 16);
    f.write("data", 4);
    put_u32(f, data);
    for (int16_t s : mono) put_u16(f, uint16_t(s));
    return bool(f);
}

}  // namespace

std::string encode_mp3(const std::vector<int16_t>& mono, int sample_rate, const std::string& path,
                       int vbr_quality) {
    // lame reads a WAV file more reliably than raw samples from a pipe.
    std::string wav = path + ".tmp.wav";
    if (!write_wav(wav, mono, sample_rate)) return "cannot write " + wav;
    std::string quality = std::to_string(vbr_quality);
    std::vector<std::string> args = {"lame",  "--quiet",        "-m", "m", "-V",
                                     quality, "--noreplaygain", wav,  path};
    // These pointers lead into the strings of args, so args must stay unchanged until the spawn; a
    // null pointer has to end the list.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "lame", nullptr, nullptr, argv.data(), environ);
    std::string error;
    // posix_spawnp returns its error number instead of setting errno.
    if (rc != 0) {
        error = std::string("cannot start lame: ") + std::strerror(rc);
    } else {
        int status = 0;
        // A signal can interrupt the wait before lame has ended; without another try, status would
        // not yet hold its result.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Being killed by a signal counts as a failure too, not only a nonzero exit status.
        if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) error = "lame failed writing " + path;
    }
    std::remove(wav.c_str());
    return error;
}

}  // namespace llyfr::narrate
