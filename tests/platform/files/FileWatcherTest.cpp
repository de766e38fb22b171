/*
 * Drives a FileWatcher over one description file and one bundle folder, on a virtual clock, and
 * counts its reports. A change is reported when two polls half a second apart find the same new
 * state, so a burst of saves ends in one report. The Watched fixture writes both files before the
 * watcher starts; the tests then edit, advance the clock and compare the count. The waits are
 * chosen against polls at 0.5 s, 1.0 s and so on.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/Platform.hpp"
#include "platform/files/FileWatcher.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;

namespace {

// A description and a bundle folder under watch on the virtual clock; `changes` counts reports.
struct Watched {
    // Declaration order matters: xml and bundle are written into dir, and watcher needs the
    // platform's scheduler and both paths, so each must be built before what uses it.
    test::TempFolder dir;
    Platform platform;
    std::string xml = dir.write("page_cy.xml", "<settings/>");
    std::string bundle = dir.write("page.llb/bundle.json", "{}");
    FileWatcher watcher{platform.scheduler(), {xml, std::filesystem::path(bundle).parent_path().string()}};
    int changes = 0;

    Watched() {
        // The callback keeps this, so a Watched must stay where it was built.
        watcher.start([this] { ++changes; });
    }
    void wait(Seconds s) { platform.run_for(s); }
};

// The file's modification time put back to what it was: only its identity tells it apart.
void keep_time(const std::string& path, const struct stat& before) {
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

}  // namespace

TEST(FileWatcher, ReportsEachSettledChangeOnce) {
    struct Case {
        const char* what;
        std::function<void(Watched&)> edit;
        int changes;
    } cases[] = {
        {"nothing", [](Watched&) {}, 0},
        {"one save", [](Watched& w) { w.dir.write("page_cy.xml", "<settings><page/></settings>"); }, 1},
        {"five saves in 0.3 s",
         [](Watched& w) {
             // The saves fall at 0.20, 0.26, 0.32, 0.38 and 0.44 s, all before the first poll at
             // 0.5 s.
             for (int i = 0; i < 5; ++i) {
                 w.dir.write("page_cy.xml", std::string(static_cast<size_t>(20 + i), 'x'));
                 w.wait(0.06);
             }
         },
         1},
        {"saves across a poll, still one burst",
         [](Watched& w) {
             // 0.4 s: seen by the poll at 0.5 s, then changed again before the next.
             w.wait(0.2);
             w.dir.write("page_cy.xml", "a");
             w.wait(0.2);
             // At 0.6 s: the poll at 1.0 s finds a different state from the one at 0.5 s and waits
             // again, so the report comes at 1.5 s.
             w.dir.write("page_cy.xml", "bb");
         },
         1},
        {"renamed over, same size and time",
         [](Watched& w) {
             struct stat before {};
             ::stat(w.xml.c_str(), &before);
             // The replacement holds the same text and is given the old times, so size and
             // modification time cannot reveal the rename.
             std::string temp = w.dir.write("page_cy.xml.tmp", "<settings/>");
             keep_time(temp, before);
             std::rename(temp.c_str(), w.xml.c_str());
         },
         1},
        {"a file inside the bundle folder",
         [](Watched& w) { w.dir.write("page.llb/img/sky.png", "not yet a picture"); }, 1},
        {"deleted, waited for, restored",
         [](Watched& w) {
             std::filesystem::remove(w.xml);
             w.wait(3);
             EXPECT_EQ(w.changes, 0) << "nothing while the file is missing";
             w.dir.write("page_cy.xml", "<settings/>");
         },
         1},
        {"two bursts far apart",
         [](Watched& w) {
             w.dir.write("page_cy.xml", "one");
             w.wait(2);
             w.dir.write("page_cy.xml", "two!");
         },
         2},
    };
    for (auto& c : cases) {
        Watched w;
        w.wait(0.2);
        c.edit(w);
        w.wait(3);
        EXPECT_EQ(w.changes, c.changes) << c.what;
    }
}

TEST(FileWatcher, SettlesOverTwoPollsOfHalfASecond) {
    Watched w;
    w.wait(0.1);
    w.dir.write("page_cy.xml", "<settings><page type=\"BasicPage\"/></settings>");
    // Polls at 0.5 s (seen) and 1.0 s (the same again): reported then, not before.
    w.wait(0.85);
    EXPECT_EQ(w.changes, 0);
    w.wait(0.1);
    EXPECT_EQ(w.changes, 1);
}

TEST(FileWatcher, ARebaseForgetsWhatCameBeforeIt) {
    Watched w;
    w.dir.write("page_cy.xml", "read by the tool");
    w.watcher.rebase();
    w.wait(3);
    EXPECT_EQ(w.changes, 0);
    w.dir.write("page_cy.xml", "changed while it was read");
    w.wait(3);
    EXPECT_EQ(w.changes, 1);
}

TEST(FileWatcher, StoppedItPollsNoMore) {
    Watched w;
    w.watcher.stop();
    EXPECT_EQ(w.platform.scheduler().pending_call_count(), 0u);
    w.dir.write("page_cy.xml", "edited");
    w.wait(3);
    EXPECT_EQ(w.changes, 0);
}
