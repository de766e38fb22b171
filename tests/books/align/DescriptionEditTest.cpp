// New word times written into a page description as its author wrote it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "DescriptionEdit.hpp"
#include "support/TempFolder.hpp"

using namespace llyfr;
using namespace llyfr::align;

namespace {

// A description with what an author's file may hold around the entries: comments and CDATA
// that look like entries, single quotes, attributes over several lines.
const std::string DESCRIPTION = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- <voice_overs><voice_over highlight_stamps="comment"/></voice_overs> -->
<settings>
  <page type="BasicPage"/>
  <texts>
    <text><![CDATA[Dyma <voice_over highlight_stamps="cdata"/> Dorrik.]]></text>
    <text pos_y="600"><![CDATA[Ci bach.]]></text>
    <text><![CDATA[Brown.]]></text>
  </texts>
  <voice_overs>
    <!-- the first block, read by Nia -->
    <voice_over object_path="audio/cy/p_1.mp3"   highlight_stamps="Dyma:1,Dorrik.:300,undefined:900,"/>
    <voice_over
        object_path='audio/cy/p_2.wav'
        highlight_stamps='Ci:5,bach.:200,undefined:700'>
    </voice_over>
    <voice_over object_path="audio/cy/p_3.flac"/>
  </voice_overs>
  <voice_overs><voice_over object_path="ignored.mp3" highlight_stamps="x:1"/></voice_overs>
</settings>
)";

std::string with(const std::string& from, const std::string& to) {
    std::string s = DESCRIPTION;
    size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
}

}  // namespace

TEST(DescriptionEdit, OnlyTheEntrysTimesChange) {
    struct Case {
        size_t index;
        std::string stamps;
        std::string expected;
    } cases[] = {
        {0, "Dyma:12,Dorrik.:340,undefined:950",
         with("highlight_stamps=\"Dyma:1,Dorrik.:300,undefined:900,\"",
              "highlight_stamps=\"Dyma:12,Dorrik.:340,undefined:950\"")},
        // The entry's own quotes are kept; a quote in a word is written so it reads back.
        {1, "Ci's:9,bach.:210,undefined:720",
         with("highlight_stamps='Ci:5,bach.:200,undefined:700'",
              "highlight_stamps='Ci&apos;s:9,bach.:210,undefined:720'")},
        // Without times of its own, the entry gets them after its last attribute.
        {2, "Brown.:40,undefined:600",
         with("object_path=\"audio/cy/p_3.flac\"/>",
              "object_path=\"audio/cy/p_3.flac\" highlight_stamps=\"Brown.:40,undefined:600\"/>")},
        {0, "A&B:1,<x>:2,undefined:3",
         with("highlight_stamps=\"Dyma:1,Dorrik.:300,undefined:900,\"",
              "highlight_stamps=\"A&amp;B:1,&lt;x>:2,undefined:3\"")},
    };
    for (const Case& c : cases) {
        Result<std::string> out = replace_highlight_stamps(DESCRIPTION, c.index, c.stamps);
        ASSERT_TRUE(out.ok()) << out.error();
        EXPECT_EQ(*out, c.expected) << "entry " << c.index;
    }
}

TEST(DescriptionEdit, AnEntryThatIsNotThereIsAnError) {
    Result<std::string> out = replace_highlight_stamps(DESCRIPTION, 3, "a:1,undefined:2");
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(out.error(), "it has 3 voice_over entries, none numbered 3 (they count from 0)");
    EXPECT_FALSE(replace_highlight_stamps("<settings><texts/></settings>", 0, "a:1").ok());
    EXPECT_FALSE(replace_highlight_stamps("<settings><voice_overs><voice_over a=\"1\"", 0, "a:1").ok());
}

TEST(DescriptionEdit, TheFileIsReplacedWholeWithItsPermissions) {
    test::TempFolder tmp;
    std::string path = tmp.write("page_cy.xml", DESCRIPTION);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(write_file_atomically(path, "new").ok());
    EXPECT_EQ(test::read_file(path), "new");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_FALSE(write_file_atomically(tmp / "no/such/folder/page.xml", "x").ok());
}
