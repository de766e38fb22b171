// Compiled with the build's analytics settings (CMake cache LLYFR_ANALYTICS_ENDPOINT and
// LLYFR_ANALYTICS_SITE_ID), so that changing them rebuilds this file only.
#include "platform/analytics/Tracker.hpp"

#ifndef LLYFR_ANALYTICS_ENDPOINT
#define LLYFR_ANALYTICS_ENDPOINT ""
#endif
#ifndef LLYFR_ANALYTICS_SITE_ID
#define LLYFR_ANALYTICS_SITE_ID ""
#endif

namespace llyfr {

std::string analytics_build_endpoint() { return LLYFR_ANALYTICS_ENDPOINT; }
std::string analytics_build_site_id() { return LLYFR_ANALYTICS_SITE_ID; }

}  // namespace llyfr
