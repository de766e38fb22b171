/*
 * Feeds argument lists to RunOptions::parse() and checks the outcome it returns: Run with the
 * options filled in, Help, or Error with a message. The program name is not part of the list, so
 * the first string is already an option.
 */
#include <gtest/gtest.h>

#include "platform/app/RunOptions.hpp"

using namespace llyfr;

TEST(RunOptions, ReadsEveryOptionInBothForms) {
    // Values come both as a separate argument and after an equals sign; switches such as
    // --headless stand alone.
    auto p = RunOptions::parse({"--book",
                                "b",
                                "--headless",
                                "--script=s.txt",
                                "--shots",
                                "out",
                                "--trace",
                                "t.jsonl",
                                "--start",
                                "swf/story/story_2",
                                "--fps",
                                "60",
                                "--seed=42",
                                "--data-dir",
                                "d",
                                "--verbose",
                                "--applist-server",
                                "http://a",
                                "--store-probe",
                                "http://p",
                                "--pictures-dir",
                                "pics",
                                "--gpu"});
    // Stops here on a refusal, with the parser's own message, since the options below would mean
    // nothing.
    ASSERT_EQ(p.outcome, RunOptions::Parsed::Run) << p.error;
    const RunOptions& o = p.options;
    EXPECT_EQ(o.book_dir, "b");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script_file, "s.txt");
    EXPECT_EQ(o.shots_dir, "out");
    EXPECT_EQ(o.trace_file, "t.jsonl");
    EXPECT_EQ(o.start_path, "swf/story/story_2");
    EXPECT_EQ(o.fps, 60);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.data_dir, "d");
    EXPECT_TRUE(o.verbose);
    EXPECT_EQ(o.applist_server, "http://a");
    EXPECT_EQ(o.store_probe, "http://p");
    EXPECT_EQ(o.pictures_dir, "pics");
    EXPECT_TRUE(o.gpu);

    // An empty list is a valid run on defaults.
    auto defaults = RunOptions::parse({});
    EXPECT_EQ(defaults.outcome, RunOptions::Parsed::Run);
    EXPECT_EQ(defaults.options.fps, 30);
    EXPECT_FALSE(defaults.options.headless);
    EXPECT_FALSE(defaults.options.gpu);
    // Asking for help wins over the option given with it.
    EXPECT_EQ(RunOptions::parse({"--book", "x", "--help"}).outcome, RunOptions::Parsed::Help);
}

TEST(RunOptions, RefusesWhatItDoesNotKnow) {
    struct Case {
        std::vector<std::string> args;
        // A piece of the expected message; where the case only names the option, the wording
        // around it is left free.
        const char* says;
    };
    // Numbers are refused both for their range and for stray text: 12x is not read as 12. A switch
    // given a value is an error too, not ignored.
    const Case cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"book"}, "unknown option book"},
        {{"--book"}, "--book needs a value"},
        {{"--trace="}, "--trace needs a value"},
        {{"--headless=yes"}, "takes no value"},
        {{"--gpu=1"}, "takes no value"},
        {{"--fps", "0"}, "--fps"},
        {{"--fps", "1000"}, "--fps"},
        {{"--fps", "fast"}, "--fps"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "12x"}, "--seed"},
    };
    for (const auto& c : cases) {
        auto p = RunOptions::parse(c.args);
        EXPECT_EQ(p.outcome, RunOptions::Parsed::Error) << c.args[0];
        EXPECT_NE(p.error.find(c.says), std::string::npos) << p.error;
    }
    EXPECT_NE(RunOptions::usage("llyfr").find("--pictures-dir DIR"), std::string::npos);
}
