#include "platform/audio/SoundLibraryLog.hpp"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/log/Log.hpp"

namespace llyfr::sound_library_log {

namespace {

// ALSA's error handler type (alsa/error.h), declared here so that nothing needs ALSA's headers:
// OpenAL loads the library, we only reach into it when it is there.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt,
                                  ...);
using AlsaSetHandler = int (*)(AlsaErrorHandler);

void alsa_to_log(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    if (!Log::verbose()) return;
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    std::string message = "ALSA: " + std::string(text);
    if (err) message += std::string(": ") + std::strerror(std::abs(err));
    message += " (" + std::string(file ? file : "?") + ":" + std::to_string(line) + ", " +
               (function ? function : "?") + ")";
    log_line(message);
}

struct OpenAlLog {
    std::mutex mutex;
    int fd = -1;        // the memory file OpenAL writes its log into
    off_t read_to = 0;  // how far it has been handed on
    std::string partial;
};

OpenAlLog& openal_log() {
    static OpenAlLog log;
    return log;
}

}  // namespace

void take_over() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The handle stays open: the handler must outlive every ALSA call.
        if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
            if (auto set = reinterpret_cast<AlsaSetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
                set(&alsa_to_log);
        }
        if (const char* given = std::getenv("ALSOFT_LOGFILE"); given && *given) return;
        int fd = memfd_create("llyfr-openal-log", MFD_CLOEXEC);
        if (fd < 0) {
            // Nowhere to catch it: better quiet than noisy.
            setenv("ALSOFT_LOGLEVEL", "0", 0);
            return;
        }
        auto& log = openal_log();
        std::lock_guard lock(log.mutex);
        log.fd = fd;
        setenv("ALSOFT_LOGFILE", ("/proc/self/fd/" + std::to_string(fd)).c_str(), 1);
    });
}

void drain() {
    auto& log = openal_log();
    std::lock_guard lock(log.mutex);
    if (log.fd < 0) return;
    std::fflush(nullptr);
    char buf[4096];
    for (;;) {
        ssize_t n = pread(log.fd, buf, sizeof buf, log.read_to);
        if (n <= 0) break;
        log.read_to += n;
        log.partial.append(buf, static_cast<size_t>(n));
    }
    size_t start = 0;
    for (size_t end; (end = log.partial.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string_view line(log.partial.data() + start, end - start);
        if (!line.empty()) log_verbose(line);
    }
    log.partial.erase(0, start);
}

}  // namespace llyfr::sound_library_log
