// Whole runs of bin/llyfr on the built sample book with its other-apps panel fed by a server on
// 127.0.0.1 (--applist-server, --store-probe): a newer list (timestamp 7, a new first app)
// whose icons live on that server. In Welsh the list is downloaded and kept, the icons the book
// lacks are fetched once, and a tap opens the first app's link; the language switch on the
// screen fetches the English list; the next run, with the server gone, shows the kept list
// and icons and opens nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>

#include "e2e/BookRun.hpp"
#include "platform/files/ImageDecoder.hpp"
#include "platform/render/Png.hpp"
#include "support/LocalHttpServer.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using namespace llyfr::test;

namespace {

const std::string BOOK = std::string(LLYFR_BUILD_DIR) + "/books/sample";
const std::string ICONS = std::string(LLYFR_BUILD_DIR) + "/tests/data/apps/img/";
const std::string SEED = "777";
const std::string OPEN_SETTINGS = "wait 1\ntap 512 20\nwait 0.7\ntap 939 43\nwait 0.8\n";
const std::string LANGUAGE_LEFT = "tap 815 120\n";
// Icon i of the row lies at x 60 + 97 i .. + 72, y 430 .. 502.
std::string tap_icon(int i) { return "tap " + std::to_string(96 + 97 * i) + " 466\n"; }

// The sample book's apps with a new one first; names as in books/sample/art/icons.py.
struct App {
    const char* slug;
    const char* cy;
    const char* en;
};
const App APPS[] = {
    {"enfys", "Enfys Elin", "Elin's Rainbow"},
    {"coed", "Coed y Gwdihŵ", "The Owl's Wood"},
    {"mor", "Môr Mawr Mali", "Mali's Big Sea"},
    {"wendle", "Dorrik a'r Esgyrn Cudd", "Dorrik and the Hidden Bones"},
    {"fferm", "Fferm Fach Fflur", "Fflur's Little Farm"},
    {"ser", "Cyfri'r Sêr", "Counting the Stars"},
    {"glaw", "Diwrnod Glawog", "A Rainy Day"},
    {"tren", "Trên Bach Tomos", "Tomos's Little Train"},
    {"draig", "Draig yn yr Ardd", "A Dragon in the Garden"},
    {"lleuad", "Lleuad yn y Llyn", "Moon in the Lake"},
    {"balwn", "Balŵn Bia", "Bia's Balloon"},
};
const char* const SERVED[] = {"enfys", "tren", "draig", "lleuad", "balwn"};

struct AppServer {
    LocalHttpServer server{16};
    std::mutex mutex;
    std::map<std::string, int> gets;

    AppServer() {
        server.server().Get("/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex);
                if (req.method != "HEAD") ++gets[req.path];
            }
            if (req.path == "/probe") return res.set_content("", "text/plain");
            for (const char* lang : {"cy", "en"})
                if (req.path == std::string("/xml/applist_") + lang + ".xml")
                    return res.set_content(list(lang), "text/xml");
            if (req.path.rfind("/img/", 0) == 0) {
                std::string bytes = read_file(ICONS + req.path.substr(5));
                if (!bytes.empty()) return res.set_content(bytes, "image/png");
            }
            res.status = 404;
        });
        server.start();
    }
    std::string list(const std::string& lang) const {
        std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<apps>\n<timestamp>7</timestamp>\n";
        for (const App& a : APPS)
            s += std::string("<app><app_name>") + (lang == "cy" ? a.cy : a.en) + "</app_name><app_slug>" +
                 a.slug + "</app_slug><app_img>" + server.url("/img/") + a.slug +
                 ".png</app_img><app_img144>" + server.url("/img/") + a.slug +
                 "_144.png</app_img144><app_ios>https://www.example.org/ios/" + a.slug +
                 "</app_ios><app_android>https://www.example.org/android/" + a.slug +
                 "</app_android></app>\n";
        return s + "</apps>\n";
    }
    int count(const std::string& path) {
        std::lock_guard lock(mutex);
        return gets[path];
    }
};

// A run from story 1 with the gate's sum fixed and the panel's server at `server`.
void go(BookRun& run, const std::string& script, const std::string& server) {
    run.options = {"--seed", SEED, "--applist-server", server, "--store-probe", server + "/probe"};
    run.go("swf/story/story_1", script);
}

// Does the shot show `icon` (a 72 x 72 picture) at row place i? Compared at a few inner points.
void expect_icon_at(const Image& shot, int i, const std::string& icon_file) {
    std::string bytes = read_file(icon_file);
    auto icon = decode_image(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), icon_file);
    ASSERT_TRUE(icon) << icon_file;
    for (auto [x, y] : {std::pair{36, 36}, std::pair{20, 50}, std::pair{50, 20}}) {
        Color a = shot.color_at(60 + 97 * i + x, 430 + y), b = icon->color_at(x, y);
        EXPECT_NEAR(a.r, b.r, 0.05) << icon_file << " at " << x << "," << y;
        EXPECT_NEAR(a.g, b.g, 0.05) << icon_file;
        EXPECT_NEAR(a.b, b.b, 0.05) << icon_file;
    }
}

}  // namespace

TEST(AppsRun, ThePanelFromAServerInBothLanguagesAndFromItsCacheWhenTheServerIsGone) {
    if (!std::filesystem::exists(BOOK + "/xml/applist_cy.xml"))
        GTEST_SKIP() << "the sample book is not built";
    TempFolder dir;
    auto server = std::make_unique<AppServer>();
    const std::string address = server->server.url("");

    BookRun probe(dir);
    go(probe, OPEN_SETTINGS + "quit\n", LocalHttpServer::refused_url(""));
    auto posed = probe.events("gate");
    ASSERT_EQ(posed.size(), 1u);
    const std::string answer =
        "type " + std::to_string(int(posed[0]["a"]) + int(posed[0]["b"])) + "\nkey Return\n";
    std::filesystem::remove_all(dir / "data");

    // Welsh, then English on the open screen.
    BookRun run(dir);
    go(run,
       OPEN_SETTINGS + answer + "wait 3\nshot apps_cy.png\n" + tap_icon(0) + "wait 1\n" + LANGUAGE_LEFT +
           "wait 3\nshot apps_en.png\n" + tap_icon(0) + "wait 1\nquit\n",
       address);
    auto lists = run.events("app_list");
    ASSERT_EQ(lists.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        const std::string lang = k == 0 ? "cy" : "en";
        SCOPED_TRACE(lang);
        EXPECT_EQ(lists[k]["url"], address + "/xml/applist_" + lang + ".xml");
        EXPECT_EQ(lists[k]["source"], "download");
        EXPECT_EQ(lists[k]["timestamp"], 7);
        ASSERT_EQ(lists[k]["apps"].size(), std::size(APPS));
        EXPECT_EQ(lists[k]["apps"][0], k == 0 ? "Enfys Elin" : "Elin's Rainbow");
        EXPECT_EQ(read_file(dir / ("data/downloads/xml/applist_" + lang + ".xml")), server->list(lang));
        EXPECT_EQ(server->count("/xml/applist_" + lang + ".xml"), 1);
    }
    for (const App& a : APPS) {
        SCOPED_TRACE(a.slug);
        const bool served = std::find_if(std::begin(SERVED), std::end(SERVED), [&](const char* s) {
                                return std::string(s) == a.slug;
                            }) != std::end(SERVED);
        EXPECT_EQ(server->count(std::string("/img/") + a.slug + ".png"), served ? 1 : 0) << "once, then kept";
        EXPECT_EQ(std::filesystem::exists(dir / ("data/downloads/img/" + std::string(a.slug) + ".png")),
                  served);
    }
    auto opened = run.events("open_url");
    ASSERT_EQ(opened.size(), 2u);
    for (auto& o : opened) {
        EXPECT_EQ(o["url"], "https://www.example.org/android/enfys");
        EXPECT_EQ(o["allowed"], true);
    }
    for (const char* shot : {"apps_cy.png", "apps_en.png"}) {
        SCOPED_TRACE(shot);
        auto img = read_png(dir / ("shots/" + std::string(shot)));
        ASSERT_TRUE(img);
        expect_icon_at(*img, 0, ICONS + "enfys.png");
        expect_icon_at(*img, 1, BOOK + "/img/coed.png");
        expect_icon_at(*img, 6, ICONS + "tren.png");
    }

    // The server is gone: the kept list (7) and icons, and a tap opens nothing.
    server.reset();
    BookRun offline(dir);
    go(offline, OPEN_SETTINGS + answer + "wait 3\nshot apps_offline.png\n" + tap_icon(0) + "wait 1\nquit\n",
       address);
    lists = offline.events("app_list");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0]["source"], "cache");
    EXPECT_EQ(lists[0]["timestamp"], 7);
    EXPECT_EQ(lists[0]["apps"][0], "Elin's Rainbow") << "the run starts in the language the last one stored";
    EXPECT_TRUE(offline.events("open_url").empty());
    auto img = read_png(dir / "shots/apps_offline.png");
    ASSERT_TRUE(img);
    expect_icon_at(*img, 0, ICONS + "enfys.png");
    expect_icon_at(*img, 6, ICONS + "tren.png");
}
