#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "book/settings/GlobalVars.hpp"
#include "platform/Platform.hpp"
#include "platform/store/KeyValueStore.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using llyfr::book::GlobalVars;
namespace fs = std::filesystem;

namespace {

using test::TempFolder;

PlatformConfig config_for(const TempFolder& dir) {
    PlatformConfig c;
    c.data_dir = dir.path();
    return c;
}

StoreValue::List eleven_false() { return StoreValue::List(11, StoreValue(false)); }

StoreValue mound(int id, int growth, int seed) {
    return StoreValue::Record{{"id", id}, {"growth", growth}, {"seedId", seed}};
}

struct Stored {
    std::optional<StoreValue> language, swipe, voiceover, highlight, bones;
};

}  // namespace

TEST(GlobalVars, FirstStartWritesTheDefaults) {
    TempFolder dir;
    Platform p(config_for(dir));
    GlobalVars::static_language = "en";
    GlobalVars g(p);
    g.init();
    EXPECT_EQ(g.language(), "cy");
    EXPECT_EQ(GlobalVars::static_language, "cy");
    EXPECT_TRUE(g.swipe_control());
    EXPECT_TRUE(g.text_voiceover());
    EXPECT_TRUE(g.text_hightlight());
    EXPECT_EQ(g.bone_array(), std::vector<bool>(11, false));
    EXPECT_TRUE(g.getMounds().empty());
    EXPECT_EQ(g.stage_width, 1024);
    EXPECT_EQ(g.stage_height, 768);

    auto s = KeyValueStore::open(dir.path(), GlobalVars::STORE_NAME);
    EXPECT_EQ(*s->get("language"), StoreValue("cy"));
    EXPECT_EQ(*s->get("swipe_control"), StoreValue(true));
    EXPECT_EQ(*s->get("text_voiceover"), StoreValue(true));
    EXPECT_EQ(*s->get("text_hightlight"), StoreValue(true));
    EXPECT_EQ(*s->get("bone_array"), StoreValue(eleven_false()));
    EXPECT_EQ(*s->get("mound_array"), StoreValue(StoreValue::List{}));
}

TEST(GlobalVars, LaterStartsReadWhatIsStored) {
    // Switches are on only when their stored value reads "true".
    struct Case {
        const char* what;
        Stored stored;
        const char* language;
        bool swipe, voiceover, highlight;
        std::vector<bool> bones;
    };
    const Case cases[] = {
        {"booleans",
         {"en", false, true, false, StoreValue::List{true, false}},
         "en",
         false,
         true,
         false,
         {true, false}},
        {"texts",
         {"cy", "true", "yes", "false", eleven_false()},
         "cy",
         true,
         false,
         false,
         std::vector<bool>(11, false)},
        {"numbers",
         {"en", 1, 0, StoreValue("TRUE"), StoreValue::List{1, 0, "x"}},
         "en",
         false,
         false,
         false,
         {true, false, true}},
        {"missing keys", {"en", {}, {}, {}, {}}, "en", false, false, false, {}},
        {"null language is a first start",
         {StoreValue(), false, false, false, {}},
         "cy",
         true,
         true,
         true,
         std::vector<bool>(11, false)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        {
            auto s = KeyValueStore::open(dir.path(), GlobalVars::STORE_NAME);
            auto put = [&](const char* k, const std::optional<StoreValue>& v) {
                if (v) s->set(k, *v);
            };
            put("language", c.stored.language);
            put("swipe_control", c.stored.swipe);
            put("text_voiceover", c.stored.voiceover);
            put("text_hightlight", c.stored.highlight);
            put("bone_array", c.stored.bones);
        }
        Platform p(config_for(dir));
        GlobalVars g(p);
        g.init();
        EXPECT_EQ(g.language(), c.language);
        EXPECT_EQ(GlobalVars::static_language, c.language);
        EXPECT_EQ(g.swipe_control(), c.swipe);
        EXPECT_EQ(g.text_voiceover(), c.voiceover);
        EXPECT_EQ(g.text_hightlight(), c.highlight);
        EXPECT_EQ(g.bone_array(), c.bones);
    }
}

TEST(GlobalVars, ChangesAreStoredAtOnceAndReadBackNextRun) {
    TempFolder dir;
    StoreValue::List mounds{mound(1, 2, 7), mound(2, 0, 0)};
    {
        Platform p(config_for(dir));
        p.trace().set_capture(true);
        GlobalVars g(p);
        g.init();
        g.set_language(GlobalVars::LANG_EN);
        EXPECT_EQ(GlobalVars::static_language, "en");
        g.set_text_voiceover(false);
        g.set_text_hightlight(false);
        g.set_bone_array(3);
        g.saveMounds(mounds);
        // Read afresh from the store; the list loaded at init is left as it was.
        EXPECT_EQ(g.getMounds(), mounds);
        EXPECT_TRUE(g.mound_array().empty());
        bool traced = false;
        for (auto& l : p.trace().captured())
            traced |=
                l.find(R"("event":"store_write","key":"text_hightlight","value":false)") != std::string::npos;
        EXPECT_TRUE(traced);
    }
    Platform p(config_for(dir));
    GlobalVars g(p);
    g.init();
    EXPECT_EQ(g.language(), "en");
    EXPECT_FALSE(g.text_voiceover());
    EXPECT_FALSE(g.text_hightlight());
    EXPECT_TRUE(g.swipe_control());
    for (int i = 0; i < 11; ++i) EXPECT_EQ(g.get_bone_array(i), i == 3) << i;
    EXPECT_EQ(g.getMounds(), mounds);
    EXPECT_EQ(g.mound_array(), mounds);
}

TEST(GlobalVars, ResetBonesGivesElevenSlotsWhateverWasStored) {
    TempFolder dir;
    KeyValueStore::open(dir.path(), GlobalVars::STORE_NAME)->set("language", "cy");
    KeyValueStore::open(dir.path(), GlobalVars::STORE_NAME)
        ->set("bone_array", StoreValue::List{true, true, true});
    Platform p(config_for(dir));
    GlobalVars g(p);
    g.init();
    EXPECT_EQ(g.bone_array().size(), 3u);
    g.reset_bones();
    EXPECT_EQ(g.bone_array(), std::vector<bool>(11, false));
    EXPECT_EQ(*g.saved_data()->get("bone_array"), StoreValue(eleven_false()));
}

TEST(GlobalVars, BoneSlotsOutsideTheListDoNotCrashOrLoseFinds) {
    TempFolder dir;
    KeyValueStore::open(dir.path(), GlobalVars::STORE_NAME)->set("language", "cy");
    KeyValueStore::open(dir.path(), GlobalVars::STORE_NAME)
        ->set("bone_array", StoreValue::List{false, false});
    Platform p(config_for(dir));
    std::vector<std::string> log;
    LogSinkScope sink([&](std::string_view t) { log.emplace_back(t); });
    GlobalVars g(p);
    g.init();
    EXPECT_FALSE(g.get_bone_array(-1));
    EXPECT_FALSE(g.get_bone_array(5));
    EXPECT_FALSE(g.get_bone_array(5));
    EXPECT_EQ(log.size(), 2u);  // once per slot

    g.set_bone_array(-1);  // ignored
    g.set_bone_array(4);   // a find on a page past the stored list is kept
    EXPECT_EQ(g.bone_array(), (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(*g.saved_data()->get("bone_array"),
              StoreValue(StoreValue::List{false, false, false, false, true}));
}

TEST(GlobalVars, GarbageStoreStartsFromTheDefaults) {
    TempFolder dir;
    std::ofstream(fs::path(dir.path()) / (std::string(GlobalVars::STORE_NAME) + ".sqlite"))
        << "this is not a database, it is a shopping list: leeks, bara brith";
    Platform p(config_for(dir));
    GlobalVars g(p);
    g.init();
    EXPECT_EQ(g.language(), "cy");
    EXPECT_TRUE(g.swipe_control());
    EXPECT_EQ(g.bone_array(), std::vector<bool>(11, false));
    EXPECT_TRUE(g.saved_data()->persistent());
}

TEST(GlobalVars, TesterStoreIsEmptiedAtEveryStart) {
    TempFolder dir;
    {
        Platform p(config_for(dir));
        GlobalVars g(p, GlobalVars::Options::tester());
        g.init();
        EXPECT_FALSE(g.swipe_control());
        g.set_language("en");
        g.set_bone_array(0);
        g.saveMounds({mound(1, 1, 1)});
    }
    EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "tulka_ebook_tester.sqlite"));
    EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "tulka_ebook_settings_wendle.sqlite"));
    Platform p(config_for(dir));
    GlobalVars g(p, GlobalVars::Options::tester());
    g.init();
    EXPECT_EQ(g.language(), "cy");
    EXPECT_FALSE(g.swipe_control());
    EXPECT_FALSE(g.get_bone_array(0));
    EXPECT_TRUE(g.getMounds().empty());
}
