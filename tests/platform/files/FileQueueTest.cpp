/*
 * Loads XML and images from a temporary book through one FileQueue and checks the events it sends.
 * Items are added first, start begins the load, and reports arrive during later platform steps,
 * one per item and then a single completion. Loaded results stay in the queue to be looked up by
 * path, until take_image moves a picture out. The second test covers a queue with nothing in it
 * and one destroyed before its load ends.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Platform.hpp"
#include "platform/files/FileQueue.hpp"
#include "platform/files/FolderSource.hpp"
#include "support/LogCapture.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;

TEST(FileQueue, OneCompletionForTheQueueAndAReportPerFailedItem) {
    test::TempFolder book;
    book.write("xml/settings.xml", "<settings>\n  <start page=\"swf/story/story_1\"/>\n</settings>");
    // The b element is never closed, so this item fails in parsing, whereas xml/missing.xml below
    // fails in reading.
    book.write("xml/broken.xml", "<a><b></a>");
    std::filesystem::create_directories(book / "img");
    std::filesystem::copy_file(std::string(LLYFR_TEST_DATA) + "/bundles/roundtrip.llb/img/sky.png",
                               book / "img/thumb.png");
    book.write("img/not_an_image.png", "hello");

    Platform platform;
    test::LogCapture log;
    FileQueue queue(platform.scheduler(), std::make_shared<FolderSource>(book.path()));
    queue.add_xml("xml/settings.xml");
    queue.add_xml("xml/broken.xml");
    queue.add_image("img/thumb.png");
    queue.add_image("img/not_an_image.png");
    queue.add_xml("xml/missing.xml");

    std::vector<std::string> order;
    bool settings_ready_in_handler = false;
    queue.add_event_listener(FileQueue::ITEM_COMPLETE, [&](Event& e) {
        auto& ev = *e.as<FileQueueEvent>();
        order.push_back("ok " + ev.path);
        // Asked inside the handler: a listener may use the item as soon as its event arrives,
        // without waiting for the queue to complete.
        if (ev.path == "xml/settings.xml") settings_ready_in_handler = queue.xml(ev.path).valid();
    });
    queue.add_event_listener(FileQueue::ITEM_FAILED, [&](Event& e) {
        auto& ev = *e.as<FileQueueEvent>();
        EXPECT_FALSE(ev.reason.empty());
        order.push_back("failed " + ev.path);
    });
    int completions = 0;
    queue.add_event_listener(FileQueue::QUEUE_COMPLETE, [&](Event&) {
        ++completions;
        order.push_back("complete");
    });
    queue.start();
    EXPECT_TRUE(order.empty()) << "reports come on a later tick";
    platform.step();
    platform.step();

    // Reports follow the order of adding, with failures in their places, and completion comes last
    // even though three of the five items failed.
    EXPECT_EQ(order, (std::vector<std::string>{"ok xml/settings.xml", "failed xml/broken.xml",
                                               "ok img/thumb.png", "failed img/not_an_image.png",
                                               "failed xml/missing.xml", "complete"}));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(settings_ready_in_handler);
    EXPECT_EQ(queue.xml("xml/settings.xml").root().child("start").attribute("page"), "swf/story/story_1");
    ASSERT_NE(queue.image("img/thumb.png"), nullptr);
    EXPECT_EQ(queue.image("img/thumb.png")->width(), 8);
    // Taken, the picture leaves the queue: no copy, and nobody else gets it.
    auto taken = queue.take_image("img/thumb.png");
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->width(), 8);
    EXPECT_EQ(queue.image("img/thumb.png"), nullptr);
    EXPECT_EQ(queue.take_image("img/thumb.png"), nullptr);
    EXPECT_EQ(queue.failures().size(), 3u);
    // The malformed file's report names its line.
    EXPECT_EQ(log.count_containing({"xml/broken.xml:1"}), 1u);
}

TEST(FileQueue, AnEmptyQueueStillCompletesAndAQueueMayGoAwayMidLoad) {
    Platform platform;
    test::TempFolder book;
    int completions = 0;
    {
        FileQueue empty(platform.scheduler(), std::make_shared<FolderSource>(book.path()));
        empty.add_event_listener(FileQueue::QUEUE_COMPLETE, [&](Event&) { ++completions; });
        empty.start();
        platform.step();
    }
    EXPECT_EQ(completions, 1);
    {
        // The queue dies at the end of this block with a load started and no step taken. The step
        // that follows must not reach its listener, so the count stays at the 1 left by the empty
        // queue.
        FileQueue gone(platform.scheduler(), std::make_shared<FolderSource>(book.path()));
        gone.add_xml("x.xml");
        gone.add_event_listener(FileQueue::QUEUE_COMPLETE, [&](Event&) { ++completions; });
        gone.start();
    }
    platform.step();
    EXPECT_EQ(completions, 1);
}
