/*
 * Checks that the book's settings survive on disk from one start to the next. A typical test
 * builds a Platform on a temporary folder, constructs GlobalVars on it and calls init before
 * reading anything; a KeyValueStore opened separately on the same folder plants values beforehand
 * or inspects them afterwards. A restart is played by ending the scope of one Platform and
 * GlobalVars and building another pair on the same folder. static_language is shared by the whole
 * process, so its checks depend on init overwriting whatever an earlier test left there.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "book/settings/GlobalVars.hpp"
#include "platform/Platform.hpp"
#include "platform/store/KeyValueStore.hpp"
#include "support/LogCapture.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using llyfr::book::GlobalVars;
namespace fs = std::filesystem;

namespace {

using test::TempFolder;

// Sets only the data folder, so that a store opened under dir.path() in a test is the one
// GlobalVars works with.
PlatformConfig config_for(const TempFolder& dir) {
    PlatformConfig c;
    c.data_dir = dir.path();
    return c;
}

// The parentheses choose the count-and-value constructor; with braces this would be a list of two
// elements, 11 and false.
StoreValue::List eleven_false() { return StoreValue::List(11, StoreValue(false)); }

StoreValue mound(int id, int growth, int seed) {
    return StoreValue::Record{{"id", id}, {"growth", growth}, {"seedId", seed}};
}

// An empty optional means that the key is not written at all, which differs from StoreValue(), a
// stored null. mounds starts as an empty list, so a case that says nothing of it does not have
// mound_array named among its missing keys; the case with six initialisers empties it on purpose.
struct Stored {
    std::optional<StoreValue> language, swipe, voiceover, highlight, bones;
    std::optional<StoreValue> mounds = StoreValue::List{};
};

}  // namespace

TEST(GlobalVars, FirstStartWritesTheDefaults) {
    TempFolder dir;
    Platform p(config_for(dir));
    // Starts from the other language, so that the "cy" below can only come from init and not from
    // an earlier test.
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

    // Reads through a separate handle, to show that the defaults went into the store and are not
    // just held by g.
    auto s = KeyValueStore::open(dir.path(), GlobalVars::STORE_NAME);
    EXPECT_EQ(*s->get("language"), StoreValue("cy"));
    EXPECT_EQ(*s->get("swipe_control"), StoreValue(true));
    EXPECT_EQ(*s->get("text_voiceover"), StoreValue(true));
    EXPECT_EQ(*s->get("text_hightlight"), StoreValue(true));
    EXPECT_EQ(*s->get("bone_array"), StoreValue(eleven_false()));
    EXPECT_EQ(*s->get("mound_array"), StoreValue(StoreValue::List{}));
}

TEST(GlobalVars, LaterStartsReadWhatIsStored) {
    // Switches are on only when their stored value reads "true". A key that is missing gets its
    // default (one log line names them); one that is there is left as it is, except a language
    // the book is not written in.
    struct Case {
        const char* what;
        Stored stored;
        const char* language;
        bool swipe, voiceover, highlight;
        std::vector<bool> bones;
        const char* logged;  // a part of the one log line of init; null: none
    };
    // The two kinds of value are read differently. A switch compares text, so the number 1 and
    // "TRUE" are off while the text "true" is on. A bone slot goes by whether the value counts as
    // true, so the list 1, 0, "x" reads as true, false, true.
    const Case cases[] = {
        {"booleans",
         {"en", false, true, false, StoreValue::List{true, false}},
         "en",
         false,
         true,
         false,
         {true, false},
         nullptr},
        {"texts",
         {"cy", "true", "yes", "false", eleven_false()},
         "cy",
         true,
         false,
         false,
         std::vector<bool>(11, false),
         nullptr},
        {"numbers",
         {"en", 1, 0, StoreValue("TRUE"), StoreValue::List{1, 0, "x"}},
         "en",
         false,
         false,
         false,
         {true, false, true},
         nullptr},
        {"missing keys get their defaults",
         {"en", {}, {}, {}, {}, {}},
         "en",
         true,
         true,
         true,
         std::vector<bool>(11, false),
         "lacked swipe_control, text_voiceover, text_hightlight, bone_array, mound_array; given their "
         "defaults"},
        {"a null language reads as the default; the rest stays",
         {StoreValue(), false, false, false, {}},
         "cy",
         false,
         false,
         false,
         std::vector<bool>(11, false),
         "lacked language, bone_array; given their defaults"},
        {"a language the book does not have",
         {"fr", true, true, true, eleven_false()},
         "cy",
         true,
         true,
         true,
         std::vector<bool>(11, false),
         "the stored language \"fr\" is neither cy nor en; using cy"},
        {"a language that would name another file",
         {"xx/../../etc", true, true, true, eleven_false()},
         "cy",
         true,
         true,
         true,
         std::vector<bool>(11, false),
         "the stored language \"xx/../../etc\" is neither"},
        {"a language that is not text",
         {7, true, true, true, eleven_false()},
         "cy",
         true,
         true,
         true,
         std::vector<bool>(11, false),
         "the stored language 7 is neither"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        {
            // The inner scope lets go of this handle before the Platform is built on the same
            // folder.
            auto s = KeyValueStore::open(dir.path(), GlobalVars::STORE_NAME);
            // Skips empty optionals, which is how a case leaves a key missing.
            auto put = [&](const char* k, const std::optional<StoreValue>& v) {
                if (v) s->set(k, *v);
            };
            put("language", c.stored.language);
            put("swipe_control", c.stored.swipe);
            put("text_voiceover", c.stored.voiceover);
            put("text_hightlight", c.stored.highlight);
            put("bone_array", c.stored.bones);
            put("mound_array", c.stored.mounds);
        }
        Platform p(config_for(dir));
        // Must stand before init, since the line under test is written during that call.
        test::LogCapture log;
        GlobalVars g(p);
        g.init();
        EXPECT_EQ(g.language(), c.language);
        EXPECT_EQ(GlobalVars::static_language, c.language);
        EXPECT_EQ(g.swipe_control(), c.swipe);
        EXPECT_EQ(g.text_voiceover(), c.voiceover);
        EXPECT_EQ(g.text_hightlight(), c.highlight);
        EXPECT_EQ(g.bone_array(), c.bones);
        // Keeps only the lines of init, so that other messages logged meanwhile do not upset the
        // count.
        std::vector<std::string> lines;
        for (auto& l : log.lines())
            if (l.find("GlobalVars: [init]") != std::string::npos) lines.push_back(l);
        if (c.logged) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        } else {
            // lines[0] is evaluated only when the expectation fails, that is when there is a line
            // to show.
            EXPECT_TRUE(lines.empty()) << lines[0];
        }

        // The next start finds every key, the language one the book has, and what was there.
        auto s = KeyValueStore::open(dir.path(), GlobalVars::STORE_NAME);
        // Six keys in every case: with only "en" stored, for example, the five others are added.
        // auto_read is not among them, as it gets no default.
        EXPECT_EQ(s->keys().size(), 6u);
        // A replaced language is written back too: after "fr" the store holds "cy".
        EXPECT_EQ(*s->get("language"), StoreValue(c.language));
        // Values are kept in the form they had, not rewritten as booleans: the voiceover text
        // "yes" reads as off but is still "yes" in the store.
        if (c.stored.voiceover) {
            EXPECT_EQ(*s->get("text_voiceover"), *c.stored.voiceover);
        }
        if (c.stored.bones) {
            EXPECT_EQ(*s->get("bone_array"), *c.stored.bones);
        }
    }
}

// A first start killed as soon as its first write is on disk: all the defaults are there, or
// none, never a part of them.
TEST(GlobalVarsDeathTest, FirstStartIsWrittenWhole) {
    // Forked, so that the child writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    TempFolder dir;
    // The statement runs in a child process. Exit code 0 means that a store_write line was seen
    // and the child ended there; code 1 would mean that init returned without one.
    EXPECT_EXIT(
        {
            Platform p(config_for(dir));
            p.trace().subscribe([](const std::string& line) {
                // _exit skips static destructors, exit handlers and stream flushing, so nothing
                // can complete the store on the way out.
                if (line.find("store_write") != std::string::npos) _exit(0);
            });
            GlobalVars g(p);
            g.init();
            _exit(1);
        },
        testing::ExitedWithCode(0), "");
    // EXPECT_EXIT has waited for the child to end, so the parent now sees just what the child left
    // on disk.
    auto s = KeyValueStore::open(dir.path(), GlobalVars::STORE_NAME);
    // The keys are expected in alphabetical order. Since one write is known to have happened, an
    // empty store would fail here as well.
    EXPECT_EQ(s->keys(), (std::vector<std::string>{"bone_array", "language", "mound_array", "swipe_control",
                                                   "text_hightlight", "text_voiceover"}));
}

TEST(GlobalVars, ChangesAreStoredAtOnceAndReadBackNextRun) {
    TempFolder dir;
    StoreValue::List mounds{mound(1, 2, 7), mound(2, 0, 0)};
    {
        // The scope ends without a call to save, so whatever the second run finds was stored by
        // the setters themselves.
        Platform p(config_for(dir));
        // Capture has to be on before the setters run, or their store_write lines would be missing
        // from captured().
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
        // Searches the raw trace text, so event, key and value must stand next to each other in
        // this order.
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
    // set_bone_array(3) marks that one slot and leaves the ten others false.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(g.get_bone_array(i), i == 3) << i;
    EXPECT_EQ(g.getMounds(), mounds);
    // After a new init the loaded list and the fresh read agree, unlike in the first run, where
    // the list was loaded before saveMounds.
    EXPECT_EQ(g.mound_array(), mounds);
}

// "Read to me" came after the other switches: stores without it are not given one, and only
// the boolean true turns it on.
TEST(GlobalVars, ReadToMeIsOnOnlyForAStoredTrue) {
    // The text "true" is off here, although it turns the older switches on; the stored type
    // matters for this one.
    struct Case {
        const char* what;
        std::optional<StoreValue> stored;
        bool on;
    } cases[] = {
        {"missing", std::nullopt, false},    {"true", StoreValue(true), true},
        {"false", StoreValue(false), false}, {"the text", StoreValue("true"), false},
        {"a number", StoreValue(1), false},  {"null", StoreValue(), false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        {
            auto s = KeyValueStore::open(dir.path(), GlobalVars::STORE_NAME);
            s->set("language", "en");
            if (c.stored) s->set("auto_read", *c.stored);
        }
        {
            Platform p(config_for(dir));
            GlobalVars g(p);
            g.init();
            EXPECT_EQ(g.auto_read(), c.on);
        }
        auto s = KeyValueStore::open(dir.path(), GlobalVars::STORE_NAME);
        // Compares presence only: init may neither add the key when it is missing nor remove it
        // when its value is unusable, such as null.
        EXPECT_EQ(s->get("auto_read").has_value(), c.stored.has_value()) << "a missing key stays missing";
    }
    // A fresh folder for the other half: the switch is off after a first start, and a change made
    // by the setter reaches the next run.
    TempFolder dir;
    {
        Platform p(config_for(dir));
        GlobalVars g(p);
        g.init();
        EXPECT_FALSE(g.auto_read());
        g.set_auto_read(true);
    }
    Platform p(config_for(dir));
    GlobalVars g(p);
    g.init();
    EXPECT_TRUE(g.auto_read());
}

TEST(GlobalVars, ResetBonesGivesElevenSlotsWhateverWasStored) {
    TempFolder dir;
    // The handle is a temporary that is gone at the end of the statement, before the Platform is
    // built.
    KeyValueStore::open(dir.path(), GlobalVars::STORE_NAME)->set("language", "cy");
    KeyValueStore::open(dir.path(), GlobalVars::STORE_NAME)
        ->set("bone_array", StoreValue::List{true, true, true});
    Platform p(config_for(dir));
    GlobalVars g(p);
    g.init();
    // init takes a short stored list as it is and does not pad it to eleven; reset_bones is what
    // restores the full length.
    EXPECT_EQ(g.bone_array().size(), 3u);
    g.reset_bones();
    EXPECT_EQ(g.bone_array(), std::vector<bool>(11, false));
    // The reset is checked in the store as well as in memory, so the next start would see it too.
    EXPECT_EQ(*g.saved_data()->get("bone_array"), StoreValue(eleven_false()));
}

TEST(GlobalVars, BoneSlotsOutsideTheListDoNotCrashOrLoseFinds) {
    TempFolder dir;
    KeyValueStore::open(dir.path(), GlobalVars::STORE_NAME)->set("language", "cy");
    KeyValueStore::open(dir.path(), GlobalVars::STORE_NAME)
        ->set("bone_array", StoreValue::List{false, false});
    Platform p(config_for(dir));
    GlobalVars g(p);
    g.init();
    std::vector<std::string> log;
    LogSinkScope sink([&](std::string_view t) { log.emplace_back(t); });
    EXPECT_FALSE(g.get_bone_array(-1));
    EXPECT_FALSE(g.get_bone_array(5));
    EXPECT_FALSE(g.get_bone_array(5));
    // Three reads but two lines: slots -1 and 5 are each reported once, and the repeated read of 5
    // stays quiet.
    EXPECT_EQ(log.size(), 2u);  // once per slot

    g.set_bone_array(-1);  // ignored
    g.set_bone_array(4);   // a find on a page past the stored list is kept
    // Setting slot 4 of a two-slot list grows it to five, with slots 2 and 3 filled with false.
    // The call with -1 has changed nothing.
    EXPECT_EQ(g.bone_array(), (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(*g.saved_data()->get("bone_array"),
              StoreValue(StoreValue::List{false, false, false, false, true}));
}

TEST(GlobalVars, GarbageStoreStartsFromTheDefaults) {
    TempFolder dir;
    // The stream is a temporary, so the text is flushed and the file closed before the store is
    // opened. The name must be the store's own plus .sqlite, or GlobalVars would not meet this
    // file.
    std::ofstream(fs::path(dir.path()) / (std::string(GlobalVars::STORE_NAME) + ".sqlite"))
        << "this is not a database, it is a shopping list: leeks, bara brith";
    Platform p(config_for(dir));
    GlobalVars g(p);
    g.init();
    EXPECT_EQ(g.language(), "cy");
    EXPECT_TRUE(g.swipe_control());
    EXPECT_EQ(g.bone_array(), std::vector<bool>(11, false));
    // The replacement still reports itself as persistent, so starting over does not cost the
    // reader later changes.
    EXPECT_TRUE(g.saved_data()->persistent());
}

TEST(GlobalVars, TesterStoreIsEmptiedAtEveryStart) {
    TempFolder dir;
    {
        Platform p(config_for(dir));
        GlobalVars g(p, GlobalVars::Options::tester());
        g.init();
        // The tester options have their own default: swipe_control starts off here, where an
        // ordinary first start has it on.
        EXPECT_FALSE(g.swipe_control());
        g.set_language("en");
        g.set_bone_array(0);
        g.saveMounds({mound(1, 1, 1)});
    }
    // The options also choose another file, so a tester run leaves the ordinary settings file
    // uncreated.
    EXPECT_TRUE(fs::exists(fs::path(dir.path()) / "tulka_ebook_tester.sqlite"));
    EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "tulka_ebook_settings_wendle.sqlite"));
    // Same folder and same options as before: the language, the bone and the mound set in the
    // first run must all be gone after init.
    Platform p(config_for(dir));
    GlobalVars g(p, GlobalVars::Options::tester());
    g.init();
    EXPECT_EQ(g.language(), "cy");
    EXPECT_FALSE(g.swipe_control());
    EXPECT_FALSE(g.get_bone_array(0));
    EXPECT_TRUE(g.getMounds().empty());
}
