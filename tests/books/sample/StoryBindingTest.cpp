// The sample book's pages bound by the page runtime's asset binder: a child's tap on each
// story page's hider finds its bone, the intro hands over to the title, and the title and end
// pages show their Welsh or English faces.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "book/page/BinderFixture.hpp"
#include "platform/bundle/BundleLoader.hpp"
#include "platform/bundle/LoadedBundle.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

// Loads a built page bundle with its language description into a live page, then drives that page
// by simulated time and touch. BookPage does the joining: it steps the platform until the bundle
// is in, then hands root, description and store to the page through a PageContext. The tests read
// the outcome from the clips, the store and the recorded page requests. A failed load leaves the
// page null, so each test asserts the page before using it.
const std::string BOOK = std::string(LLYFR_BUILD_DIR) + "/books/sample";

// Members are destroyed in reverse order, so the page, loader and store go before the platform
// they were built on, and the data folder goes last. Keep that order when adding a member.
struct BookPage {
    test::TempFolder data;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<GlobalVars> store;
    std::unique_ptr<BundleLoader> loader;
    std::shared_ptr<test::TestPage> page;
    std::shared_ptr<Clip> root;
    std::vector<NewPageObject> requests;

    BookPage(const std::string& path, const std::string& lang, int page_num) {
        PlatformConfig c;
        c.data_dir = data.path();
        platform = std::make_unique<Platform>(c);
        store = std::make_unique<GlobalVars>(*platform);
        store->init();
        loader = std::make_unique<BundleLoader>(*platform);
        std::string bytes = llyfr::test::read_file(BOOK + "/" + path + ".llb");
        loader->load_bytes(std::make_shared<const Bytes>(bytes.begin(), bytes.end()), path + ".llb");
        std::string failure;
        // Catches the loader's reason while the steps below run, so that a failed load can be
        // reported with it.
        auto failed = loader->add_event_listener(
            BundleLoader::FAILED, [&](Event& e) { failure = e.as<BundleLoadEvent>()->reason; });
        // The limit of 100 steps turns a load that never finishes into a test failure instead of a
        // hang.
        for (int i = 0; i < 100 && loader->loading(); ++i) platform->step();
        // The listener refers to the local failure string while the loader lives on in the
        // fixture, so it must be gone before the constructor returns.
        failed.disconnect();
        // An ASSERT macro cannot return from a constructor, so the failure is added by hand and
        // page stays null for the test to notice.
        if (!loader->bundle()) {
            ADD_FAILURE() << path << ": " << failure;
            return;
        }
        root = loader->bundle()->root();
        PageContext ctx;
        ctx.asset_swf = root;
        std::string rel = path + "_" + lang + ".xml";
        ctx.page_xml = std::make_shared<const PageDescription>(
            PageDescription::parse(llyfr::test::read_file(BOOK + "/" + rel), rel));
        ctx.language = lang;
        ctx.global_vars = store.get();
        page = std::make_shared<test::TestPage>(*platform);
        page->page_num = page_num;
        platform->stage().add_child(page);
        page->add_event_listener(NewPageEvent::NEW_PAGE, [this](Event& e) {
            requests.push_back(static_cast<NewPageEvent&>(e).event_object);
        });
        // Runs last, once the page is on the stage, has its number and is being listened to, so a
        // request made during init is recorded too.
        page->init(ctx);
    }
    // Cleans up while every member is still alive; page is null when the load failed.
    ~BookPage() {
        if (page) page->cleanUp();
    }

    // A point where `target` is what a finger would touch: inside it and under nothing drawn
    // above it in the scene.
    std::optional<Point> touch_point(DisplayObject& target) {
        Rect r = target.bounds(&platform->stage());
        auto* scene = root->find_as<Container>("scene");
        // The target has to be a direct child of the scene, since its index there decides which
        // siblings count as above it.
        int index = scene->child_index(&target);
        for (double fy = 0.5; fy < 1.0; fy += 0.1)
            for (double fx = 0.5; fx > 0.0 && fx < 1.0;
                 fx = fx >= 0.5 ? 1.0 - fx + (fx > 0.5 ? 0.0 : 0.1) : 1.0 - fx) {
                Point p{r.x + r.width * fx, r.y + r.height * fy};
                if (!target.hit_test_point(p)) continue;
                // Only siblings with a higher index can cover the point; those below the target
                // are ignored.
                bool covered = false;
                for (size_t i = size_t(index) + 1; i < scene->num_children(); ++i)
                    covered |= scene->child_at(i)->hit_test_point(p);
                if (!covered) return p;
            }
        return std::nullopt;
    }
};

}  // namespace

// Runs ten pages in two languages, with a new fixture and data folder each time, so a bone found
// in the Welsh run cannot satisfy the English one.
TEST(StoryBinding, ATapOnEachStoryPagesHiderFindsItsBone) {
    for (int k = 1; k <= 10; ++k) {
        for (const char* lang : {"cy", "en"}) {
            std::string path = "swf/story/story_" + std::to_string(k);
            // Made before the fixture so that messages logged while the page loads and binds are
            // counted as well.
            test::LogCapture log;
            BookPage p(path, lang, k);
            ASSERT_TRUE(p.page) << path;
            p.platform->step();
            EXPECT_EQ(log.count(), 0u) << path << ": " << (log.count() ? log.lines()[0] : "");
            auto* hider = p.root->find_as<Clip>("scene.seed_btn");
            ASSERT_NE(hider, nullptr);
            auto* bone = p.root->find("scene.seed_btn.seed");
            ASSERT_NE(bone, nullptr);
            EXPECT_EQ(p.page->asset_control.bone_mc(), bone);
            std::optional<Point> at = p.touch_point(*hider);
            ASSERT_TRUE(at) << path << ": the bone's hider cannot be touched";
            p.platform->input().press(*at);
            p.platform->input().release(*at);
            // Waits for the hider's whole animation at 35 frames a second plus a margin: 70 frames
            // would give 2 + 0.8 = 2.8 seconds.
            p.platform->run_for(hider->total_frames() / 35.0 + 0.8);
            // Pages count from 1 and the bones from 0, so page 10 is looked up at index 9.
            EXPECT_TRUE(p.store->get_bone_array(k - 1)) << path << " " << lang;
            EXPECT_EQ(p.page->sticker_plays.size(), 1u) << path;
            EXPECT_LT(bone->alpha(), 0.01) << path;
            EXPECT_EQ(hider->current_frame(), 1) << path << ": the hider comes back to rest";
        }
    }
}

TEST(StoryBinding, TheIntroHandsOverToTheTitleAtItsLastFrame) {
    BookPage p("swf/intro/intro", "cy", 0);
    ASSERT_TRUE(p.page);
    auto* scene = p.root->find_as<Clip>("scene");
    // Stops five frames short of the end, so the request must still be missing here and arrive
    // within the further second below.
    p.platform->run_for((scene->total_frames() - 5) / p.platform->scheduler().ticks_per_second());
    EXPECT_TRUE(p.requests.empty()) << "not before the animation ends";
    p.platform->run_for(1.0);
    ASSERT_EQ(p.requests.size(), 1u);
    EXPECT_EQ(p.requests[0].page_path, "swf/story/title");
}

TEST(StoryBinding, TheTitlesFacesFollowTheLanguage) {
    // Both clips keep their Welsh face on frame 1 and their English face on frame 2.
    for (auto [lang, frame] : {std::pair{"cy", 1}, std::pair{"en", 2}}) {
        BookPage p("swf/story/title", lang, 0);
        ASSERT_TRUE(p.page);
        // A page without text blocks reports its first step at once.
        p.page->asset_control.swipe_event("swipe0", "swipe0", "swipe1", "swipe2", "swipe3");
        p.platform->step();
        for (const char* path : {"scene.book_title", "scene.lang_btn"})
            EXPECT_EQ(p.root->find_as<Clip>(path)->current_frame(), frame) << lang << " " << path;
    }
}
