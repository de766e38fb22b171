#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/log/Log.hpp"
#include "platform/net/CurlHandles.hpp"

namespace llyfr::curl {

namespace {

// The name the development package links against, so the run finds the library it was built for.
constexpr const char* LIBRARY = "libcurl.so.4";

template <class F>
bool bind(void* lib, const char* name, F& slot, std::string& missing) {
    slot = reinterpret_cast<F>(dlsym(lib, name));
    if (!slot) missing = name;
    return slot != nullptr;
}

const Api* load() {
    // Kept for the whole run: its handles may outlive any one owner of them.
    void* lib = dlopen(LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        log_line(std::string("Http: downloads are off: ") + LIBRARY + " cannot be loaded (" +
                 (why ? why : "unknown error") + ")");
        return nullptr;
    }
    static Api api{};
    std::string missing;
    bool ok = bind(lib, "curl_global_init", api.global_init, missing) &&
              bind(lib, "curl_easy_init", api.easy_init, missing) &&
              bind(lib, "curl_easy_cleanup", api.easy_cleanup, missing) &&
              bind(lib, "curl_easy_setopt", api.easy_setopt, missing) &&
              bind(lib, "curl_easy_getinfo", api.easy_getinfo, missing) &&
              bind(lib, "curl_easy_strerror", api.easy_strerror, missing) &&
              bind(lib, "curl_easy_pause", api.easy_pause, missing) &&
              bind(lib, "curl_multi_init", api.multi_init, missing) &&
              bind(lib, "curl_multi_cleanup", api.multi_cleanup, missing) &&
              bind(lib, "curl_multi_add_handle", api.multi_add_handle, missing) &&
              bind(lib, "curl_multi_remove_handle", api.multi_remove_handle, missing) &&
              bind(lib, "curl_multi_perform", api.multi_perform, missing) &&
              bind(lib, "curl_multi_poll", api.multi_poll, missing) &&
              bind(lib, "curl_multi_info_read", api.multi_info_read, missing) &&
              bind(lib, "curl_slist_append", api.slist_append, missing) &&
              bind(lib, "curl_slist_free_all", api.slist_free_all, missing);
    if (!ok) {
        log_line(std::string("Http: downloads are off: ") + LIBRARY + " has no " + missing);
        return nullptr;
    }
    if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        log_line(std::string("Http: downloads are off: ") + LIBRARY + " would not start");
        return nullptr;
    }
    return &api;
}

}  // namespace

namespace {
std::atomic<bool> asked{false};
}

const Api* api() {
    static std::once_flag once;
    static const Api* loaded = nullptr;
    asked = true;
    std::call_once(once, [] { loaded = load(); });
    return loaded;
}

bool asked_for() { return asked; }

}  // namespace llyfr::curl
