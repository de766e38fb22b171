/*
 * Checks which links may be opened, what is traced and logged about them, how an external opener
 * program is run, and which system name is reported. The refusal rules are tested through a static
 * function that returns a reason, or an empty string for an allowed link. The other link tests
 * call open_url(), either on a platform that starts nothing or on a hand-built System with
 * launching switched on, where stepping the platform is what lets finished openers be collected.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/Platform.hpp"
#include "platform/system/System.hpp"
#include "support/LogCapture.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using llyfr::test::LogCapture;
using llyfr::test::TempFolder;

namespace {

struct Traced {
    Platform platform;
    Traced() { platform.trace().set_capture(true); }
    // Gives the newest captured trace line, or an empty string when nothing has been traced yet.
    std::string last() {
        auto& lines = platform.trace().captured();
        return lines.empty() ? std::string() : lines.back();
    }
};

}  // namespace

TEST(System, OnlyAbsoluteHttpLinksWithAHostOpen) {
    struct Case {
        std::string url;
        const char* reason;  // a piece of the refusal; null: allowed
    };
    // The scheme is matched without regard to case, and user info is fine as long as a host
    // follows it. The last two rows sit on the length limit: the prefix is 20 bytes, so 2028
    // letters make exactly 2048 bytes and pass, while 2029 make 2049 and are refused.
    const Case cases[] = {
        {"https://apps.example.org/store/coed", nullptr},
        {"HTTP://example.org", nullptr},
        {"http://[::1]:8080/x", nullptr},
        {"https://user@example.org/", nullptr},
        {"market://details?id=org.example.coed", "only http and https"},
        {"file:///etc/passwd", "only http and https"},
        {"javascript:alert(1)", "only http and https"},
        {"-x", "only http and https"},
        {"", "only http and https"},
        {"https:example.org", "only http and https"},
        {"https://", "no host"},
        {"https:///path", "no host"},
        {"http://:80/", "no host"},
        {"https://user@/", "no host"},
        {"https://example.org/a b", "space or a control character"},
        {"https://example.org/a\nb", "space or a control character"},
        {"https://example.org/\x7f", "space or a control character"},
        {"https://example.org/" + std::string(System::MAX_URL_BYTES - 20, 'a'), nullptr},
        {"https://example.org/" + std::string(System::MAX_URL_BYTES - 19, 'a'), "longer than 2048"},
    };
    for (auto& c : cases) {
        // Cut to 60 bytes so that the rows at the length limit don't flood a failure message.
        SCOPED_TRACE(c.url.substr(0, 60));
        std::string why = System::refusal(c.url);
        if (c.reason)
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        else
            EXPECT_EQ(why, "");
    }
}

TEST(System, EveryLinkIsTracedAndARefusalIsLoggedWithItsReason) {
    Traced t;
    LogCapture log;
    EXPECT_TRUE(t.platform.system().open_url("https://example.org/app"));
    // The comparison starts at the event key, leaving out whatever the line holds before it.
    EXPECT_EQ(t.last().substr(t.last().find("\"event\"")),
              R"("event":"open_url","url":"https://example.org/app","allowed":true})");
    EXPECT_FALSE(t.platform.system().open_url("market://details?id=x"));
    // The expected piece ends inside the reason, so the rest of its wording is free to change.
    EXPECT_NE(t.last().find(R"("url":"market://details?id=x","allowed":false,"reason":"only http and https)"),
              std::string::npos)
        << t.last();
    EXPECT_EQ(log.count_containing({"System: [open_url]", "market://details?id=x"}), 1u);
    EXPECT_EQ(t.platform.system().running_openers(), 0u) << "headless: nothing is started";
}

TEST(System, TheOsNameIsUnamesUnlessTheConfigurationSaysOtherwise) {
    Platform plain;
    EXPECT_EQ(plain.system().os_name(), "Linux");
    PlatformConfig config;
    config.os_name = "iPhone OS";
    Platform phone(config);
    EXPECT_EQ(phone.system().os_name(), "iPhone OS");
}

// With a window the link goes to the opener as its one argument, with no shell between, and
// the finished opener is reaped.
TEST(System, TheOpenerGetsTheLinkAsItsOneArgumentAndIsReaped) {
    TempFolder dir;
    std::string out = dir / "args";
    // The script writes its argument count and then each argument, every one followed by a bar,
    // because printf repeats its format until the arguments run out.
    std::string opener = dir.write("opener", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + out + "'\n");
    chmod(opener.c_str(), 0755);
    Platform platform;
    System::Options options;
    options.launch = true;
    options.opener = opener;
    System system(platform.scheduler(), nullptr, options);
    // A shell would expand this link and create the file "pwned". ${IFS} stands in for a space,
    // since a literal one would have the link refused before any opener starts.
    const std::string url = "https://example.org/$(touch${IFS}" + (dir / "pwned") + ")?a=1&b=`id`";
    ASSERT_TRUE(system.open_url(url));
    EXPECT_EQ(system.running_openers(), 1u);
    // Waits up to 400 times 5 ms, about two seconds; the steps in between let the finished child
    // be noticed.
    for (int i = 0; i < 400 && system.running_openers() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        platform.step();
    }
    EXPECT_EQ(system.running_openers(), 0u);
    // Read only after the opener is reaped, so the script has finished writing.
    EXPECT_EQ(llyfr::test::read_file(out), "1|" + url + "|");
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));

    // A program that doesn't exist makes open_url() itself return false, although the link is
    // allowed.
    options.opener = dir / "no-such-opener";
    System missing(platform.scheduler(), nullptr, options);
    LogCapture log;
    EXPECT_FALSE(missing.open_url("https://example.org/"));
    EXPECT_EQ(log.count_containing({"could not be started"}), 1u);
}
