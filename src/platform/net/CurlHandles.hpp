#pragma once
// Owners of libcurl handles. Internal to platform/net: nothing outside it includes curl.

#include <curl/curl.h>

#include <memory>

namespace llyfr::curl {

struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct EasyDeleter {
    void operator()(CURL* e) const { curl_easy_cleanup(e); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

using Multi = std::unique_ptr<CURLM, MultiDeleter>;
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using List = std::unique_ptr<curl_slist, ListDeleter>;

// curl_global_init, once per process, before the first handle.
void global_init();

}  // namespace llyfr::curl
