/*
 * Runs Http transfers against a LocalHttpServer and checks what they report: status, body, error
 * text and the ticks taken. A test registers handlers, starts the server, sends a request through
 * fetch() or directly, and steps until the response callback has filled an optional. Two kinds of
 * time are at work: the fixture's ticks advance a virtual clock, while server delays and transfer
 * limits pass in real time. The budget test instead builds its own scheduler on the real clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/Platform.hpp"
#include "platform/net/Http.hpp"
#include "platform/time/Clock.hpp"
#include "platform/time/Scheduler.hpp"
#include "support/LocalHttpServer.hpp"

using namespace llyfr;
using llyfr::test::LocalHttpServer;

namespace {

// http is built from platform's scheduler, so platform must stay declared before it.
struct HttpFixture : ::testing::Test {
    Platform platform;  // headless: virtual clock
    Http http{platform.scheduler()};
    LocalHttpServer server;

    // Starts a GET and steps until it reports (at most `ticks`).
    std::optional<HttpResponse> fetch(HttpRequest r, int ticks = 3) {
        // Stays empty when no response comes within the given ticks. The loop ends at the first
        // report, so a caller that passes 1 demands the answer within a single step.
        std::optional<HttpResponse> got;
        auto c = http.request(std::move(r), [&](HttpResponse resp) { got = std::move(resp); });
        for (int i = 0; i < ticks && !got; ++i) platform.step();
        return got;
    }
    std::optional<HttpResponse> fetch(const std::string& url) {
        HttpRequest r;
        r.url = url;
        return fetch(std::move(r));
    }
};

// Measures real elapsed time, because the platform's virtual clock would not show that a tick had
// blocked.
double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

TEST_F(HttpFixture, StatusBodyAndRedirectsWithinHttp) {
    auto& s = server.server();
    s.Get("/list.xml", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<apps timestamp='7'/>", "text/xml");
    });
    s.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/list.xml"); });
    s.Get("/to_file",
          [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
    s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    // The length is given because the text holds a zero byte: built from the bare literal, the
    // string would end after 4 bytes instead of 7.
    s.Get("/png", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string("\x89PNG\0\r\n", 7), "image/png");
    });
    server.start();

    struct Case {
        const char* path;
        bool ok;
        long status;
        std::string body;
    };
    // A failure keeps the status of the last response, so both the redirect to another scheme and
    // the endless one report 302, with an empty body and an error text.
    const Case cases[] = {
        {"/list.xml", true, 200, "<apps timestamp='7'/>"},
        {"/moved", true, 200, "<apps timestamp='7'/>"},
        {"/png", true, 200, std::string("\x89PNG\0\r\n", 7)},
        {"/missing", false, 404, ""},
        {"/to_file", false, 302, ""},  // the redirect to another scheme is not followed
        {"/loop", false, 302, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = fetch(server.url(c.path));
        ASSERT_TRUE(r) << "no report";
        EXPECT_EQ(r->ok, c.ok) << r->error;
        EXPECT_EQ(r->status, c.status);
        EXPECT_EQ(r->body, c.body);
        EXPECT_EQ(r->error.empty(), c.ok);
    }
}

TEST_F(HttpFixture, HeadlessTransferCompletesInTheNextTickAndNeverInline) {
    // The handler takes 150 ms of real time, yet the tick count must rise by just one: the step
    // waits for the transfer instead of ticking on.
    server.server().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        res.set_content("late", "text/plain");
    });
    server.start();
    std::optional<HttpResponse> got;
    platform.step();
    auto c = http.get(server.url("/slow"), [&](HttpResponse r) { got = r; });
    EXPECT_FALSE(got);
    auto before = platform.scheduler().tick_count();
    platform.step();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->body, "late");
    EXPECT_EQ(platform.scheduler().tick_count(), before + 1);
    EXPECT_EQ(http.in_flight(), 0u);
}

TEST_F(HttpFixture, RefusedAddressesNeverReachTheNetwork) {
    for (std::string url :
         {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://x", "", "javascript:alert(1)"}) {
        SCOPED_TRACE(url);
        bool inline_call = true;
        std::optional<HttpResponse> got;
        auto c = http.get(url, [&](HttpResponse r) { got = r; });
        // Read before the step: a refusal too has to wait for the next tick, so the callback does
        // not run while get() is still active.
        inline_call = got.has_value();
        platform.step();
        EXPECT_FALSE(inline_call);
        ASSERT_TRUE(got);
        EXPECT_FALSE(got->ok);
        EXPECT_EQ(got->status, 0);
        EXPECT_NE(got->error.find("only http and https"), std::string::npos) << got->error;
        EXPECT_TRUE(got->body.empty());
    }
    EXPECT_TRUE(Http::allowed_url("HTTPS://example.org/"));
}

TEST_F(HttpFixture, SizeCapWithAndWithoutLength) {
    auto& s = server.server();
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(5000, 'x'), "application/octet-stream");
    });
    s.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
        // Chunked transfer announces no length, so the cap can only be applied while bytes arrive:
        // in blocks of 1000 the fifth passes 4000, well before the 50000 the handler would send.
        res.set_chunked_content_provider("application/octet-stream",
                                         [](size_t offset, httplib::DataSink& sink) {
                                             if (offset >= 50000) {
                                                 sink.done();
                                                 return true;
                                             }
                                             std::string block(1000, 'y');
                                             return sink.write(block.data(), block.size());
                                         });
    });
    server.start();
    for (const char* path : {"/big", "/chunked"}) {
        SCOPED_TRACE(path);
        HttpRequest r;
        r.url = server.url(path);
        r.max_bytes = 4000;
        auto got = fetch(r);
        ASSERT_TRUE(got);
        EXPECT_FALSE(got->ok);
        EXPECT_TRUE(got->body.empty());
        EXPECT_NE(got->error.find("larger than 4000"), std::string::npos) << got->error;
    }
    HttpRequest exact;
    exact.url = server.url("/big");
    // The cap is inclusive: 5000 bytes against a limit of 5000 pass.
    exact.max_bytes = 5000;
    auto got = fetch(exact);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->ok) << got->error;
    EXPECT_EQ(got->body.size(), 5000u);
}

TEST_F(HttpFixture, HangingServerTimesOutAndCancelledTransfersStaySilent) {
    server.server().Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
        server.hang();
        res.set_content("too late", "text/plain");
    });
    server.start();
    HttpRequest r;
    r.url = server.url("/hang");
    r.timeout = 0.3;
    auto t0 = std::chrono::steady_clock::now();
    // The single tick has to last until the 0.3 s timeout and then deliver the failure.
    auto got = fetch(r, 1);
    ASSERT_TRUE(got) << "a headless tick waits for the book's transfer until its timeout";
    EXPECT_FALSE(got->ok);
    EXPECT_FALSE(got->error.empty());
    EXPECT_LT(seconds_since(t0), 5.0);

    bool called = false;
    auto c = http.get(server.url("/hang"), [&](HttpResponse) { called = true; });
    // Disconnecting cancels the transfer at once, as in_flight() is 0 without a step in between.
    // The run that follows gives a stray callback time to show itself.
    c.disconnect();
    EXPECT_EQ(http.in_flight(), 0u);
    platform.run_for(0.5);
    EXPECT_FALSE(called);
}

TEST_F(HttpFixture, TransfersThatDoNotHoldTheClockNeverMakeATickWait) {
    server.server().Get("/hang", [this](const httplib::Request&, httplib::Response&) { server.hang(); });
    server.server().Post("/post", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    server.start();
    HttpRequest r;
    r.url = server.url("/hang");
    // Ticks do not wait for this transfer. The 10 virtual seconds below equal its timeout and
    // still it stays in flight, because the timeout counts real seconds and fewer than 2 of them
    // pass.
    r.holds_clock = false;
    r.timeout = 10;
    std::optional<HttpResponse> got;
    auto c = http.request(r, [&](HttpResponse resp) { got = resp; });
    auto t0 = std::chrono::steady_clock::now();
    platform.run_for(10);  // 300 ticks of virtual time
    EXPECT_LT(seconds_since(t0), 2.0);
    EXPECT_FALSE(got);
    EXPECT_EQ(http.in_flight(), 1u);

    HttpRequest post;
    post.url = server.url("/post");
    post.method = "POST";
    post.body = "{\"a\":1}";
    post.content_type = "application/json";
    // This request keeps the default and holds the clock, so fetch waits for it while the hanging
    // one stays open. The handler echoes content type and body, joined by a bar.
    auto answer = fetch(post);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "application/json|{\"a\":1}");
    EXPECT_FALSE(got) << "the hanging transfer is still waiting";
}

TEST_F(HttpFixture, ATrickleBelowTheLowSpeedIsGivenUpLongBeforeTheTimeout) {
    server.server().Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
            if (offset >= 100) {
                sink.done();
                return true;
            }
            // One byte every 500 ms is 2 bytes a second, so 100 bytes would take about 50 s and
            // the timeout would strike at 20. A low_speed_time of 1 has to end it sooner, within
            // the 5 s checked below.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            return sink.write("x", 1);
        });
    });
    server.start();
    HttpRequest r;
    r.url = server.url("/trickle");
    r.timeout = 20;
    r.low_speed_time = 1;
    auto t0 = std::chrono::steady_clock::now();
    auto got = fetch(r, 1);
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->ok);
    EXPECT_NE(got->error.find("too slow"), std::string::npos) << got->error;
    EXPECT_LT(seconds_since(t0), 5.0);
}

// On the real clock a body with a per-tick budget comes a share a tick, whole and in order.
TEST(HttpBudget, ABudgetedBodyComesAShareATickWholeAndInOrder) {
    LocalHttpServer server;
    std::string body;
    // Running numbers make each stretch of the body different, so a lost, repeated or swapped
    // share fails the comparison.
    for (int i = 0; body.size() < 200000; ++i) body += std::to_string(i) + ",";
    server.server().Get("/big", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
            if (offset >= body.size()) {
                sink.done();
                return true;
            }
            // Blocks of up to 30000 bytes exceed the 16384 allowed per tick, so a full block has
            // to be spread over several ticks.
            size_t n = std::min<size_t>(30000, body.size() - offset);
            return sink.write(body.data() + offset, n);
        });
    });
    server.start();
    RealClock clock;
    Scheduler scheduler(clock, 60);
    Http http(scheduler);
    HttpRequest r;
    r.url = server.url("/big");
    r.max_bytes_per_tick = 16 << 10;
    std::optional<HttpResponse> got;
    auto c = http.request(r, [&](HttpResponse resp) { got = std::move(resp); });
    int ticks = 0;
    // The pause gives the transfer real time between ticks, and the limit of 2000 ends the loop if
    // no report comes.
    for (; ticks < 2000 && !got; ++ticks) {
        scheduler.tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->ok) << got->error;
    EXPECT_EQ(got->body, body);
    // The body is 200000 bytes or slightly more; divided by 16384 that makes at least 12 ticks.
    EXPECT_GE(ticks, int(body.size() / (16 << 10))) << "no tick takes more than its share";
}

namespace {
// Searches the list of files mapped into this process, which Linux offers under /proc. If the list
// cannot be opened the answer is false, the same as for a library that is not mapped.
bool mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(library) != std::string::npos) return true;
    return false;
}
}  // namespace

// Most runs never download: the network library (and the thirty it brings) is mapped by the
// first transfer that reaches it, not by start-up or a refused address.
TEST_F(HttpFixture, TheLibraryIsOpenedByTheFirstTransfer) {
    // The library is opened once for the whole process, so the test can judge this only while no
    // earlier transfer has asked for it.
    if (Http::library_asked_for()) GTEST_SKIP() << "an earlier test in this process opened it";
    EXPECT_FALSE(mapped("libcurl"));
    server.server().Get(
        "/a", [](const httplib::Request&, httplib::Response& res) { res.set_content("a", "text/plain"); });
    server.start();
    auto refused = fetch("file:///etc/hostname");
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->ok);
    EXPECT_FALSE(mapped("libcurl"));
    auto r = fetch(server.url("/a"));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok) << r->error;
    EXPECT_EQ(r->body, "a");
    EXPECT_TRUE(mapped("libcurl"));
}
