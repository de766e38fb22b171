/*
 * Follows page views from the tracker into the trace and the outbox on disk, and on through the
 * sink to a local HTTP server. Simulated time comes from the platform, which moves only when a
 * test steps it, while HTTP answers arrive in real time; loops that wait for a delivery therefore
 * step and also sleep briefly. An emptied outbox is the sign that the views were delivered, and a
 * view still in it is one that was not lost. The last tests fill the outbox with large names to
 * check its size bound.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/Platform.hpp"
#include "platform/analytics/MatomoSink.hpp"
#include "platform/analytics/Outbox.hpp"
#include "platform/analytics/Tracker.hpp"
#include "platform/net/Http.hpp"
#include "support/LocalHttpServer.hpp"
#include "support/LogCapture.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using llyfr::test::LocalHttpServer;
namespace fs = std::filesystem;

namespace {

using TempDir = llyfr::test::TempFolder;

std::vector<std::string> names(const std::vector<PageView>& views) {
    std::vector<std::string> out;
    for (auto& v : views) out.push_back(v.name);
    return out;
}

// A Matomo stand-in: records the action names of every bulk request it accepts.
struct MatomoServer {
    LocalHttpServer http;
    std::mutex mutex;
    std::vector<std::string> received;
    std::vector<std::string> queries;
    int requests = 0;
    int fail_first = 0;  // answer 500 to this many requests first

    MatomoServer() {
        http.server().Post("/matomo.php", [this](const httplib::Request& req, httplib::Response& res) {
            // The handler runs on the server's thread while the test reads the same fields, so
            // both sides take the mutex.
            std::lock_guard lock(mutex);
            ++requests;
            if (fail_first > 0) {
                --fail_first;
                res.status = 500;
                return;
            }
            auto body = nlohmann::json::parse(req.body);
            for (auto& q : body["requests"]) {
                std::string query = q.get<std::string>();
                queries.push_back(query);
                httplib::Params params;
                // Each bulk entry is a query string with a leading '?', dropped here so that it
                // does not become part of the first parameter's name.
                httplib::detail::parse_query_text(query.substr(1), params);
                received.push_back(params.find("action_name")->second);
            }
            res.set_content("{\"status\":\"success\"}", "application/json");
        });
        http.start();
    }
    std::string endpoint() { return http.url("/matomo.php"); }
    std::vector<std::string> got() {
        std::lock_guard lock(mutex);
        return received;
    }
};

// The order of the members matters: `http` is built on the platform's scheduler, so the platform
// comes first and is destroyed after it. Trackers point to both and are held by the test body,
// which ends before the fixture does.
struct AnalyticsFixture : ::testing::Test {
    TempDir dir;
    Platform platform;
    Http http{platform.scheduler()};

    // With the default empty endpoint the tracker has no sink, and views only go to the trace and
    // the outbox.
    std::unique_ptr<Tracker> tracker(std::string endpoint = {}, std::string site = "7") {
        TrackerSettings s;
        s.data_dir = dir.path();
        s.endpoint = std::move(endpoint);
        s.site_id = std::move(site);
        // A fixed base plus simulated time: stored times grow with the platform's steps and do not
        // depend on the machine's clock.
        s.wall_clock = [this] { return 1.7e9 + platform.scheduler().now(); };
        return std::make_unique<Tracker>(platform.scheduler(), platform.trace(), &http, s);
    }
};

const std::vector<std::string> VIEWS = {"/tulka_eBook_started", "/tulka_eBook/swf/intro/intro",
                                        "/tulka_eBook/swf/story/story_1", "/tulka_eBook/page_back",
                                        "/tulka_eBook_change_lang_en"};

}  // namespace

TEST_F(AnalyticsFixture, EveryViewGoesToTheTraceAndTheOutboxInOrderAndSurvivesTheRun) {
    platform.trace().set_capture(true);
    std::string visitor;
    {
        // The inner block destroys the tracker, so what is read below comes from the folder
        // through a newly opened outbox and not from memory.
        auto t = tracker();
        EXPECT_EQ(t->sink(), nullptr);
        for (auto& v : VIEWS) {
            t->track_page_view(v);
            // Moves the clock between views; without it the first and last would carry the same
            // time and the comparison below would fail.
            platform.step();
        }
        EXPECT_TRUE(t->outbox().persistent());
        visitor = t->outbox().visitor_id();
    }
    auto& lines = platform.trace().captured();
    ASSERT_EQ(lines.size(), VIEWS.size());
    EXPECT_NE(lines[1].find("\"event\":\"page_view\""), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("\"path\":\"/tulka_eBook/swf/intro/intro\""), std::string::npos) << lines[1];

    auto outbox = Outbox::open(dir.path());
    auto kept = outbox->all();
    EXPECT_EQ(names(kept), VIEWS);
    EXPECT_LT(kept.front().time, kept.back().time);
    EXPECT_EQ(outbox->visitor_id(), visitor);
    EXPECT_EQ(visitor.size(), 16u);
    // Taking out views 0 and 2 leaves 1, 3 and 4, of which the oldest two are 1 and 3.
    outbox->remove({kept[0], kept[2]});
    EXPECT_EQ(names(outbox->oldest(2)), (std::vector<std::string>{VIEWS[1], VIEWS[3]}));
}

TEST_F(AnalyticsFixture, AnUnusableDataFolderKeepsViewsInMemory) {
    test::LogCapture log;
    // A regular file stands where the data folder should be, so nothing can be created beneath it.
    auto blocker = fs::path(dir.path()) / "not_a_folder";
    std::ofstream(blocker) << "x";
    auto outbox = Outbox::open(blocker.string());
    EXPECT_FALSE(outbox->persistent());
    EXPECT_TRUE(outbox->add(1, "/a"));
    EXPECT_EQ(outbox->size(), 1u);
    EXPECT_EQ(log.count_containing({"Outbox", "memory"}), 1u);
}

TEST_F(AnalyticsFixture, TheServerReceivesEveryViewOnceInBatches) {
    MatomoServer server;
    auto t = tracker(server.endpoint());
    ASSERT_NE(t->sink(), nullptr);
    std::vector<std::string> sent;
    // Twenty more than one batch holds, so at least two deliveries are needed.
    for (size_t i = 0; i < MatomoSink::BATCH + 20; ++i)
        sent.push_back("/tulka_eBook/swf/story/story_" + std::to_string(i));
    for (auto& v : sent) t->track_page_view(v);
    for (int i = 0; i < 200 && t->outbox().size() > 0; ++i) {
        platform.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(t->outbox().size(), 0u);
    // Goes on for a simulated second after the outbox is empty, so that a batch sent a second time
    // would show up in the comparison.
    platform.run_for(1);
    EXPECT_EQ(server.got(), sent);
    EXPECT_GE(t->sink()->delivered_batches(), 2u);
    // `queries` is read directly, so the lock is taken here; got() takes the same mutex and must
    // not be called while it is held.
    std::lock_guard lock(server.mutex);
    auto& q = server.queries.front();
    EXPECT_NE(q.find("idsite=7"), std::string::npos) << q;
    EXPECT_NE(q.find("rec=1"), std::string::npos) << q;
    EXPECT_NE(q.find("_id=" + t->outbox().visitor_id()), std::string::npos) << q;
}

TEST_F(AnalyticsFixture, FailuresKeepTheViewsAndRetryWithGrowingDelays) {
    MatomoServer server;
    server.fail_first = 3;
    auto t = tracker(server.endpoint());
    t->track_page_view(VIEWS[0]);
    t->track_page_view(VIEWS[1]);
    std::vector<Seconds> delays;
    for (int i = 0; i < 3000 && t->outbox().size() > 0; ++i) {
        platform.step();
        // Notes the delay only when it changes: 0 at first, then 2, 4 and 8 after the three
        // failures, and 0 again once the fourth request succeeds.
        if (delays.empty() || t->sink()->retry_delay() != delays.back())
            delays.push_back(t->sink()->retry_delay());
        // Real time is spent only while a request is under way; the 2 + 4 + 8 = 14 seconds of
        // waiting pass in simulated time.
        if (t->sink()->sending()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(t->outbox().size(), 0u);
    EXPECT_EQ(server.got(), (std::vector<std::string>{VIEWS[0], VIEWS[1]}));
    EXPECT_EQ(delays, (std::vector<Seconds>{0, 2, 4, 8, 0}));
    EXPECT_EQ(t->sink()->failures(), 3u);
}

TEST_F(AnalyticsFixture, ADownOrHangingServerNeverSlowsTheRunAndLosesNothing) {
    LocalHttpServer hanging;
    hanging.server().Post("/matomo.php",
                          [&](const httplib::Request&, httplib::Response&) { hanging.hang(); });
    hanging.start();
    std::string down = LocalHttpServer::refused_url("/matomo.php");
    for (std::string endpoint : {hanging.url("/matomo.php"), down}) {
        SCOPED_TRACE(endpoint);
        // A folder for each endpoint, or the second round would also find the views left by the
        // first.
        TempDir own;
        TrackerSettings s;
        s.data_dir = own.path();
        s.endpoint = endpoint;
        s.site_id = "1";
        Tracker t(platform.scheduler(), platform.trace(), &http, s);
        auto start = std::chrono::steady_clock::now();
        for (auto& v : VIEWS) {
            t.track_page_view(v);
            // Five views at 60 simulated seconds each make 300 seconds, which must pass in under 3
            // real ones even though no request is ever answered properly.
            platform.run_for(60);
        }
        double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(real, 3.0) << "5 minutes of a headless run took " << real << " s";
        EXPECT_EQ(names(t.outbox().all()), VIEWS);
        // A request to the hanging server may still be open with no failure counted yet, so one in
        // flight counts as an attempt too.
        EXPECT_GE(t.sink()->failures() + (t.sink()->sending() ? 1 : 0), 1u);
    }
}

// A reading history leaves the machine only encrypted: https, or plain http to this machine.
TEST(AnalyticsSettings, OnlyHttpsOrLoopbackEndpointsAreUsed) {
    struct Case {
        const char* endpoint;
        bool used;
    };
    // The scheme is matched in either case, and the host as a whole: a name that merely begins
    // with a loopback address is refused, as is one with it before the '@', where it is user
    // information and the real host follows.
    const Case cases[] = {
        {"https://stats.example.org/matomo.php", true},
        {"HTTPS://stats.example.org/matomo.php", true},
        {"http://127.0.0.1:8080/matomo.php", true},
        {"http://127.3.4.5/matomo.php", true},
        {"http://localhost/matomo.php", true},
        {"http://[::1]:9000/matomo.php", true},
        {"http://stats.example.org/matomo.php", false},
        {"http://127.0.0.1.example.org/matomo.php", false},
        {"http://127.0.0.1@stats.example.org/matomo.php", false},
        {"http://localhost.example.org/", false},
        {"file:///tmp/matomo", false},
        {"ftp://127.0.0.1/matomo", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.endpoint);
        test::LogCapture log;
        Platform platform;
        Http http(platform.scheduler());
        TrackerSettings s;
        s.endpoint = c.endpoint;
        s.site_id = "1";
        Tracker t(platform.scheduler(), platform.trace(), &http, s);
        EXPECT_EQ(t.sink() != nullptr, c.used);
        t.track_page_view("/x");
        // Refusing an endpoint costs the sink, not the view, which is kept in either case.
        EXPECT_EQ(t.outbox().size(), 1u);
        EXPECT_EQ(log.count_containing({"Analytics", c.endpoint, "cannot be used"}), c.used ? 0u : 1u);
    }
}

// An endpoint that answers with a redirect does not get to send the views somewhere else.
TEST_F(AnalyticsFixture, RedirectsAreNotFollowed) {
    MatomoServer elsewhere;
    LocalHttpServer redirecting;
    redirecting.server().Post("/matomo.php", [&](const httplib::Request&, httplib::Response& res) {
        // A 307 asks the client to repeat the same POST with its body, so a client that followed
        // it would deliver the view to `elsewhere`.
        res.set_redirect(elsewhere.endpoint(), 307);
    });
    redirecting.start();
    auto t = tracker(redirecting.url("/matomo.php"));
    t->track_page_view(VIEWS[0]);
    for (int i = 0; i < 200 && t->sink()->failures() == 0; ++i) {
        platform.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GE(t->sink()->failures(), 1u);
    // The redirect counts as a failed delivery, so the view stays in the outbox.
    EXPECT_EQ(t->outbox().size(), 1u);
    EXPECT_TRUE(elsewhere.got().empty());
}

// Views that are never sent stay within the bound on disk, the log included: the oldest go
// first, and the log says how many.
TEST_F(AnalyticsFixture, TheOutboxStaysWithinItsBoundOnDisk) {
    test::LogCapture log;
    auto outbox = Outbox::open(dir.path());
    ASSERT_TRUE(outbox->persistent());
    const std::string padding(12000, 'x');  // few writes fill it
    const int views = 250;                  // more than the bound holds
    size_t largest = 0;
    for (int i = 0; i < views; ++i) {
        ASSERT_TRUE(outbox->add(i, "/tulka_eBook/" + std::to_string(i) + "/" + padding)) << i;
        // Measured after each write, because a peak that is trimmed away later would not show at
        // the end.
        largest = std::max(largest, outbox->bytes_on_disk());
    }
    EXPECT_LE(largest, Outbox::MAX_BYTES);
    // Guards against the opposite error, an outbox that throws away far more than the bound
    // requires.
    EXPECT_GT(largest, Outbox::MAX_BYTES / 2);
    auto kept = outbox->all();
    ASSERT_FALSE(kept.empty());
    EXPECT_LT(kept.size(), size_t(views));
    // The newest are kept, in order, with nothing missing among them.
    EXPECT_EQ(kept.back().name, "/tulka_eBook/" + std::to_string(views - 1) + "/" + padding);
    // Each view's time is its index, so neighbours must differ by exactly 1 and a gap would mean a
    // view lost from the middle.
    for (size_t i = 1; i < kept.size(); ++i) EXPECT_EQ(kept[i].time, kept[i - 1].time + 1);
    size_t dropped = 0;
    for (auto& line : log.lines()) {
        auto at = line.find("MiB on disk; dropped the ");
        // 25 is the length of the searched text, so the number starts right after it; stoul stops
        // at the first character that is not a digit.
        if (at != std::string::npos) dropped += std::stoul(line.substr(at + 25));
    }
    // Every view is either kept or counted in a log line: the two add up to 250.
    EXPECT_EQ(dropped + kept.size(), size_t(views));
    EXPECT_FALSE(outbox->visitor_id().empty());
}

// An outbox that an older build let grow past the bound is cut back to it when opened.
TEST_F(AnalyticsFixture, ALargerOutboxFromAnOlderBuildIsCutBackToTheBound) {
    std::string file = dir / Outbox::FILE_NAME;
    {
        // Written with SQLite directly, so that the outbox's own trimming cannot act while the
        // file grows.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
        std::string sql =
            "PRAGMA journal_mode=WAL; CREATE TABLE outbox(id INTEGER PRIMARY KEY AUTOINCREMENT, time REAL "
            "NOT NULL, name TEXT NOT NULL); BEGIN;";
        for (int i = 0; i < 300; ++i)
            sql += "INSERT INTO outbox(time, name) VALUES(" + std::to_string(i) + ", '/v" +
                   std::to_string(i) + "/" + std::string(12000, 'x') + "');";
        // The checkpoint moves the rows from the write-ahead log into the main file, whose size is
        // checked next; until then they may be in the log alone.
        sql += "COMMIT; PRAGMA wal_checkpoint(TRUNCATE);";
        EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }
    ASSERT_GT(fs::file_size(file), Outbox::MAX_BYTES);
    test::LogCapture log;
    auto outbox = Outbox::open(dir.path());
    EXPECT_LE(outbox->bytes_on_disk(), Outbox::MAX_BYTES);
    auto kept = outbox->all();
    ASSERT_FALSE(kept.empty());
    // Times run from 0 to 299, so the newest view has survived the cut.
    EXPECT_EQ(kept.back().time, 299);
    EXPECT_EQ(log.count_containing({"larger than its bound; dropped the"}), 1u);
    // And it stays within the bound from then on.
    for (int i = 0; i < 50; ++i) outbox->add(1000 + i, "/w/" + std::string(12000, 'y'));
    EXPECT_LE(outbox->bytes_on_disk(), Outbox::MAX_BYTES);
}
