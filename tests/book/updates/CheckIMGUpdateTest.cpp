/*
 * Checks where CheckIMGUpdate takes an icon from: the installed book, the kept downloads, the
 * server or the fallback picture. The tests tell the outcomes apart by the colour of one pixel and
 * by source(), then look at the files kept and the number of GETs. A new platform and fetcher
 * stand for the next start of the program, with the folders left as they were.
 */
#include <atomic>
#include <mutex>

#include "UpdatesFixture.hpp"
#include "book/updates/CheckIMGUpdate.hpp"
#include "support/FaultServer.hpp"
#include "support/LocalHttpServer.hpp"

using namespace llyfr;
using namespace llyfr::book;
using namespace llyfr::test;

namespace {

const Color GREEN = Color::rgb(0x00ff00);
const Color GREY = Color::rgb(0x808080);  // the fixture's fallback

// Serves /img/<file> with whatever `icon` holds, and counts the GETs.
struct IconServer {
    LocalHttpServer server;
    // The server calls the handler on its own threads, so icon is read under this lock and gets is
    // atomic. A test that changes icon after the first request must take the lock too.
    std::mutex mutex;
    std::string icon = png_of(GREEN, 144, 144);
    std::atomic<int> gets{0};
    IconServer() {
        server.server().Get("/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
            // The library sends HEAD requests to the Get handler as well, so they are left out of
            // the count.
            if (req.method != "HEAD") ++gets;
            std::lock_guard lock(mutex);
            res.set_content(icon, "image/png");
        });
        server.start();
    }
    std::string url(const std::string& file = "coed.png") { return server.url("/img/" + file); }
};

struct ImgFixture : UpdatesFixture {
    std::unique_ptr<CheckIMGUpdate> fetcher;
    int ready = 0;
    ScopedConnection heard;

    ImgFixture() { new_fetcher(); }
    // Needed after each make_platform(), because the fetcher is built on the platform it is given.
    // The old listener is cut before its fetcher goes, and ready starts again from 0.
    void new_fetcher() {
        heard.disconnect();
        fetcher = std::make_unique<CheckIMGUpdate>(*platform);
        fetcher->set_response_size(72, 72);
        ready = 0;
        heard = fetcher->add_event_listener(CheckIMGUpdate::IMG_READY, [this](Event&) { ++ready; });
    }
    // The colour of the icon delivered for `url`.
    Color load(const std::string& url, const std::string& fallback = CheckIMGUpdate::DEFAULT_FALLBACK) {
        int before = ready;
        fetcher->loadLatestIMG(url, fallback);
        EXPECT_EQ(ready, before) << "never inside the call";
        EXPECT_TRUE(step_until([&] { return ready > before; })) << "no img_ready";
        // Runs on a little after the answer, so that a second img_ready for the same request would
        // be counted.
        platform->run_for(0.2);
        EXPECT_EQ(ready, before + 1);
        auto& img = fetcher->response();
        // A missing or empty image is reported as transparent, which no served icon or working
        // fallback here gives.
        if (!img || img->empty()) return Color::transparent();
        // The served icon is 144 by 144, so this also shows that the response was scaled to the
        // requested size.
        EXPECT_EQ(img->width(), 72);
        EXPECT_EQ(img->height(), 72);
        return img->color_at(36, 36);
    }
};

}  // namespace

TEST_F(ImgFixture, OfflineEveryIconIsTheFallbackAndOnlineAMissingOneIsFetchedOnceAndKept) {
    auto server = std::make_unique<IconServer>();
    const std::string url = server->url();
    // The address was taken while the server ran, so it is well formed but no longer answers.
    server->server.stop();
    EXPECT_EQ(load(url), GREY);
    EXPECT_EQ(fetcher->source(), "fallback");
    EXPECT_EQ(files_kept(), 0u);

    server = std::make_unique<IconServer>();
    const std::string online = server->url();
    EXPECT_EQ(load(online), GREEN);
    EXPECT_EQ(fetcher->source(), "download");
    // The file holds the original 144 by 144 bytes, not the scaled 72 by 72 response.
    EXPECT_EQ(kept_bytes("img/coed.png"), png_of(GREEN, 144, 144)) << "kept as it came";
    make_platform();
    new_fetcher();
    EXPECT_EQ(load(online), GREEN);
    EXPECT_EQ(fetcher->source(), "cache");
    // The second load came from the kept file: one GET covers both.
    EXPECT_EQ(server->gets, 1);
}

TEST_F(ImgFixture, KeptAndInstalledCopiesAreNeverAskedForAgainEvenWhenTheyDoNotDecode) {
    IconServer server;
    book.write("img/mor.png", png_of(Color::rgb(0x0000ff)));
    EXPECT_EQ(load(server.url("mor.png")), Color::rgb(0x0000ff));
    EXPECT_EQ(fetcher->source(), "package");

    // A kept file that does not decode still counts as kept: both runs show the fallback, send no
    // GET and leave the file as it is.
    data.write("downloads/img/coed.png", std::string("not a picture"));
    for (int run = 0; run < 2; ++run) {
        make_platform();
        new_fetcher();
        EXPECT_EQ(load(server.url()), GREY);
        EXPECT_EQ(fetcher->source(), "fallback");
    }
    EXPECT_EQ(server.gets, 0);
    EXPECT_EQ(kept_bytes("img/coed.png"), "not a picture");
}

TEST_F(ImgFixture, DownloadedBytesThatDoNotDecodeAreDroppedAndAskedForAgainNextTime) {
    IconServer server;
    server.icon = "<html>Sign in</html>";
    EXPECT_EQ(load(server.url()), GREY);
    // Nothing was kept from the bad answer, which is why the second load asks again and the count
    // reaches 2.
    EXPECT_EQ(files_kept(), 0u);
    {
        std::lock_guard lock(server.mutex);
        server.icon = png_of(GREEN);
    }
    EXPECT_EQ(load(server.url()), GREEN);
    EXPECT_EQ(server.gets, 2);
    EXPECT_TRUE(kept("img/coed.png"));
}

TEST_F(ImgFixture, HostileAddressesGiveTheFallbackAndTouchNothing) {
    IconServer server;
    const std::string base = server.server.url("");
    // The rows cover parent folders written plainly and percent-encoded, a path of one segment,
    // empty segments, a file scheme and backslashes.
    for (std::string url : {base + "/img/../coed.png", base + "/img/%2e%2e", base + "/%2e%2e/%2e%2e",
                            base + "/coed.png", base + "/img//coed.png", base + "/img/",
                            std::string("file:///etc/passwd/x/y"), std::string("https://h/img/a\\..\\b")}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(load(url), GREY);
    }
    EXPECT_EQ(server.gets, 0);
    EXPECT_EQ(files_kept(), 0u);
}

TEST_F(ImgFixture, AKeptIconThatCannotBeWrittenIsTheFallbackAndOfflineAsksNoOne) {
    IconServer server;
    // A file stands where the folder should be, so the download arrives but cannot be stored; the
    // fallback is then shown instead of the downloaded picture.
    data.write("downloads/img", std::string("a file where the folder goes"));
    EXPECT_EQ(load(server.url()), GREY);
    EXPECT_EQ(log.count_containing({"could not be kept"}), 1u);

    fetcher->set_offline(true);
    EXPECT_EQ(load(server.url("mor.png")), GREY);
    // The one GET is from the first load; the offline request added none.
    EXPECT_EQ(server.gets, 1);
}

TEST_F(ImgFixture, AFallbackThatDoesNotDecodeIsAnEmptyImageSaidOnceAndNeverReadAgain) {
    book.write("img/img_default.jpg", std::string("\xff\xd8 broken"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(load("https://h/one-segment.png"), Color::transparent());
        ASSERT_TRUE(fetcher->response());
        EXPECT_EQ(fetcher->response()->width(), CheckIMGUpdate::FALLBACK_SIDE);
        // The file is good from here on, yet the second pass must still get the empty image, which
        // shows that the first failure is remembered.
        book.write("img/img_default.jpg", png_of(GREEN));
    }
    EXPECT_EQ(log.count_containing({"the fallback img/img_default.jpg cannot be shown"}), 1u);
}

TEST_F(ImgFixture, ANewRequestAbandonsTheOneBeforeIt) {
    IconServer server;
    // The platform has not run yet when the next request replaces this one, so its GET is never
    // sent and the only img_ready belongs to mor.png.
    fetcher->loadLatestIMG(server.url());
    book.write("img/mor.png", png_of(Color::rgb(0x0000ff)));
    EXPECT_EQ(load(server.url("mor.png")), Color::rgb(0x0000ff));
    platform->run_for(1);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(server.gets, 0);
    EXPECT_EQ(files_kept(), 0u);
}

// Every failing row gives the fallback and keeps nothing; only the good row's icon is kept.
TEST_F(ImgFixture, TheFaultTable) {
    FaultServer server(app_list(7, {"newydd"}), png_of(GREEN));
    const std::vector<FaultRow>& rows = fault_rows();
    ASSERT_EQ(rows.size(), FaultServer::rows().size());
    std::vector<std::unique_ptr<CheckIMGUpdate>> fetchers;
    std::vector<int> readies(rows.size(), 0);
    ConnectionSet heard;
    for (size_t i = 0; i < rows.size(); ++i) {
        auto f = std::make_unique<CheckIMGUpdate>(*platform);
        f->set_limits(0, 0, 1);
        // Each listener copies its own i but shares readies, which has its full size before the
        // loop and so is never reallocated.
        heard += f->add_event_listener(CheckIMGUpdate::IMG_READY, [&readies, i](Event&) { ++readies[i]; });
        // The row's name is the folder in the address, so each row keeps its icon under its own
        // path, such as good/icon.png.
        f->loadLatestIMG(server.url(rows[i].name, "icon.png"));
        // The fetchers must outlive the loop, since all the rows load side by side while the
        // platform steps below.
        fetchers.push_back(std::move(f));
    }
    step_until([&] { return std::all_of(readies.begin(), readies.end(), [](int n) { return n > 0; }); }, 60);
    platform->run_for(0.5);
    for (size_t i = 0; i < rows.size(); ++i) {
        const FaultRow& r = rows[i];
        SCOPED_TRACE(r.name);
        const bool good = r.name == "good";
        EXPECT_EQ(readies[i], 1);
        EXPECT_EQ(fetchers[i]->source(), good ? "download" : "fallback");
        ASSERT_TRUE(fetchers[i]->response());
        EXPECT_EQ(fetchers[i]->response()->color_at(10, 10), good ? GREEN : GREY);
        EXPECT_EQ(kept(r.name + "/icon.png"), good);
        // The requests are compared with the row's own numbers, so too many attempts fail the test
        // as surely as too few.
        EXPECT_EQ(server.heads(r.name), r.heads);
        EXPECT_EQ(server.gets(r.name), r.gets);
    }
    EXPECT_EQ(files_kept(), 1u);
}
