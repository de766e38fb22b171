#pragma once
// OpenAL Soft, and the ALSA library under it, print their own errors straight to stderr: a
// machine without a sound card gets a screenful at every start. These calls take that output
// over and hand it to log_verbose, so a normal run shows only our one line on which output
// is used, and `--verbose` still shows what the libraries said.
//
// Process-wide, like the libraries' own settings: OpenAL reads its log settings from the
// environment once, when it first opens a device, and ALSA has one error handler.

namespace llyfr::sound_library_log {

// Before the first OpenAL device is opened; later calls do nothing. Log settings the user gave
// OpenAL (ALSOFT_LOGFILE) are left alone.
void take_over();
// Hands what OpenAL wrote since the last call to log_verbose, line by line. OpenAL buffers its
// log, so this flushes every C stream first: call it where OpenAL has just spoken (a device
// opened or closed), not on every tick.
void drain();

}  // namespace llyfr::sound_library_log
