/*
 * Runs the book's app panel against a local HTTP server and checks which entries get an icon,
 * which link a tap opens and when the row slides. PanelFixture answers requests from a map of path
 * to body, counts the GETs and passes its server's address to the platform through configure. A
 * test publishes a list, starts and opens the screen, then reads the loader's row or the trace
 * entries written since a mark(). The request handler shares files and gets with the fixture's
 * helpers, hence the mutex.
 */
#include <map>
#include <mutex>

#include "SettingsFixture.hpp"
#include "book/ui/AppLoader.hpp"
#include "book/ui/IOSScrollArea.hpp"
#include "platform/net/Http.hpp"
#include "support/LocalHttpServer.hpp"

using namespace llyfr;
using namespace llyfr::book;
using namespace llyfr::test;

namespace {

std::string png_bytes(Color c) {
    auto b = encode_png(Image(AppLoader::IMAGE_SIZE, AppLoader::IMAGE_SIZE, c));
    return std::string(b.begin(), b.end());
}

struct App {
    std::string slug;
    std::string android;  // empty: https://android.example.org/<slug>
};

// The settings screen of SettingsFixture, its panel fed by a server on 127.0.0.1 that serves
// the lists, every icon under /img/ and the store probe.
struct PanelFixture : SettingsFixture {
    LocalHttpServer server{16};
    std::mutex mutex;
    std::map<std::string, std::string> files;
    std::map<std::string, int> gets;
    std::string os_name;

    PanelFixture() {
        // httplib also routes HEAD requests to Get handlers, so the method is checked before
        // counting: gets holds real downloads only, and a HEAD to /probe leaves its count at 0.
        server.server().Get("/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            if (req.method != "HEAD") ++gets[req.path];
            if (req.path.rfind("/img/", 0) == 0)
                return res.set_content(png_bytes(Color::rgb(0x00aa00)), "image/png");
            auto it = files.find(req.path);
            if (it == files.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "text/xml");
        });
        server.start();
        files["/probe"] = "";
        dir.write("img/img_default.jpg", png_bytes(Color::rgb(0x808080)));
        // os_name and the server's address are read when the lambda runs, not here, so a test can
        // still set os_name before it calls start().
        configure = [this](PlatformConfig& c) {
            c.applist_server = server.url("");
            c.store_probe = server.url("/probe");
            c.os_name = os_name;
        };
    }

    // Each name carries the language, so slug coed published for cy is named coed_cy and shows
    // which list filled the panel. An app without an android link gets one made from its slug. An
    // empty vector still gives a well-formed list.
    void publish(const std::string& language, const std::vector<App>& apps) {
        std::string s = "<apps><timestamp>7</timestamp>";
        for (const App& a : apps)
            s += "<app><app_name>" + a.slug + "_" + language + "</app_name><app_slug>" + a.slug +
                 "</app_slug><app_img>" + server.url("/img/" + a.slug + ".png") + "</app_img><app_img144/>" +
                 "<app_ios>https://ios.example.org/" + a.slug + "</app_ios><app_android>" +
                 (a.android.empty() ? "https://android.example.org/" + a.slug : a.android) +
                 "</app_android></app>";
        std::lock_guard lock(mutex);
        files["/xml/applist_" + language + ".xml"] = s + "</apps>";
    }
    // Ten apps, this book's own the fourth.
    void publish_ten() {
        std::vector<App> apps;
        for (const char* slug :
             {"coed", "mor", "awyr", "wendle", "fferm", "cwch", "tren", "nos", "glaw", "haul"})
            apps.push_back({slug, ""});
        publish("cy", apps);
    }
    // operator[] inserts a path that was never requested with a count of 0, so even this query
    // writes to the map and needs the lock.
    int requests(const std::string& path) {
        std::lock_guard lock(mutex);
        return gets[path];
    }

    AppLoader& loader() { return *screen()->app_holder_mc(); }
    bool icons_in() { return loader().ready(); }
    // Gives up after 90 steps, so an icon that never arrives fails the test instead of hanging it.
    // ASSERT_TRUE returns from this helper alone; the calling test carries on after a failure.
    void wait_for_icons() {
        for (int i = 0; i < 90 && !icons_in(); ++i) platform->step();
        ASSERT_TRUE(icons_in());
    }
    // Opens the screen, answers the sum and waits for the row.
    void open_ready() {
        open();
        pass_gate();
        wait_for_icons();
    }
    // Where to tap the i-th icon of a row that has not slid, counted after the book's own entry is
    // dropped: icon(3) is at x = 387.
    static Point icon(int i) { return {96.0 + 97 * i, 466}; }
    // A finger put down at `from`, moved to `to` over `ticks` ticks, lifted there.
    void drag(Point from, Point to, int ticks = 6) {
        platform->input().move(from);
        platform->input().press(from);
        platform->step();
        // The last pass has i == ticks and so lands on `to` exactly.
        for (int i = 1; i <= ticks; ++i) {
            platform->input().move(
                {from.x + (to.x - from.x) * i / ticks, from.y + (to.y - from.y) * i / ticks});
            platform->step();
        }
        platform->input().release(to);
        platform->step();
    }
    std::vector<std::string> opened(size_t from) {
        std::vector<std::string> out;
        for (auto& j : traced(from, {"open_url"}))
            out.push_back(j["url"].get<std::string>() + (j["allowed"].get<bool>() ? "" : " refused"));
        return out;
    }
};

}  // namespace

TEST_F(PanelFixture, TheBooksOwnEntryIsLeftOutAndTheRowSlidesOnlyWhenWiderThanTheArea) {
    publish_ten();
    // The row is 848 px wide: its ninth icon starts at 8 * 97 = 776 and takes up 72 more. So it
    // has to slide in 700 px and fits in 900.
    for (double w : {700.0, 900.0}) {
        SCOPED_TRACE(w);
        app_area_w = w;
        start();
        open_ready();
        AppLoader& l = loader();
        ASSERT_EQ(l.holder_vector().size(), 9u);
        for (size_t i = 0; i < 9; ++i) {
            EXPECT_EQ(l.holder_vector()[i].holder->x(), 97.0 * i);
            EXPECT_EQ(l.holder_vector()[i].holder->y(), 0);
            EXPECT_NE(l.holder_vector()[i].holder->name(), "wendle");
        }
        EXPECT_EQ(l.row()->width(), 848);
        EXPECT_EQ(l.scroll_area()->enabled(), w < 848);
        EXPECT_FALSE(l.scroll_area()->visible()) << "the area's own look is hidden";

        size_t from = mark();
        tap(icon(0));
        run(0.2);
        // wendle, fourth in the published list, has no icon, so index 3 is the fifth entry, fferm.
        tap(icon(3));
        run(0.2);
        EXPECT_EQ(opened(from), (std::vector<std::string>{"https://android.example.org/coed",
                                                          "https://android.example.org/fferm"}));
        // A press that moves the finger 20 px: a drag where the row slides, a tap where it does not.
        from = mark();
        drag(icon(1), {icon(1).x - 20, icon(1).y});
        run(1);
        EXPECT_EQ(opened(from).size(), w < 848 ? 0u : 1u);
        finish();
    }
}

TEST_F(PanelFixture, AnIPhoneOpensTheIOSLinkAndOtherSystemsTheAndroidOne) {
    publish_ten();
    for (std::string os : {"iPhone OS", "iPad", "Linux"}) {
        SCOPED_TRACE(os);
        os_name = os;
        start();
        open_ready();
        size_t from = mark();
        tap(icon(2));
        run(0.2);
        EXPECT_EQ(opened(from), std::vector<std::string>{(os == "Linux" ? "https://android.example.org/"
                                                                        : "https://ios.example.org/") +
                                                         std::string("awyr")});
        finish();
    }
}

TEST_F(PanelFixture, OnlyHttpLinksOpenAndTheRestAreRefusedWithTheirReason) {
    // None of these slugs is the book's own, so all six get an icon and icon(i) belongs to the
    // i-th entry here.
    publish("cy", {{"a", "https://example.org/store/a"},
                   {"b", "market://details?id=org.example.b"},
                   {"c", "file:///etc/passwd"},
                   {"d", "javascript:alert(1)"},
                   {"e", "-x"},
                   {"f", "https://example.org/a b"}});
    start();
    open_ready();
    size_t from = mark();
    for (int i = 0; i < 6; ++i) {
        tap(icon(i));
        run(0.2);
    }
    EXPECT_EQ(opened(from), (std::vector<std::string>{
                                "https://example.org/store/a", "market://details?id=org.example.b refused",
                                "file:///etc/passwd refused", "javascript:alert(1) refused", "-x refused",
                                "https://example.org/a b refused"}));
    for (auto& j : traced(from, {"open_url"}))
        EXPECT_EQ(j.contains("reason"), !j["allowed"].get<bool>()) << j.dump();
    EXPECT_EQ(requests("/probe"), 0) << "the probe is a HEAD";
}

TEST_F(PanelFixture, NothingOpensUnderTheGateAndAStoreThatCannotBeReachedOpensNothing) {
    publish_ten();
    start();
    open();
    wait_for_icons();
    // The same mark is used after the gate is passed, so the later count of 1 also shows that the
    // nine covered taps were not kept and opened afterwards.
    size_t from = mark();
    for (int i = 0; i < 9; ++i) tap(icon(i));
    run(0.5);
    EXPECT_TRUE(opened(from).empty());

    pass_gate();
    {
        // The inner scope frees the mutex before the tap, because the server's handler needs it to
        // answer the probe.
        std::lock_guard lock(mutex);
        files.erase("/probe");  // a 404 still answers: the store is there
    }
    tap(icon(0));
    run(0.2);
    EXPECT_EQ(opened(from).size(), 1u);
    finish();
    // Replaces the fixture's lambda for the second run, so it has to name the list server again;
    // only the probe's address changes to one that refuses connections.
    configure = [this](PlatformConfig& c) {
        c.applist_server = server.url("");
        c.store_probe = LocalHttpServer::refused_url();
    };
    start();
    open_ready();
    from = mark();
    tap(icon(0));
    run(0.5);
    EXPECT_TRUE(opened(from).empty());
}

TEST_F(PanelFixture, AnEmptyListGivesAnEmptyRowThatNeverSlides) {
    // A list without apps must still make the loader ready(), or open_ready() would fail while
    // waiting for icons.
    publish("cy", {});
    start();
    open_ready();
    EXPECT_TRUE(loader().holder_vector().empty());
    EXPECT_EQ(loader().row()->num_children(), 0u);
    EXPECT_FALSE(loader().scroll_area()->enabled());
}

TEST_F(PanelFixture, AReopenedScreenRebuildsTheRowWhereItWasSlid) {
    publish_ten();
    start();
    open_ready();
    drag(icon(5), {icon(5).x - 150, icon(5).y}, 15);
    run(2);
    const double slid = loader().row()->x();
    EXPECT_LT(slid, -100);
    close();
    open_ready();
    EXPECT_EQ(loader().row()->x(), slid);
    // Home stays 0 although the row is rebuilt at its slid place. Were home taken from there, the
    // row could no longer slide back to its first icons.
    EXPECT_EQ(loader().scroll_area()->zero().x, 0);
    ASSERT_EQ(loader().holder_vector().size(), 9u);
    EXPECT_EQ(loader().holder_vector().back().holder->x(), 776);
}

TEST_F(PanelFixture, AFillAbandonedByAReopeningGivesOneListAndOneRow) {
    publish_ten();
    start();
    size_t from = mark();
    auto sub = std::static_pointer_cast<SubMenu>(screen()->shared_from_this());
    // Opened twice with no step between, so the second opening meets the first one's fill
    // unfinished. The counts below show that list, icons and download are not doubled.
    toolbar->openSubMenu(sub);
    toolbar->openSubMenu(sub);
    run(0.6);
    pass_gate();
    wait_for_icons();
    EXPECT_EQ(traced(from, {"app_list"}).size(), 1u);
    EXPECT_EQ(loader().row()->num_children(), 9u);
    EXPECT_EQ(requests("/xml/applist_cy.xml"), 1);
}

TEST_F(PanelFixture, AClosedScreenIgnoresAStoreAnswerStillToCome) {
    publish_ten();
    start();
    open_ready();
    size_t from = mark();
    // The press and release are sent by hand so that the screen can be closed right after the
    // release tick.
    platform->input().move(icon(0));
    platform->input().press(icon(0));
    platform->step();
    platform->input().release(icon(0));
    platform->step();    // the tap: the store probe is on its way
    toolbar->cleanUp();  // the screen goes at once
    run(1);
    EXPECT_TRUE(opened(from).empty());
    EXPECT_EQ(platform->http().in_flight(), 0u);
}

TEST_F(PanelFixture, ALanguageSwitchOnTheOpenScreenRefillsThePanelInThatLanguage) {
    // Both lists have the same slugs; the suffix on the names tells which one was loaded.
    publish("cy", {{"coed", ""}, {"mor", ""}});
    publish("en", {{"coed", ""}, {"mor", ""}});
    start();
    open_ready();
    size_t from = mark();
    tap_switch(LANGUAGE_Y, true);
    wait_for_icons();
    EXPECT_EQ(loader().language(), "en");
    auto lists = traced(from, {"app_list"});
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0]["url"], server.url("/xml/applist_en.xml"));
    EXPECT_EQ(lists[0]["source"], "download");
    EXPECT_EQ(lists[0]["apps"], nlohmann::json::parse(R"(["coed_en","mor_en"])"));
    EXPECT_EQ(loader().row()->num_children(), 2u);

    from = mark();
    tap_switch(LANGUAGE_Y, true);  // English already: the page is rebuilt, the panel left alone
    run(0.5);
    EXPECT_TRUE(traced(from, {"app_list"}).empty());
}
