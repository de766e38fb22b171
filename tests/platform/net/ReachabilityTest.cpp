/*
 * Runs single probes and the repeating monitor against a local HTTP server, with the platform's
 * loop driven by hand. Answers reach the callbacks while step or run_for runs, so each test first
 * advances the loop and then reads what the callbacks stored.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/Platform.hpp"
#include "platform/net/Http.hpp"
#include "platform/net/Reachability.hpp"
#include "support/LocalHttpServer.hpp"

using namespace llyfr;
using llyfr::test::LocalHttpServer;

TEST(Reachability, AnyAnswerCountsAndAClosedPortDoesNot) {
    Platform platform;
    Http http(platform.scheduler());
    LocalHttpServer server;
    server.start();  // no handlers: every path answers 404
    std::string closed = LocalHttpServer::refused_url();
    // Optionals tell a probe that never answered, which stops at the ASSERT, from one that
    // answered false.
    std::optional<bool> up, down;
    auto a = Reachability::probe(http, server.url("/store"), [&](bool ok) { up = ok; });
    auto b = Reachability::probe(http, closed, [&](bool ok) { down = ok; });
    platform.step();
    ASSERT_TRUE(up && down);
    EXPECT_TRUE(*up);
    EXPECT_FALSE(*down);
}

TEST(Reachability, MonitorReportsTheFirstAnswerAndEachChange) {
    Platform platform;
    Http http(platform.scheduler());
    auto server = std::make_unique<LocalHttpServer>();
    auto url = server->url("/");
    server->start();
    ReachabilityMonitor monitor(http, platform.scheduler());
    std::vector<bool> events;
    monitor.add_event_listener(ReachabilityEvent::CHANGE,
                               [&](Event& e) { events.push_back(e.as<ReachabilityEvent>()->available); });
    monitor.start(url, 1.0);
    platform.run_for(2.5);  // three answers, all "up"
    EXPECT_EQ(events, std::vector<bool>{true});
    // The same url now has nobody behind it. At one second between asks, 1.5 seconds hold at least
    // one that fails.
    server.reset();
    platform.run_for(1.5);
    EXPECT_EQ(events, (std::vector<bool>{true, false}));
    monitor.stop();
    // A stopped monitor must leave no timer in the scheduler.
    EXPECT_EQ(platform.scheduler().pending_call_count(), 0u);

    events.clear();
    monitor.start(url);  // one-shot
    platform.run_for(3);
    // The last state was already false, yet it is reported again: each start counts its first
    // answer as news.
    EXPECT_EQ(events, std::vector<bool>{false});
    EXPECT_FALSE(monitor.running());
}
