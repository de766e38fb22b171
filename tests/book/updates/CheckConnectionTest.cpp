/*
 * Checks how CheckConnection reports whether an address answers, against a local server and an
 * address that refuses. Each test starts a check, lets the platform run for a while and then
 * compares what was heard, since answers come only while the platform runs. One-shot, persistent
 * and callback checks are covered, along with stopping, replacing and cleaning up.
 */
#include <gtest/gtest.h>

#include "book/updates/CheckConnection.hpp"
#include "platform/Platform.hpp"
#include "support/LocalHttpServer.hpp"

using namespace llyfr;
using namespace llyfr::book;
using llyfr::test::LocalHttpServer;

namespace {
// Records the type of each answer in order of arrival. The listeners hold this object's address,
// so it must stay where it was made; the tests declare it after the check, so it is destroyed
// first.
struct Heard {
    std::vector<std::string> events;
    ConnectionSet c;
    explicit Heard(CheckConnection& check) {
        for (const char* type : {CheckConnection::FOUND_CONNECTION, CheckConnection::LOST_CONNECTION})
            c += check.add_event_listener(type, [this](Event& e) { events.push_back(e.type()); });
    }
};
}  // namespace

TEST(CheckConnection, AOneShotCheckAnswersOnceInALaterTick) {
    LocalHttpServer server;
    // A 404 still proves that something answered, so the first case expects found_connection.
    server.server().Get("/", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server.start();
    Platform platform;
    struct Case {
        std::string url;
        const char* answer;
    };
    const Case cases[] = {{server.url("/"), "found_connection"},
                          {LocalHttpServer::refused_url(), "lost_connection"},
                          {"market://details?id=x", "lost_connection"},
                          {"", "lost_connection"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        CheckConnection check(platform);
        Heard heard(check);
        check.check_url(c.url);
        // Nothing may be heard inside the call itself, and the status stays an empty string until
        // there is an answer; after that it is "true" or "false".
        EXPECT_TRUE(heard.events.empty());
        EXPECT_EQ(check.current_status(), "");
        platform.run_for(1);
        EXPECT_EQ(heard.events, std::vector<std::string>{c.answer});
        EXPECT_EQ(check.available(), std::string(c.answer) == "found_connection");
        EXPECT_EQ(check.current_status(), check.available() ? "true" : "false");
        EXPECT_FALSE(check.checking());
    }
}

TEST(CheckConnection, AStoppedCheckSaysNothingAndAPersistentOneAnswersAtEachChange) {
    auto server = std::make_unique<LocalHttpServer>();
    server->server().Get(
        "/", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    server->start();
    Platform platform;
    CheckConnection check(platform);
    Heard heard(check);
    check.check_url(server->url("/"));
    // Stopped before the platform has run, so the answer has had no chance to arrive and must not
    // come later either.
    check.stop_checking();
    platform.run_for(1);
    EXPECT_TRUE(heard.events.empty());

    check.check_url(server->url("/"), true);
    EXPECT_TRUE(check.persistant());
    // Long enough for repeated checks with the same result, which must add up to a single event.
    platform.run_for(CheckConnection::PERSISTENT_INTERVAL * 2 + 1);
    EXPECT_EQ(heard.events, std::vector<std::string>{"found_connection"}) << "no news while nothing changes";
    server.reset();
    platform.run_for(CheckConnection::PERSISTENT_INTERVAL + 1);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"found_connection", "lost_connection"}));
    // Losing the connection does not end a persistent check; cleanUp does, and it must leave no
    // call waiting in the scheduler.
    EXPECT_TRUE(check.checking());
    check.cleanUp();
    EXPECT_FALSE(check.checking());
    EXPECT_EQ(platform.scheduler().pending_call_count(), 0u);
}

// Only the latest one-shot check's handlers run, one of them, once; a stop runs none.
TEST(CheckConnection, CheckOnceRunsTheLatestChecksOneAnswer) {
    LocalHttpServer server;
    server.server().Get("/", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    server.start();
    Platform platform;
    CheckConnection check(platform);
    std::vector<std::string> ran;
    // The tag is copied into both handlers because they run after this helper has returned.
    auto once = [&](const std::string& url, const std::string& tag) {
        check.check_once(
            url, [&ran, tag] { ran.push_back(tag + " found"); },
            [&ran, tag] { ran.push_back(tag + " lost"); });
    };
    once(server.url("/"), "a");
    platform.run_for(1);
    once(LocalHttpServer::refused_url(), "b");
    // Replaces "b" before the platform has run, so neither "b found" nor "b lost" may appear.
    once(server.url("/"), "c");
    platform.run_for(1);
    once(server.url("/"), "d");
    check.stop_checking();
    platform.run_for(1);
    // A stop silences "d" but leaves the object usable: the next check still gets its answer.
    once(LocalHttpServer::refused_url(), "e");
    platform.run_for(1);
    EXPECT_EQ(ran, (std::vector<std::string>{"a found", "c found", "e lost"}));
    EXPECT_EQ(check.event_listener_count(), 0u);
}
