#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/Platform.hpp"
#include "platform/log/Log.hpp"
#include "platform/store/KeyValueStore.hpp"
#include "support/LogCapture.hpp"
#include "support/TempFolder.hpp"

extern char** environ;

using namespace llyfr;
namespace fs = std::filesystem;

namespace {

using test::LogCapture;
using test::TempFolder;

bool logged(const LogCapture& log, const std::string& part) { return log.count_containing({part}) > 0; }

std::vector<char> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char* WRITER_DIR_ENV = "LLYFR_STORE_WRITER_DIR";

StoreValue item_value(long n) {
    return StoreValue::Record{{"n", n}, {"slots", StoreValue::List{n % 2 == 0, n % 3 == 0}}};
}

}  // namespace

TEST(KeyValueStore, ValuesSurviveReopening) {
    TempFolder dir;
    {
        auto s = KeyValueStore::open(dir.path(), "settings");
        ASSERT_TRUE(s->persistent());
        EXPECT_FALSE(s->get("language"));
        EXPECT_TRUE(s->set("language", "cy"));
        EXPECT_TRUE(s->set("language", "en"));  // an overwrite, not a second row
        EXPECT_TRUE(s->set_many({{"bones", StoreValue::List{true, false}}, {"language", "en"}}));
        EXPECT_TRUE(s->set("gone", 1));
        EXPECT_TRUE(s->remove("gone"));
    }
    EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "settings.sqlite"));
    auto s = KeyValueStore::open(dir.path(), "settings");
    EXPECT_EQ(s->keys(), (std::vector<std::string>{"bones", "language"}));
    EXPECT_EQ(*s->get("language"), StoreValue("en"));
    EXPECT_EQ(*s->get("bones"), (StoreValue::List{true, false}));
    EXPECT_EQ(s->integrity_check(), "ok");
    EXPECT_TRUE(s->clear());
    EXPECT_TRUE(s->keys().empty());
    // Stores of other names are other files.
    auto other = KeyValueStore::open(dir.path(), "other");
    EXPECT_TRUE(other->keys().empty());
}

TEST(KeyValueStore, WritesAreTraced) {
    TempFolder dir;
    Platform p;
    p.trace().set_capture(true);
    auto s = KeyValueStore::open(dir.path(), "settings", &p.trace());
    s->set("bone_array", StoreValue::List{true, false});
    s->set("language", "cy");
    auto& lines = p.trace().captured();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(R"("event":"store_write","key":"bone_array","value":[true,false])"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find(R"("key":"language","value":"cy")"), std::string::npos) << lines[1];
}

TEST(KeyValueStore, GarbageFileIsKeptAsideAndAFreshStoreOpens) {
    TempFolder dir;
    auto file = fs::path(dir.path()) / "settings.sqlite";
    std::vector<char> garbage(4096);
    std::mt19937 rng(7);
    for (auto& c : garbage) c = static_cast<char>(rng());
    std::ofstream(file, std::ios::binary).write(garbage.data(), static_cast<std::streamsize>(garbage.size()));

    LogCapture log;
    auto s = KeyValueStore::open(dir.path(), "settings");
    ASSERT_TRUE(s->persistent());
    EXPECT_TRUE(logged(log, "kept it as"));
    EXPECT_TRUE(s->keys().empty());
    EXPECT_TRUE(s->set("language", "cy"));

    std::vector<fs::path> kept;
    for (auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().starts_with("settings.sqlite.corrupt-")) kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read_file(kept[0]), garbage);
}

TEST(KeyValueStore, ValueThatIsNotJsonReadsAsAbsentOnce) {
    TempFolder dir;
    auto s = KeyValueStore::open(dir.path(), "settings");
    s->set("language", "cy");
    s.reset();
    {
        // Damage one row the way a hand edit would.
        std::string cmd = "sqlite3 '" + dir.path() +
                          "/settings.sqlite' \"UPDATE kv SET value='{oops' WHERE key='language'\"";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    LogCapture log;
    s = KeyValueStore::open(dir.path(), "settings");
    EXPECT_FALSE(s->get("language"));
    EXPECT_FALSE(s->get("language"));
    EXPECT_EQ(log.count(), 1u);
    EXPECT_TRUE(logged(log, "not JSON"));
}

TEST(KeyValueStore, WithoutADataFolderLivesInMemory) {
    LogCapture log;
    auto s = KeyValueStore::open("", "settings");
    EXPECT_FALSE(s->persistent());
    EXPECT_TRUE(logged(log, "will not be kept"));
    EXPECT_TRUE(s->set("language", "en"));
    EXPECT_EQ(*s->get("language"), StoreValue("en"));
}

TEST(KeyValueStore, DataFolderThatCannotBeMadeFallsBackToMemory) {
    TempFolder dir;
    auto blocker = fs::path(dir.path()) / "not-a-folder";
    std::ofstream(blocker) << "a file where the data folder should be";
    LogCapture log;
    auto s = KeyValueStore::open(blocker.string(), "settings");
    EXPECT_FALSE(s->persistent());
    EXPECT_TRUE(logged(log, "cannot open"));
    EXPECT_TRUE(s->set("language", "en"));
    EXPECT_EQ(*s->get("language"), StoreValue("en"));
}

// Run by the durability test in a child process: writes until it is killed, telling its parent
// on stdout after each write has returned.
TEST(KeyValueStoreDurability, DISABLED_WriterLoop) {
    const char* dir = std::getenv(WRITER_DIR_ENV);
    ASSERT_NE(dir, nullptr);
    auto s = KeyValueStore::open(dir, "durability");
    long n = s->get("n") ? static_cast<long>(s->get("n")->as_number()) : 0;
    while (true) {
        ++n;
        if (!s->set("item" + std::to_string(n), item_value(n))) return;
        if (!s->set("n", n)) return;
        std::string line = "W " + std::to_string(n) + "\n";
        if (write(1, line.data(), line.size()) < 0) return;
    }
}

TEST(KeyValueStoreDurability, EveryReturnedWriteSurvivesSigkill) {
    TempFolder dir;
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> env_store;
    for (char** e = environ; *e; ++e) env_store.emplace_back(*e);
    env_store.push_back(std::string(WRITER_DIR_ENV) + "=" + dir.path());
    std::vector<char*> envp;
    for (auto& e : env_store) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string a0 = self, a1 = "--gtest_also_run_disabled_tests",
                a2 = "--gtest_filter=KeyValueStoreDurability.DISABLED_WriterLoop";
    char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};

    std::mt19937 rng(20240611);
    long confirmed = 0;  // the highest n whose writes had returned, over all rounds
    int rounds_with_writes = 0;
    for (int round = 0; round < 200; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        pid_t pid;
        ASSERT_EQ(posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);

        // Even rounds kill at a random moment after the start (also while the store opens and
        // recovers); odd rounds wait for the first confirmed write, so that half the kills
        // land among the writes however slowly the machine starts processes.
        std::string out;
        char buf[4096];
        ssize_t got;
        if (round % 2 == 1) {
            pollfd pfd{fds[0], POLLIN, 0};
            // Wait for a whole "W n" line: a read may stop in the middle of one.
            auto whole_write = [&] {
                size_t w = out.find("W ");
                return w != std::string::npos && out.find('\n', w) != std::string::npos;
            };
            while (!whole_write() && poll(&pfd, 1, 10000) > 0 && (got = read(fds[0], buf, sizeof buf)) > 0)
                out.append(buf, static_cast<size_t>(got));
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 40000));
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        while ((got = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(got));
        close(fds[0]);

        // The last whole line names the last write that returned before the kill.
        long last = 0;
        size_t end = out.rfind('\n');
        if (end != std::string::npos) {
            size_t start = out.rfind("W ", end);
            if (start != std::string::npos) last = std::stol(out.substr(start + 2, end - start - 2));
        }
        if (last > confirmed) {
            confirmed = last;
            ++rounds_with_writes;
        }

        auto s = KeyValueStore::open(dir.path(), "durability");
        ASSERT_TRUE(s->persistent());
        ASSERT_EQ(s->integrity_check(), "ok") << "round " << round;
        auto n = s->get("n");
        if (confirmed > 0) {
            ASSERT_TRUE(n.has_value()) << "round " << round;
            ASSERT_GE(n->as_number(), confirmed) << "round " << round;
        }
        for (long i = 1; i <= confirmed; ++i) {
            auto v = s->get("item" + std::to_string(i));
            ASSERT_TRUE(v.has_value()) << "item " << i << " lost in round " << round;
            ASSERT_EQ(*v, item_value(i));
        }
    }
    // The kills must have landed while writing, not only before the first write.
    EXPECT_GE(rounds_with_writes, 100) << confirmed << " writes confirmed";
}
