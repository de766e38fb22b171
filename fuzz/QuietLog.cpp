// The start every fuzz target shares unless it needs more (it then defines its own): log lines
// of refused inputs are expected by the million and would only slow the run.

#include "platform/log/Log.hpp"

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int*, char***) {
    llyfr::Log::set_stderr_enabled(false);
    return 0;
}
