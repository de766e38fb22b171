// A process keeping downloaded lists and icons is killed (SIGKILL) 200 times at random moments:
// afterwards every kept file is absent, the one kept before, or the whole new one; never a
// part of one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>

#include "UpdatesFixture.hpp"
#include "book/updates/CheckIMGUpdate.hpp"
#include "book/updates/CheckXMLUpdate.hpp"
#include "platform/log/Log.hpp"
#include "support/KilledChild.hpp"
#include "support/LocalHttpServer.hpp"

using namespace llyfr;
using namespace llyfr::book;
using namespace llyfr::test;
namespace fs = std::filesystem;

namespace {

const char* const DIR_ENV = "LLYFR_CACHE_WRITER_DIR";

// The list of generation n: large enough that its write takes a while.
std::string list_of(unsigned long long n) {
    return app_list(n, {"coed", "mor"}) + "<!-- " + std::string(200000 + n % 997, char('a' + n % 26)) +
           " -->\n";
}
// The icon of generation n.
std::string icon_of(unsigned long long n) {
    return png_of(Color::rgb(static_cast<uint32_t>(n * 2654435761u) & 0xffffff), 96, 96);
}

unsigned long long number_after(const std::string& text, const std::string& key) {
    auto at = text.find(key);
    return at == std::string::npos ? 0 : std::stoull(text.substr(at + key.size()));
}

}  // namespace

// Run by the test below in a child process: fetches a newer list and a new icon over and over,
// saying on stdout when each generation is kept.
TEST(CacheDurability, DISABLED_CacheWriterLoop) {
    const char* dir = std::getenv(DIR_ENV);
    ASSERT_NE(dir, nullptr);
    Log::set_stderr_enabled(false);
    std::atomic<unsigned long long> next{1};
    {
        std::string kept = read_file(std::string(dir) + "/data/downloads/xml/applist_cy.xml");
        next = number_after(kept, "<timestamp>") + 1;
    }
    LocalHttpServer server;
    server.server().Get("/(.*)", [&](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/xml/applist_cy.xml")
            return res.set_content(req.method == "HEAD" ? "" : list_of(next.load()), "text/xml");
        if (req.path.rfind("/img/g", 0) == 0)
            return res.set_content(icon_of(number_after(req.path, "/img/g")), "image/png");
        res.status = 404;
    });
    server.start();
    PlatformConfig config;
    config.book_dir = std::string(dir) + "/book";
    config.data_dir = std::string(dir) + "/data";
    Platform platform(config);
    CheckXMLUpdate lists(platform);
    CheckIMGUpdate icons(platform);
    bool ready = false;
    auto a = lists.add_event_listener(CheckXMLUpdate::XML_READY, [&](Event&) { ready = true; });
    auto b = icons.add_event_listener(CheckIMGUpdate::IMG_READY, [&](Event&) { ready = true; });
    auto wait = [&] {
        for (int i = 0; i < 200 && !ready; ++i) platform.step();
        ready = false;
    };
    while (true) {
        const unsigned long long n = next;
        lists.loadLatestXML(server.url("/xml/applist_cy.xml"));
        wait();
        // The list is written after it is delivered: wait for the file.
        for (int i = 0;
             i < 200 && read_file(std::string(dir) + "/data/downloads/xml/applist_cy.xml") != list_of(n); ++i)
            platform.step();
        icons.loadLatestIMG(server.url("/img/g" + std::to_string(n) + ".png"));
        wait();
        std::string line = "W " + std::to_string(n) + "\n";
        if (write(1, line.data(), line.size()) < 0) return;
        next = n + 1;
    }
}

TEST(CacheDurability, EveryKeptFileIsTheOldOrTheWholeNewOneAfterSigkill) {
    TempFolder dir;
    fs::create_directories(dir / "book");
    const KilledChild child{"CacheDurability.DISABLED_CacheWriterLoop",
                            std::string(DIR_ENV) + "=" + dir.path()};
    std::mt19937 rng(20250101);
    unsigned long long confirmed = 0;
    std::set<unsigned long long> kept_icons;  // every generation a child said it kept
    int rounds_with_writes = 0;
    const std::string list_file = dir / "data/downloads/xml/applist_cy.xml";
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Odd rounds wait for a first kept generation, so that half the kills land among the
        // writes however slowly processes start; even rounds kill at any moment.
        std::string out;
        const bool after_write = round % 2 == 1;
        ASSERT_NO_FATAL_FAILURE(
            child.run(std::chrono::microseconds(rng() % (after_write ? 30000 : 60000)), after_write, out));
        // The last whole "W n" line names the last generation kept before the kill (the child's
        // other output is the test runner's).
        unsigned long long last = 0;
        for (size_t at = 0; (at = out.find("W ", at)) != std::string::npos; at += 2)
            if (out.find('\n', at) != std::string::npos)
                kept_icons.insert(last = number_after(out.substr(at), "W "));
        {
            if (last > confirmed) {
                confirmed = last;
                ++rounds_with_writes;
            }
        }

        if (fs::exists(list_file)) {
            std::string kept = read_file(list_file);
            unsigned long long n = number_after(kept, "<timestamp>");
            ASSERT_EQ(kept, list_of(n)) << "a whole list";
            ASSERT_GE(n, confirmed) << "never older than the last one kept";
        } else {
            ASSERT_EQ(confirmed, 0u);
        }
        if (fs::exists(dir / "data/downloads/img"))
            for (auto& e : fs::directory_iterator(dir / "data/downloads/img")) {
                const std::string name = e.path().filename().string();
                if (name.find(".tmp-") != std::string::npos) continue;  // a write the kill cut short
                ASSERT_EQ(read_file(e.path().string()), icon_of(number_after(name, "g"))) << name;
            }
        for (unsigned long long n : kept_icons)
            ASSERT_TRUE(fs::exists(dir / ("data/downloads/img/g" + std::to_string(n) + ".png"))) << n;
    }
    EXPECT_GT(rounds_with_writes, 20);
}
