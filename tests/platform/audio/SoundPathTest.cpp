/*
 * Checks that sound_file_path turns a path from book data into a file path under the root, or
 * refuses it with a reason. A real temporary tree is built because one case needs a link on disk:
 * dot segments can be judged from the text, but a link that leaves the folder cannot. The test
 * removes the tree at its end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/SoundPath.hpp"

using namespace llyfr;
namespace fs = std::filesystem;

TEST(SoundPath, KeepsDataPathsInsideTheBookFolder) {
    std::string tmpl = (fs::temp_directory_path() / "llyfr-book-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so it needs a writable buffer, not a
    // constant.
    fs::path root = mkdtemp(tmpl.data());
    fs::create_directories(root / "audio" / "cy");
    fs::create_directories(root.string() + "-outside");
    std::ofstream(root / "audio" / "cy" / "title.mp3") << "x";
    fs::create_symlink(root.string() + "-outside", root / "audio" / "away");

    struct Case {
        std::string path;
        const char* result;  // relative to the root; null: refused
    };
    // The length 13 keeps the zero byte in the string: seven characters, the zero and five more.
    // Without it the path would end at audio/a.
    const Case cases[] = {
        {"audio/cy/title.mp3", "audio/cy/title.mp3"},
        {"./audio//cy/./title.mp3", "audio/cy/title.mp3"},
        {"audio/en/../cy/title.mp3", "audio/cy/title.mp3"},
        {"audio/cy/missing.mp3", "audio/cy/missing.mp3"},  // not there is the loader's business
        {"../outside.mp3", nullptr},
        {"audio/../../outside.mp3", nullptr},
        {"/etc/passwd", nullptr},
        {"audio\\cy\\title.mp3", nullptr},
        {std::string("audio/a\0b.mp3", 13), nullptr},
        {"", nullptr},
        {"audio/..", nullptr},
        {"audio/away/x.mp3", nullptr},  // a link that leads out
    };
    for (auto& c : cases) {
        std::string why;
        auto got = sound_file_path(root.string(), c.path, &why);
        if (c.result) {
            ASSERT_TRUE(got.has_value()) << c.path << ": " << why;
            EXPECT_EQ(fs::path(*got), root / c.result) << c.path;
        } else {
            EXPECT_FALSE(got.has_value()) << c.path << " gave " << got.value_or("");
            EXPECT_NE(why.find("refused"), std::string::npos);
        }
    }
    fs::remove_all(root);
    fs::remove_all(root.string() + "-outside");
}
