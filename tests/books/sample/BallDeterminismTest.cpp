// The sample book's ball page replayed: the same grab and fling, scripted by time, leave the
// world in the same state in two worlds, in two processes and at 30 and 60 ticks a second.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>

#include "book/custom/BallBounce.hpp"
#include "book/navigation/PageTypeRegistry.hpp"
#include "book/page/SwipeParts.hpp"
#include "book/settings/GlobalVars.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "platform/Platform.hpp"
#include "platform/bundle/BundleLoader.hpp"
#include "platform/bundle/LoadedBundle.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

const std::string BOOK = std::string(LLYFR_BUILD_DIR) + "/books/sample";
const std::string PAGE = "swf/story/story_6";

// What the world holds after 20 s of the page with Box2D 2.4.1 and this script. It changes
// when the sample page's boxes or ball move: then run the test and take the new figure.
constexpr uint64_t GOLDEN_241 = 0x424f59d65c2a7118;

struct Input {
    int tick;  // at 30 ticks a second
    enum { Press, Move, Release } kind;
    Point at;
};

// A grab where the ball starts, a slow carry to the right, a rest, a quick fling up-right.
const Input SCRIPT[] = {
    {3, Input::Press, {150, 232}},   {5, Input::Move, {200, 230}},      {7, Input::Move, {260, 228}},
    {9, Input::Move, {320, 226}},    {11, Input::Move, {380, 224}},     {13, Input::Move, {420, 222}},
    {30, Input::Move, {520, 180}},   {31, Input::Move, {640, 140}},     {32, Input::Release, {700, 120}},
    {200, Input::Press, {900, 300}}, {205, Input::Release, {600, 300}},
};

uint64_t replay(double fps) {
    const int seconds = 20;
    test::TempFolder data;
    PlatformConfig c;
    c.data_dir = data.path();
    c.ticks_per_second = fps;
    Platform platform(c);
    platform.trace().set_capture(true);
    test::define_story_parts(platform.symbols());
    GlobalVars vars(platform);
    vars.init();
    BundleLoader loader(platform);
    std::string bytes = llyfr::test::read_file(BOOK + "/" + PAGE + ".llb");
    loader.load_bytes(std::make_shared<const Bytes>(bytes.begin(), bytes.end()), PAGE + ".llb");
    // The page starts at the first tick of a whole 1/30 s, whatever the rate.
    const int per = static_cast<int>(fps / 30);
    while (loader.loading() || platform.scheduler().tick_count() % per != 0) platform.step();
    if (!loader.bundle()) return 0;
    PageTypeRegistry registry;
    add_book_page_types(registry);
    auto page = std::dynamic_pointer_cast<BallBounce>(registry.create(BallBounce::TYPE, platform));
    PageContext ctx;
    ctx.asset_swf = loader.bundle()->root();
    ctx.page_xml = std::make_shared<const PageDescription>(
        PageDescription::parse("<settings><page type=\"BallBounce\"/></settings>", PAGE + "_cy.xml"));
    ctx.language = "cy";
    ctx.global_vars = &vars;
    platform.stage().add_child(page);
    page->init(ctx);
    if (!page->has_toy()) return 0;
    const uint64_t start = platform.scheduler().tick_count();
    for (int k = 1; k <= 30 * seconds; ++k) {
        for (const Input& in : SCRIPT) {
            if (in.tick != k) continue;
            if (in.kind == Input::Press) {
                platform.input().move(in.at);
                platform.input().press(in.at);
            } else if (in.kind == Input::Move) {
                platform.input().move(in.at);
            } else {
                platform.input().release(in.at);
            }
        }
        while (platform.scheduler().tick_count() < start + static_cast<uint64_t>(k * per)) platform.step();
    }
    const uint64_t hash = page->state().world->state_hash();
    size_t grabs = 0;
    for (auto& line : platform.trace().captured()) grabs += line.find("\"ball_grab\"") != std::string::npos;
    EXPECT_EQ(grabs, 1u) << "the press at the ball's start takes it, the one at tick 200 misses";
    page->cleanUp();
    return hash;
}

// The same replay in a child process of its own.
uint64_t replay_elsewhere(double fps) {
    int fds[2];
    if (pipe(fds) != 0) return 0;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const uint64_t h = replay(fps);
        ssize_t n = write(fds[1], &h, sizeof h);
        _exit(n == sizeof h ? 0 : 1);
    }
    close(fds[1]);
    uint64_t h = 0;
    ssize_t n = read(fds[0], &h, sizeof h);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return n == sizeof h && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? h : 0;
}

}  // namespace

TEST(BallDeterminism, TheSameInputsGiveTheSameWorld) {
    const uint64_t first = replay(30);
    ASSERT_NE(first, 0u) << "the sample ball page did not start";
    EXPECT_EQ(replay(30), first) << "two worlds";
    EXPECT_EQ(replay_elsewhere(30), first) << "two processes";
    EXPECT_EQ(replay(60), first) << "60 ticks a second";

    if (PhysicsWorld::engine_version() != "2.4.1") {
        GTEST_SKIP() << "the golden figure is Box2D 2.4.1's; this build has "
                     << PhysicsWorld::engine_version();
    }
    char text[32];
    std::snprintf(text, sizeof text, "0x%016" PRIx64, first);
    EXPECT_EQ(first, GOLDEN_241) << "Box2D 2.4.1 left the world at " << text;
}
