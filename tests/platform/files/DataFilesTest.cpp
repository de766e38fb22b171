/*
 * Writes through DataFiles into a temporary folder, first directly and then through the scheduler,
 * and checks the results by reading back and by counting files on disk. Paths are relative to the
 * data folder; one that climbs out or is absolute is refused. The async form reports through a
 * callback, which runs during a later platform step.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Platform.hpp"
#include "platform/files/DataFiles.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;

TEST(DataFiles, AtomicWriteMakesFoldersReplacesAndLeavesNoTemporaryFile) {
    test::TempFolder tmp;
    DataFiles data(tmp / "data");  // made on the first write
    ASSERT_TRUE(data.write_atomic("cache/applist_cy.xml", Bytes{'o', 'n', 'e'}).ok());
    ASSERT_TRUE(data.write_atomic("cache/applist_cy.xml", Bytes{'t', 'w', 'o'}).ok());
    auto back = data.read("cache/applist_cy.xml");
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(as_text(*back), "two");
    size_t files = 0;
    // Each regular file adds one and folders add nothing, so a temporary left in cache would make
    // the count 2.
    for (auto& e : std::filesystem::recursive_directory_iterator(tmp / "data")) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
    EXPECT_FALSE(data.write_atomic("../escape.txt", Bytes{'x'}).ok());
    EXPECT_FALSE(std::filesystem::exists(tmp / "escape.txt"));
    EXPECT_TRUE(data.remove("cache/applist_cy.xml").ok());
    EXPECT_FALSE(data.is_file("cache/applist_cy.xml"));
}

TEST(DataFiles, AsyncWriteCompletesOnALaterTick) {
    test::TempFolder tmp;
    Platform platform;
    DataFiles data(tmp.path());
    bool done = false;
    data.write_atomic_async(platform.scheduler(), "icons/a.png", Bytes(100, 7), [&](Result<Done> r) {
        EXPECT_TRUE(r.ok()) << r.error();
        done = true;
    });
    EXPECT_FALSE(done);
    platform.step();
    EXPECT_TRUE(done);
    EXPECT_EQ(data.read("icons/a.png")->size(), 100u);

    // Starts as a success, so the failed result at the end can have come only from the callback.
    Result<Done> refused = Done{};
    data.write_atomic_async(platform.scheduler(), "/abs.png", Bytes(1, 1),
                            [&](Result<Done> r) { refused = r; });
    platform.step();
    EXPECT_FALSE(refused.ok());
}
