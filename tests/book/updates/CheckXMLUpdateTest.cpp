/*
 * Runs the app-list fetcher on a headless platform against local HTTP servers and checks which
 * list wins: the downloaded one, the copy kept in the data folder, the packaged one in the book
 * folder, or an empty one. Each load starts a request, steps the platform until the ready event
 * comes, and runs on a little so that writes are done before the folders are inspected. The list
 * server's handler shares its list and its request count with the test. A later run of the program
 * is imitated by rebuilding the platform over the same folders and then the fetcher, which is
 * constructed from that platform.
 */
#include <atomic>
#include <mutex>

#include "UpdatesFixture.hpp"
#include "book/updates/CheckXMLUpdate.hpp"
#include "support/FaultServer.hpp"
#include "support/LocalHttpServer.hpp"

using namespace llyfr;
using namespace llyfr::book;
using namespace llyfr::test;

namespace {

// Serves one list, which a test may change, and counts its requests.
struct ListServer {
    LocalHttpServer server;
    std::mutex mutex;
    std::string list;
    // Raised before the lock is taken and read by tests without it, so it has to be atomic.
    std::atomic<int> gets{0};
    explicit ListServer(std::string l) : list(std::move(l)) {
        server.server().Get("/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            // httplib sends HEAD requests through the Get handlers too; without this test a probe
            // would count as a download.
            if (req.method != "HEAD") ++gets;
            std::lock_guard lock(mutex);
            res.set_content(list, "text/xml");
        });
        server.start();
    }
    std::string url(const std::string& lang = "cy") { return server.url("/xml/applist_" + lang + ".xml"); }
};

struct XmlFixture : UpdatesFixture {
    std::unique_ptr<CheckXMLUpdate> fetcher;
    int ready = 0;
    // Declared after the fetcher and the counter, so it is destroyed before both and the callback
    // cannot outlive what it uses.
    ScopedConnection heard;

    XmlFixture() { new_fetcher(); }
    void new_fetcher() {
        // Let go first: the next assignment destroys the fetcher this connection was made on.
        heard.disconnect();
        fetcher = std::make_unique<CheckXMLUpdate>(*platform);
        ready = 0;
        heard = fetcher->add_event_listener(CheckXMLUpdate::XML_READY, [this](Event&) { ++ready; });
    }
    // A request and its answer, with the fetcher's writes done.
    void load(const std::string& url) {
        // Counted from here, so one fetcher can load several times in a test. A failed ASSERT
        // below leaves only this helper, and the calling test goes on.
        int before = ready;
        fetcher->loadLatestXML(url);
        EXPECT_EQ(ready, before) << "never inside the call";
        ASSERT_TRUE(step_until([&] { return ready > before; })) << "no xml_ready";
        // Also time enough for a second event to show itself, which the exact count below would
        // catch.
        platform->run_for(0.2);
        EXPECT_EQ(ready, before + 1);
    }
    std::string first_slug() const {
        auto& apps = fetcher->latest_list().apps;
        return apps.empty() ? "" : apps.front().app_slug;
    }
};

}  // namespace

TEST_F(XmlFixture, ANewerServerListIsShownAndKeptAndOnlyALargerTimestampReplacesIt) {
    // The fixture packages a list with timestamp 6, so 7 is the smallest that can replace it.
    const std::string seven = app_list(7, {"newydd", "wendle", "coed", "mor"});
    ListServer server(seven);
    load(server.url());
    EXPECT_EQ(fetcher->source(), "download");
    EXPECT_EQ(fetcher->latest_list().timestamp, 7u);
    EXPECT_EQ(first_slug(), "newydd");
    EXPECT_EQ(kept_bytes("xml/applist_cy.xml"), seven);

    // The next run reads the kept copy first; a server still at 7, with other content, leaves it.
    make_platform();
    new_fetcher();
    {
        std::lock_guard lock(server.mutex);
        server.list = app_list(7, {"arall"});
    }
    load(server.url());
    EXPECT_EQ(fetcher->source(), "cache");
    EXPECT_EQ(first_slug(), "newydd");
    EXPECT_EQ(kept_bytes("xml/applist_cy.xml"), seven);
    // Two loads, two GETs: the second run does download the list before turning it down.
    EXPECT_EQ(server.gets, 2);

    // The platform was rebuilt after the first load, so this trace holds the second load alone.
    auto lines = traced("app_list");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(R"("url":")" + server.url() +
                            R"(","source":"cache","timestamp":7,"apps":["newydd","wendle","coed","mor"]})"),
              std::string::npos)
        << lines[0];
}

TEST_F(XmlFixture, AServerListOfTheSameTimestampLeavesThePackagedOne) {
    // The packaged list also stands at 6. A tie goes to the local list, and the downloaded one is
    // not written either.
    ListServer server(app_list(6, {"arall"}));
    load(server.url());
    EXPECT_EQ(fetcher->source(), "package");
    EXPECT_EQ(first_slug(), "wendle");
    EXPECT_EQ(files_kept(), 0u);
}

TEST_F(XmlFixture, TheLocalListIsTheNewerOfTheKeptAndThePackagedAndAKeptOneThatDoesNotReadIsSkipped) {
    struct Case {
        const char* kept;  // null: none
        const char* source;
        const char* slug;
    };
    // Older than, level with and newer than the packaged 6.
    const std::string kept5 = app_list(5, {"hen"}), kept6 = app_list(6, {"cadw"}),
                      kept9 = app_list(9, {"cadw"});
    const Case cases[] = {
        {kept5.c_str(), "package", "wendle"},  // an old kept copy never hides a newer installed list
        {kept6.c_str(), "cache", "cadw"},      // a tie: the kept copy
        {kept9.c_str(), "cache", "cadw"},     {"<apps><app>", "package", "wendle"},
        {"<html/>", "package", "wendle"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.kept);
        // The kept copy lies under the path of its address: /xml/applist_cy.xml becomes
        // downloads/xml/applist_cy.xml.
        data.write("downloads/xml/applist_cy.xml", std::string(c.kept));
        new_fetcher();
        load("/xml/applist_cy.xml");  // no server: no request
        EXPECT_EQ(fetcher->source(), c.source);
        EXPECT_EQ(first_slug(), c.slug);
    }
    // The log spans all the rows: the cut-off document and the one with another root element give
    // one message each.
    EXPECT_EQ(
        log.count_containing({"CheckXMLUpdate: downloads/xml/applist_cy.xml:1", "that copy is skipped"}), 2u);
}

TEST_F(XmlFixture, NoListAnywhereIsAnEmptyOneAndAnAddressWithoutACachePathIsUsedButNotKept) {
    // The book packages only the cy list, so for en there is neither a packaged nor a kept one.
    load("/xml/applist_en.xml");
    EXPECT_EQ(fetcher->source(), "none");
    EXPECT_TRUE(fetcher->latest_list().apps.empty());
    EXPECT_EQ(fetcher->latest_xml().root().name(), "apps");

    ListServer server(app_list(8, {"coed"}));
    // Asks the inner server for the address, because the helper's own addresses have two segments.
    load(server.server.url("/applist_cy.xml"));
    EXPECT_EQ(fetcher->source(), "download");
    EXPECT_EQ(first_slug(), "coed");
    EXPECT_EQ(files_kept(), 0u);
    EXPECT_EQ(log.count_containing({"path of one segment", "the list is not kept"}), 1u);
}

TEST_F(XmlFixture, ANewRequestAbandonsTheOneBeforeIt) {
    ListServer server(app_list(7, {"coed"}));
    // Nothing steps the platform between the two requests, so the first is dropped before it sends
    // a GET. Its list, at 7, would otherwise have won and been kept.
    fetcher->loadLatestXML(server.url("cy"));
    load("/xml/applist_en.xml");
    platform->run_for(1);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(fetcher->source(), "none");
    EXPECT_EQ(traced("app_list").size(), 1u);
    EXPECT_EQ(files_kept(), 0u);
    EXPECT_EQ(server.gets, 0);
}

// Every way the server can fail leaves the packaged list in force and writes nothing; only the
// good row replaces it. All rows run at once, each under its own cache path.
TEST_F(XmlFixture, TheFaultTable) {
    FaultServer server(app_list(7, {"newydd"}), png_of(Color::rgb(0x00ff00)));
    const std::vector<FaultRow>& rows = fault_rows();
    ASSERT_EQ(rows.size(), FaultServer::rows().size());
    std::vector<std::unique_ptr<CheckXMLUpdate>> fetchers;
    std::vector<int> readies(rows.size(), 0);
    ConnectionSet heard;
    for (size_t i = 0; i < rows.size(); ++i) {
        // The row's name is the folder in both the address and the book, so each fetcher finds its
        // own packaged list at 6 and the rows cannot mix.
        book.write(rows[i].name + "/applist_cy.xml", app_list(6, {"wendle"}));
        auto f = std::make_unique<CheckXMLUpdate>(*platform);
        f->set_limits(0, 0, 1);
        heard += f->add_event_listener(CheckXMLUpdate::XML_READY, [&readies, i](Event&) { ++readies[i]; });
        f->loadLatestXML(server.url(rows[i].name, "applist_cy.xml"));
        fetchers.push_back(std::move(f));
    }
    auto t0 = std::chrono::steady_clock::now();
    // The result is not checked here: a row that never becomes ready is reported below under its
    // own name.
    step_until([&] { return std::all_of(readies.begin(), readies.end(), [](int n) { return n > 0; }); }, 60);
    platform->run_for(0.5);
    // Real time, not ticks: a row left hanging or trickling would break this bound even if its
    // list came out right.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 15.0);
    for (size_t i = 0; i < rows.size(); ++i) {
        const FaultRow& r = rows[i];
        SCOPED_TRACE(r.name);
        const bool good = r.name == "good";
        EXPECT_EQ(readies[i], 1);
        EXPECT_EQ(fetchers[i]->source(), good ? "download" : "package");
        EXPECT_EQ(fetchers[i]->latest_list().timestamp, good ? 7u : 6u);
        EXPECT_EQ(kept(r.name + "/applist_cy.xml"), good);
        EXPECT_EQ(server.heads(r.name), r.heads);
        EXPECT_EQ(server.gets(r.name), r.gets);
    }
    // Taken over all rows together, so a stray file under some other name would show as well.
    EXPECT_EQ(files_kept(), 1u);
}
