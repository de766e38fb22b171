// Compiled with the build's addresses (CMake cache LLYFR_APPLIST_SERVER and LLYFR_STORE_PROBE),
// so that changing them rebuilds this file only.
#include "platform/system/System.hpp"

#ifndef LLYFR_APPLIST_SERVER
#define LLYFR_APPLIST_SERVER ""
#endif
#ifndef LLYFR_STORE_PROBE
#define LLYFR_STORE_PROBE ""
#endif

namespace llyfr {

std::string applist_build_server() { return LLYFR_APPLIST_SERVER; }
std::string store_build_probe() { return LLYFR_STORE_PROBE; }

}  // namespace llyfr
