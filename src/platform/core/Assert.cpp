#include "platform/core/Assert.hpp"

#include <cstdlib>
#include <string>

#include "platform/log/Log.hpp"

namespace llyfr::detail {

void assert_failed(const char* cond, const char* what, const char* file, int line, bool abort_now) {
    std::string text =
        std::string(file) + ":" + std::to_string(line) + ": assertion failed (" + cond + "): " + what;
    // A run about to stop must say why on the terminal, even where stderr was quietened.
    if (abort_now) Log::set_stderr_enabled(true);
    log_line(text);
    if (abort_now) std::abort();
}

}  // namespace llyfr::detail
