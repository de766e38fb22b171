#include "platform/net/Http.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#include "platform/log/Log.hpp"
#include "platform/net/CurlHandles.hpp"
#include "platform/time/Scheduler.hpp"

namespace llyfr {

namespace {

long to_ms(Seconds s) { return std::max(1L, static_cast<long>(s * 1000.0)); }

// Loopback never goes through a proxy, whatever the environment says about the rest.
std::string no_proxy_list() {
    std::string list = "localhost,127.0.0.1,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"})
        if (const char* v = std::getenv(name); v && *v) return std::string(v) + "," + list;
    return list;
}

}  // namespace

bool Http::allowed_url(const std::string& url) {
    std::string head = url.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

namespace {
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
}  // namespace

bool Http::loopback_url(const std::string& url) {
    auto scheme_end = url.find("://");
    if (scheme_end == std::string::npos || !allowed_url(url)) return false;
    std::string authority = url.substr(scheme_end + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // A user part makes the host hard to read at a glance ("127.0.0.1@example.org"): refused.
    if (authority.find('@') != std::string::npos) return false;
    std::string host;
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        if (close == std::string::npos) return false;
        host = authority.substr(1, close - 1);
        std::string rest = authority.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return false;
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    host = lower(host);
    if (host == "localhost" || host == "::1") return true;
    in_addr a{};
    return inet_pton(AF_INET, host.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

bool Http::private_url(const std::string& url) {
    return lower(url.substr(0, 8)) == "https://" || loopback_url(url);
}

struct Http::Impl : Registry, std::enable_shared_from_this<Impl> {
    struct Transfer {
        uint64_t id = 0;
        curl::Easy easy;
        curl::List headers;
        HttpRequest request;
        Callback done;
        uint64_t started_tick = 0;
        std::string body;
        bool too_large = false;
        // The tick's share taken (real clock, max_bytes_per_tick), and whether curl holds the
        // transfer paused until the next tick.
        size_t taken = 0;
        bool budgeted = false;
        bool paused = false;
        char errbuf[CURL_ERROR_SIZE] = {};
        // Set for requests refused before they reached curl.
        std::optional<HttpResponse> refused;
    };

    explicit Impl(Scheduler& s) : scheduler(s) {}

    // The library and the multi handle, made for the first transfer.
    bool ready() {
        if (!multi && !opened) {
            opened = true;
            lib = curl::api();
            if (lib) multi.reset(lib->multi_init());
        }
        return multi != nullptr;
    }

    ~Impl() override {
        for (auto& [id, t] : transfers)
            if (t->easy) lib->multi_remove_handle(multi.get(), t->easy.get());
        transfers.clear();
    }

    void unregister(uint64_t id) override {
        auto it = transfers.find(id);
        if (it == transfers.end()) return;
        if (it->second->easy) lib->multi_remove_handle(multi.get(), it->second->easy.get());
        transfers.erase(it);
    }
    bool is_registered(uint64_t id) const override { return transfers.count(id) > 0; }

    static size_t on_data(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        if (t->body.size() + n > t->request.max_bytes) {
            t->too_large = true;
            return 0;  // aborts the transfer
        }
        if (t->budgeted && t->taken >= t->request.max_bytes_per_tick) {
            // curl hands the same bytes again once the transfer goes on.
            t->paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        t->taken += n;
        t->body.append(data, n);
        return n;
    }

    static int small_receive_buffer(void* user, curl_socket_t fd, curlsocktype) {
        auto* t = static_cast<Transfer*>(user);
        int size = static_cast<int>(std::clamp<size_t>(4 * t->request.max_bytes_per_tick, 16 << 10, 1 << 20));
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        return CURL_SOCKOPT_OK;
    }

    bool setup(Transfer& t) {
        t.easy.reset(lib->easy_init());
        if (!t.easy) return false;
        CURL* e = t.easy.get();
        auto& r = t.request;
        lib->easy_setopt(e, CURLOPT_URL, r.url.c_str());
        lib->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        lib->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        lib->easy_setopt(e, CURLOPT_FOLLOWLOCATION, r.follow_redirects ? 1L : 0L);
        lib->easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(MAX_REDIRECTS));
        lib->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        lib->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, to_ms(r.connect_timeout));
        lib->easy_setopt(e, CURLOPT_TIMEOUT_MS, to_ms(r.timeout));
        if (r.low_speed_bytes > 0 && r.low_speed_time > 0) {
            lib->easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, r.low_speed_bytes);
            lib->easy_setopt(e, CURLOPT_LOW_SPEED_TIME, r.low_speed_time);
        }
        t.budgeted = r.max_bytes_per_tick > 0 && !scheduler.clock().is_virtual();
        if (t.budgeted) {
            // The whole body's room at once (untouched pages cost nothing): growing a large body
            // by doubling would copy it and touch a fresh copy within one tick.
            t.body.reserve(r.max_bytes);
            // A small socket buffer: only a tick's share is taken at a time, and a transfer given
            // up (a body too large) does not leave megabytes queued for its close to free.
            lib->easy_setopt(e, CURLOPT_SOCKOPTFUNCTION, &Impl::small_receive_buffer);
            lib->easy_setopt(e, CURLOPT_SOCKOPTDATA, &t);
        }
        lib->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.max_bytes));
        lib->easy_setopt(e, CURLOPT_NOPROXY, no_proxy.c_str());
        lib->easy_setopt(e, CURLOPT_USERAGENT, "llyfr/0.1");
        lib->easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        lib->easy_setopt(e, CURLOPT_ERRORBUFFER, t.errbuf);
        lib->easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::on_data);
        lib->easy_setopt(e, CURLOPT_WRITEDATA, &t);
        if (r.method == "HEAD") {
            lib->easy_setopt(e, CURLOPT_NOBODY, 1L);
        } else if (r.method == "POST") {
            lib->easy_setopt(e, CURLOPT_POST, 1L);
            lib->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            lib->easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
            if (!r.content_type.empty()) {
                t.headers.reset(lib->slist_append(nullptr, ("Content-Type: " + r.content_type).c_str()));
                lib->easy_setopt(e, CURLOPT_HTTPHEADER, t.headers.get());
            }
        }
        return lib->multi_add_handle(multi.get(), e) == CURLM_OK;
    }

    void schedule() {
        if (polling || transfers.empty()) return;
        polling = true;
        std::weak_ptr<Impl> weak = shared_from_this();
        scheduler.post([weak] {
            if (auto self = weak.lock()) self->poll();
        });
    }

    bool must_wait() const {
        if (!scheduler.clock().is_virtual()) return false;
        uint64_t now = scheduler.tick_count();
        for (auto& [id, t] : transfers)
            if (t->request.holds_clock && t->started_tick < now) return true;
        return false;
    }

    HttpResponse finish(Transfer& t, CURLcode code) {
        HttpResponse out;
        CURL* e = t.easy.get();
        lib->easy_getinfo(e, CURLINFO_RESPONSE_CODE, &out.status);
        char* ct = nullptr;
        if (lib->easy_getinfo(e, CURLINFO_CONTENT_TYPE, &ct) == CURLE_OK && ct) out.content_type = ct;
        char* url = nullptr;
        if (lib->easy_getinfo(e, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) out.url = url;
        if (code == CURLE_OK) {
            out.ok = out.status >= 200 && out.status < 300;
            if (!out.ok) out.error = "HTTP status " + std::to_string(out.status);
        } else if (t.too_large || code == CURLE_FILESIZE_EXCEEDED) {
            out.error = "the response is larger than " + std::to_string(t.request.max_bytes) + " bytes";
        } else {
            out.error = t.errbuf[0] ? std::string(t.errbuf) : std::string(lib->easy_strerror(code));
        }
        if (out.ok) out.body = std::move(t.body);
        return out;
    }

    // Moves every finished transfer out of the table, with its response.
    void collect(std::vector<std::pair<Callback, HttpResponse>>& ready) {
        for (auto it = transfers.begin(); it != transfers.end();) {
            if (it->second->refused) {
                ready.emplace_back(std::move(it->second->done), std::move(*it->second->refused));
                it = transfers.erase(it);
            } else {
                ++it;
            }
        }
        if (!multi) return;
        int left = 0;
        while (CURLMsg* msg = lib->multi_info_read(multi.get(), &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = std::find_if(transfers.begin(), transfers.end(),
                                   [&](auto& kv) { return kv.second->easy.get() == msg->easy_handle; });
            if (it == transfers.end()) continue;
            auto& t = *it->second;
            ready.emplace_back(std::move(t.done), finish(t, msg->data.result));
            lib->multi_remove_handle(multi.get(), t.easy.get());
            transfers.erase(it);
        }
    }

    void poll() {
        polling = false;
        std::vector<std::pair<Callback, HttpResponse>> ready;
        int running = 0;
        // A new tick: every budgeted transfer may take its share again.
        for (auto& [id, t] : transfers) {
            t->taken = 0;
            if (t->paused && t->easy) {
                t->paused = false;
                lib->easy_pause(t->easy.get(), CURLPAUSE_CONT);
            }
        }
        if (multi) lib->multi_perform(multi.get(), &running);
        collect(ready);
        // Headless: the book's transfers finish before this tick goes on. curl's own timeouts
        // end every transfer; the deadline only guards against a stuck loop.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (multi && must_wait() && std::chrono::steady_clock::now() < deadline) {
            lib->multi_poll(multi.get(), nullptr, 0, 50, nullptr);
            lib->multi_perform(multi.get(), &running);
            collect(ready);
        }
        auto keep = shared_from_this();
        for (auto& [done, response] : ready)
            if (done) done(std::move(response));
        schedule();
    }

    Scheduler& scheduler;
    const curl::Api* lib = nullptr;
    bool opened = false;
    curl::Multi multi;
    std::string no_proxy = no_proxy_list();
    std::map<uint64_t, std::unique_ptr<Transfer>> transfers;
    uint64_t next_id = 1;
    bool polling = false;
};

Http::Http(Scheduler& scheduler) : _impl(std::make_shared<Impl>(scheduler)) {}

Http::~Http() = default;

Connection Http::request(HttpRequest request, Callback done) {
    auto& impl = *_impl;
    auto t = std::make_unique<Impl::Transfer>();
    t->id = impl.next_id++;
    t->request = std::move(request);
    t->done = std::move(done);
    t->started_tick = impl.scheduler.tick_count();
    auto fail = [&](std::string why) {
        HttpResponse r;
        r.error = std::move(why);
        r.url = t->request.url;
        t->refused = std::move(r);
    };
    if (!allowed_url(t->request.url)) {
        fail("only http and https addresses are fetched: " + t->request.url);
    } else if (t->request.method != "GET" && t->request.method != "HEAD" && t->request.method != "POST") {
        fail("unsupported method " + t->request.method);
    } else if (!impl.ready() || !impl.setup(*t)) {
        t->easy.reset();
        fail("the transfer could not be set up");
    }
    uint64_t id = t->id;
    impl.transfers.emplace(id, std::move(t));
    impl.schedule();
    return Connection(_impl, id);
}

bool Http::library_asked_for() { return curl::asked_for(); }

size_t Http::in_flight() const { return _impl->transfers.size(); }

}  // namespace llyfr
