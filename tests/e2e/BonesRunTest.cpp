// Whole headless runs of the sample book's bones page and seed clock game: the rooms as the
// store has them in Welsh and English, the congratulation leading on to the clock game, seeds
// planted and watered there and kept in the store, the encouragement when a bone is missing,
// a child who finds every bone through the story and then walks on from the end page, and a
// grown-up's reset on the settings screen that empties every room again.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "book/description/PageDescription.hpp"
#include "book/settings/GlobalVars.hpp"
#include "e2e/BookRun.hpp"
#include "platform/Platform.hpp"
#include "platform/bundle/BundleLoader.hpp"
#include "platform/bundle/LoadedBundle.hpp"
#include "platform/render/Png.hpp"
#include "platform/store/KeyValueStore.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using namespace llyfr::test;
using json = nlohmann::json;

namespace {

const std::string BOOK = std::string(LLYFR_BUILD_DIR) + "/books/sample";
const std::string VIEW = "/tulka_eBook/";

// Settings as a reader left them: `found` bones of the story.
void seed(const BookRun& run, const std::string& language, int found) {
    StoreValue::List bones;
    for (int i = 0; i < book::GlobalVars::BONE_SLOTS; ++i) bones.push_back(i < found);
    run.store()->set_many({{"language", language},
                           {"swipe_control", true},
                           {"text_voiceover", true},
                           {"text_hightlight", true},
                           {"bone_array", bones},
                           {"mound_array", StoreValue::List{}}});
}

bool same(const Image& a, const Image& b, Rect r) {
    for (int y = int(r.y); y < int(r.bottom()); ++y)
        for (int x = int(r.x); x < int(r.right()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

// The rooms of the bones page as the art lays them out: 160 x 172 about their middles.
Rect room(int k) { return {220 + (k - 1) % 5 * 176 - 80.0, (k <= 5 ? 268 : 500) - 86.0, 160, 172}; }
const Rect TITLE{340, 50, 460, 90};
// The clock page's bed with its mounds; Dorrik, who wags his tail, stands beside it.
const Rect BED{140, 0, 884, 650};

std::string clip(const std::string& id, const std::string& lang) {
    return "library.llb/snd/" + id + "_" + lang + ".mp3";
}

// Taps the end page's bones button, then, on the clock page, plants seeds 1, 2 and 3 in
// mounds 1, 3 and 8 and waters mound 1 four times.
const char* ALL_TEN =
    "wait 0.5\n"
    "tap 190 580\n"
    "wait 7.5\n"
    "shot rooms\n"
    "wait 12\n"
    "drag 130 704 512 200 0.6\n"
    "wait 0.5\n"
    "drag 214 704 826 330 0.6\n"
    "wait 0.5\n"
    "drag 298 704 198 440 0.6\n"
    "wait 0.5\n"
    "tap 512 200\nwait 1\ntap 512 200\nwait 1\ntap 512 200\nwait 1\ntap 512 200\nwait 1.5\n"
    "shot garden\n";

}  // namespace

TEST(BonesRun, AllTenLeadOnToTheClockGameWhereSeedsAreGrownAndKept) {
    BookRun cy, en;
    seed(cy, "cy", 10);
    seed(en, "en", 10);
    cy.go("swf/story/end", ALL_TEN);
    en.go("swf/story/end", ALL_TEN);
    for (auto* r : {&cy, &en}) {
        const std::string lang = r == &cy ? "cy" : "en";
        SCOPED_TRACE(lang);
        auto rooms = r->events("bones_room");
        ASSERT_EQ(rooms.size(), 10u);
        for (auto& e : rooms) EXPECT_EQ(e["found"], true) << e;
        EXPECT_EQ(r->played_on("talking"), (std::vector<std::string>{clip("dorrik_hidden_17_bones_sfx", lang),
                                                                     clip("well_done_all_bones_sfx", lang)}));
        auto views = r->views();
        ASSERT_EQ(views.size(), 4u);
        EXPECT_EQ(views[2], VIEW + "swf/story/bones");
        EXPECT_EQ(views[3], VIEW + "swf/story/clock_game");
        auto shown = r->events("page_shown");
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[2]["type"], "DorrikClock");

        StoreValue::List mounds;
        for (int id = 1; id <= 10; ++id) {
            StoreValue::Record m;
            const int seed = id == 1 ? 1 : id == 3 ? 2 : id == 8 ? 3 : 0;
            m.emplace("id", StoreValue(id));
            m.emplace("growth", StoreValue(id == 1 ? 5 : seed ? 1 : 0));
            m.emplace("seedId", StoreValue(seed));
            mounds.emplace_back(std::move(m));
        }
        EXPECT_EQ(r->stored("mound_array"), StoreValue(mounds));
    }
    // The rooms do not depend on the language; the title does. The garden has no words.
    Image rooms_cy = cy.shot("rooms"), rooms_en = en.shot("rooms");
    for (int k = 1; k <= 10; ++k) EXPECT_TRUE(same(rooms_cy, rooms_en, room(k))) << "room " << k;
    EXPECT_FALSE(same(rooms_cy, rooms_en, TITLE));
    EXPECT_TRUE(same(cy.shot("garden"), en.shot("garden"), BED));

    // Nine found: the encouragement, and the page stays. The room of the missing bone is the
    // only one that looks different.
    BookRun nine;
    seed(nine, "cy", 9);
    nine.go("swf/story/end", "wait 0.5\ntap 190 580\nwait 7.5\nshot rooms\nwait 20\n");
    EXPECT_EQ(nine.played_on("talking"), (std::vector<std::string>{clip("dorrik_hidden_17_bones_sfx", "cy"),
                                                                   clip("still_more_bones_sfx", "cy")}));
    EXPECT_EQ(nine.views().back(), VIEW + "swf/story/bones");
    Image rooms_nine = nine.shot("rooms");
    for (int k = 1; k <= 9; ++k) EXPECT_TRUE(same(rooms_cy, rooms_nine, room(k))) << "room " << k;
    EXPECT_FALSE(same(rooms_cy, rooms_nine, room(10)));
}

namespace {

// Where a finger finds each story page's hider: inside it and under nothing drawn above it.
std::vector<Point> hider_touch_points() {
    Platform platform;
    std::vector<Point> points;
    for (int k = 1; k <= 10; ++k) {
        const std::string rel = "swf/story/story_" + std::to_string(k) + ".llb";
        BundleLoader loader(platform);
        std::string bytes = read_file(BOOK + "/" + rel);
        loader.load_bytes(std::make_shared<const Bytes>(bytes.begin(), bytes.end()), rel);
        for (int i = 0; i < 100 && loader.loading(); ++i) platform.step();
        auto root = loader.bundle() ? loader.bundle()->root() : nullptr;
        auto* scene = root ? root->find_as<Container>("scene") : nullptr;
        auto* hider = root ? root->find("scene.seed_btn") : nullptr;
        if (!scene || !hider) {
            ADD_FAILURE() << rel;
            return {};
        }
        Rect r = hider->bounds(root.get());
        std::optional<Point> found;
        for (double fy = 0.5; fy > 0.05 && !found; fy -= 0.1)
            for (double fx = 0.5; fx < 0.95 && !found; fx += 0.1) {
                Point p{r.x + r.width * fx, r.y + r.height * fy};
                bool covered = false;
                for (size_t i = size_t(scene->child_index(hider)) + 1; i < scene->num_children(); ++i)
                    covered |= scene->child_at(i)->hit_test_point(p);
                if (hider->hit_test_point(p) && !covered && p.y < 640) found = p;
            }
        if (!found) ADD_FAILURE() << rel << ": no place to touch the hider";
        points.push_back(found.value_or(Point{}));
    }
    return points;
}

int blocks_of(const std::string& page) {
    const std::string rel = page + "_cy.xml";
    return int(book::PageDescription::parse(read_file(BOOK + "/" + rel), rel, false).texts().size());
}

}  // namespace

TEST(BonesRun, EveryBoneFoundThroughTheStoryFillsEveryRoom) {
    auto points = hider_touch_points();
    ASSERT_EQ(points.size(), 10u);
    std::string script = "wait 1\n";
    for (int k = 1; k <= 10; ++k) {
        script += "tap " + std::to_string(points[size_t(k - 1)].x) + " " +
                  std::to_string(points[size_t(k - 1)].y) + "\nwait 2\n";
        // Each Right steps one block on; the one after the last turns the page.
        for (int b = 0; b <= blocks_of("swf/story/story_" + std::to_string(k)); ++b)
            script += "key Right\nwait 0.3\n";
        script += "wait 1.5\n";
    }
    // The end page: after its one block, the next Right goes on to the bones page.
    for (int b = 0; b <= blocks_of("swf/story/end"); ++b) script += "key Right\nwait 0.3\n";
    script += "wait 2\nshot bones\nkey Right\nwait 4\n";

    BookRun r;
    r.go("swf/story/story_1", script);
    std::vector<bool> bones;
    // Held in a variable: a range-for over a member of a temporary reads freed memory.
    const StoreValue stored = r.stored("bone_array");
    for (auto& b : stored.as_list()) bones.push_back(b.truthy());
    EXPECT_EQ(bones, (std::vector<bool>{true, true, true, true, true, true, true, true, true, true, false}));
    auto shown = r.events("page_shown");
    ASSERT_GE(shown.size(), 12u);
    EXPECT_EQ(shown[10]["path"], "swf/story/end");
    EXPECT_EQ(shown[11]["path"], "swf/story/bones");
    EXPECT_EQ(shown.size(), 12u) << "the bones page has no page after it";
    auto rooms = r.events("bones_room");
    ASSERT_EQ(rooms.size(), 10u);
    for (auto& e : rooms) EXPECT_EQ(e["found"], true) << e;

    // No forward arrow on the bones page; the back arrow is there.
    Image img = r.shot("bones");
    auto orange = [&](Rect box) {
        int n = 0;
        for (int y = int(box.y); y < int(box.bottom()); ++y)
            for (int x = int(box.x); x < int(box.right()); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == 0xF39A3D;
        return n;
    };
    EXPECT_GT(orange({0, 330, 110, 100}), 500);
    EXPECT_EQ(orange({914, 330, 110, 100}), 0);
}

TEST(BonesRun, TheSettingsResetEmptiesEveryRoom) {
    // Open the toolbar by its handle, then Settings; the screen is down 0.5 s later.
    const std::string open_settings = "wait 1\ntap 512 20\nwait 0.7\ntap 939 43\nwait 0.8\n";
    // A first run only opens the screen: its trace gives the sum the seed poses.
    BookRun probe;
    probe.options = {"--seed", "77"};
    seed(probe, "en", 10);
    probe.go("swf/story/end", open_settings + "quit\n");
    auto posed = probe.events("gate");
    ASSERT_EQ(posed.size(), 1u);
    const int sum = posed[0]["a"].get<int>() + posed[0]["b"].get<int>();

    // Pass the gate, reset (it acts at once), close the toolbar, then the bones button.
    BookRun r;
    r.options = probe.options;
    seed(r, "en", 10);
    r.go("swf/story/end", open_settings + "type " + std::to_string(sum) +
                              "\nkey Return\nwait 0.3\ntap 860 400\nwait 0.5\nkey Escape\nwait 1\n"
                              "tap 190 580\nwait 7.5\nshot rooms\nwait 12\n");
    auto gate = r.events("gate");
    ASSERT_EQ(gate.size(), 2u);
    EXPECT_EQ(gate[1]["state"], "accepted");
    auto writes = r.events("store_write");
    ASSERT_EQ(writes.size(), 1u) << "the reset writes the bones and nothing else";
    EXPECT_EQ(writes[0]["key"], "bone_array");
    EXPECT_EQ(writes[0]["value"], json(std::vector<bool>(book::GlobalVars::BONE_SLOTS, false)));
    std::vector<std::string> views = r.views();
    EXPECT_NE(std::find(views.begin(), views.end(), "/tulka_eBook_bone_reset"), views.end());

    auto rooms = r.events("bones_room");
    ASSERT_EQ(rooms.size(), 10u);
    for (auto& e : rooms) EXPECT_EQ(e["found"], false) << e;
    EXPECT_EQ(r.played_on("talking").back(), clip("still_more_bones_sfx", "en"));
    EXPECT_EQ(views.back(), VIEW + "swf/story/bones") << "no clock game without the bones";

    // Every room looks as it does for a reader who has found nothing.
    BookRun none;
    seed(none, "en", 0);
    none.go("swf/story/end", "wait 0.5\ntap 190 580\nwait 7.5\nshot rooms\n");
    Image reset = r.shot("rooms"), empty = none.shot("rooms");
    for (int k = 1; k <= 10; ++k) EXPECT_TRUE(same(reset, empty, room(k))) << "room " << k;
}
