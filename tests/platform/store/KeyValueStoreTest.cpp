/*
 * Checks a key-value store that keeps each named store in an SQLite file of its own: reopening,
 * tracing, damaged files and values, and the fall back to memory. The durability test starts the
 * disabled writer test as a child process, kills it and reopens the same store, 200 times over.
 * The child confirms each finished write on stdout, and whatever was confirmed has to be found
 * again. All rounds share one folder, so the numbering goes on from round to round.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/Platform.hpp"
#include "platform/log/Log.hpp"
#include "platform/store/KeyValueStore.hpp"
#include "support/KilledChild.hpp"
#include "support/LogCapture.hpp"
#include "support/TempFolder.hpp"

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

// Depends on n alone, so the parent can work out what the child must have stored without being
// sent it. For n = 4 the slots are true and false, for n = 6 both are true.
StoreValue item_value(long n) {
    return StoreValue::Record{{"n", n}, {"slots", StoreValue::List{n % 2 == 0, n % 3 == 0}}};
}

}  // namespace

TEST(KeyValueStore, ValuesSurviveReopening) {
    TempFolder dir;
    {
        // This store is closed at the end of the block, so the one opened below has to read
        // everything back from the file.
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
    // The keys come back in alphabetical order although language was written first, and the
    // removed key is not among them.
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
    // Capture is on before the store opens, so the count of two below also shows that opening
    // writes no trace line.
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
    // The fixed seed gives the same garbage in every run.
    std::mt19937 rng(7);
    for (auto& c : garbage) c = static_cast<char>(rng());
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the store opens it.
    std::ofstream(file, std::ios::binary).write(garbage.data(), static_cast<std::streamsize>(garbage.size()));

    LogCapture log;
    auto s = KeyValueStore::open(dir.path(), "settings");
    ASSERT_TRUE(s->persistent());
    EXPECT_TRUE(logged(log, "kept it as"));
    EXPECT_TRUE(s->keys().empty());
    EXPECT_TRUE(s->set("language", "cy"));

    // The end of the kept file's name is not fixed, so it is found by its prefix. There must be
    // exactly one, holding the garbage byte for byte.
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
    // Closes the database before another program changes it.
    s.reset();
    {
        // Damage one row the way a hand edit would.
        std::string cmd = "sqlite3 '" + dir.path() +
                          "/settings.sqlite' \"UPDATE kv SET value='{oops' WHERE key='language'\"";
        // Needs the sqlite3 command line program; if it is missing or fails, the test stops here.
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    LogCapture log;
    s = KeyValueStore::open(dir.path(), "settings");
    EXPECT_FALSE(s->get("language"));
    // The second read must be as absent as the first but add no log line, so the count below stays
    // at one.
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
    // A plain file stands where the folder should be, so neither the folder nor a database inside
    // it can be created.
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
    // Goes on from the counter the last round left, or from 0 in a new store, so the item numbers
    // keep growing over the kills.
    long n = s->get("n") ? static_cast<long>(s->get("n")->as_number()) : 0;
    while (true) {
        ++n;
        // The item is written before the counter, so a stored counter of n means that items up to
        // n were written. After a kill between the two, the next run writes the same item again
        // with the same value.
        if (!s->set("item" + std::to_string(n), item_value(n))) return;
        if (!s->set("n", n)) return;
        std::string line = "W " + std::to_string(n) + "\n";
        // A direct write() leaves nothing in a buffer of this process, so a line that has been
        // sent is not lost when the process is killed.
        if (write(1, line.data(), line.size()) < 0) return;
    }
}

TEST(KeyValueStoreDurability, EveryReturnedWriteSurvivesSigkill) {
    TempFolder dir;
    const test::KilledChild child{"KeyValueStoreDurability.DISABLED_WriterLoop",
                                  std::string(WRITER_DIR_ENV) + "=" + dir.path()};
    // A fixed seed repeats the same delays in every run, though where the kills land still depends
    // on the machine.
    std::mt19937 rng(20240611);
    long confirmed = 0;  // the highest n whose writes had returned, over all rounds
    int rounds_with_writes = 0;
    for (int round = 0; round < 200; ++round) {
        // Even rounds kill at a random moment after the start (also while the store opens and
        // recovers); odd rounds wait for the first confirmed write, so that half the kills
        // land among the writes however slowly the machine starts processes.
        std::string out;
        const bool after_write = round % 2 == 1;
        // A fatal failure inside run() would only leave run() itself; this macro makes it end the
        // test as well.
        ASSERT_NO_FATAL_FAILURE(
            child.run(std::chrono::microseconds(rng() % (after_write ? 20000 : 40000)), after_write, out));

        // The last whole line names the last write that returned before the kill.
        long last = 0;
        // Everything after the last newline is dropped, because the kill may have cut a line
        // short. From "W 41\nW 4" the search finds the newline at 4 and the "W " at 0, and the two
        // characters between them give 41.
        size_t end = out.rfind('\n');
        if (end != std::string::npos) {
            size_t start = out.rfind("W ", end);
            if (start != std::string::npos) last = std::stol(out.substr(start + 2, end - start - 2));
        }
        // A round killed before its first confirmed write leaves last at 0, so the highest number
        // from earlier rounds stands and the round is not counted.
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
            // The stored counter may be ahead of the confirmed one, since the kill can land after
            // the write and before its line is sent. It must never be behind.
            ASSERT_GE(n->as_number(), confirmed) << "round " << round;
        }
        // Every confirmed item is read again in each round, so an old write lost in a later
        // recovery is noticed too.
        for (long i = 1; i <= confirmed; ++i) {
            auto v = s->get("item" + std::to_string(i));
            ASSERT_TRUE(v.has_value()) << "item " << i << " lost in round " << round;
            ASSERT_EQ(*v, item_value(i));
        }
    }
    // The kills must have landed while writing, not only before the first write.
    EXPECT_GE(rounds_with_writes, 100) << confirmed << " writes confirmed";
}
