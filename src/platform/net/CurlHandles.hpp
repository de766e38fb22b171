#pragma once
// libcurl, loaded when the first transfer starts, and owners of its handles. Internal to
// platform/net: nothing outside it includes curl. A run that never downloads (most book
// runs: the page views wait in their outbox unless a server is set) never maps the library
// and the thirty-odd it brings (TLS, LDAP, Kerberos, SSH ...). Its headers give the types;
// the calls go through this table.

#include <curl/curl.h>

#include <memory>

namespace llyfr::curl {

struct Api {
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    CURLcode (*easy_pause)(CURL*, int bitmask);
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM*);
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int* running);
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd extra[], unsigned int count, int timeout_ms, int* ready);
    CURLMsg* (*multi_info_read)(CURLM*, int* left);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
};

// The library, loaded and initialised (curl_global_init) on the first call; null when it
// cannot be had, which is logged once: transfers then fail as not set up.
const Api* api();
// Whether api() was called yet.
bool asked_for();

struct MultiDeleter {
    void operator()(CURLM* m) const { api()->multi_cleanup(m); }
};
struct EasyDeleter {
    void operator()(CURL* e) const { api()->easy_cleanup(e); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { api()->slist_free_all(l); }
};

// Handles exist only once api() gave the table, so their deleters can use it.
using Multi = std::unique_ptr<CURLM, MultiDeleter>;
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using List = std::unique_ptr<curl_slist, ListDeleter>;

}  // namespace llyfr::curl
