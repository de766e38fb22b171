#pragma once
// LLYFR_ASSERT(cond, "what to fix"): a programmer's mistake, never bad data (bad data comes
// back as a Result). Debug and sanitizer builds stop at once with the message, so tests find
// the mistake where it happens. Release builds write the message once per assert to the log
// and go on: a child's book should not vanish over a broken promise between two classes.
//
// The message says what the caller must do differently, not only what went wrong.

#include <atomic>

namespace llyfr {

#if !defined(NDEBUG) || defined(LLYFR_ASSERTS_ABORT)
inline constexpr bool ASSERTS_ABORT = true;
#else
inline constexpr bool ASSERTS_ABORT = false;
#endif

namespace detail {
// Logs "file:line: assertion failed (cond): what"; with `abort_now`, also on stderr, then aborts.
void assert_failed(const char* cond, const char* what, const char* file, int line, bool abort_now);
}  // namespace detail

}  // namespace llyfr

#define LLYFR_ASSERT(cond, what)                                                                         \
    do {                                                                                                 \
        if (!(cond)) [[unlikely]] {                                                                      \
            static std::atomic<bool> llyfr_assert_reported_{false};                                      \
            if (::llyfr::ASSERTS_ABORT || !llyfr_assert_reported_.exchange(true))                        \
                ::llyfr::detail::assert_failed(#cond, what, __FILE__, __LINE__, ::llyfr::ASSERTS_ABORT); \
        }                                                                                                \
    } while (false)
