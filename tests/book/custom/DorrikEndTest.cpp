/*
 * Runs the DorrikEnd page with three named clips in its scene and checks where its two buttons
 * lead, which frame each language shows and that cleanUp() silences a button. start() brings the
 * page up, tap() presses a clip, and the page's requests gather in `requests`.
 */
#include "CustomPageFixture.hpp"
#include "book/custom/DorrikEnd.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

struct EndFixture : test::CustomPageFixture {
    std::shared_ptr<Clip> end_title = part("end_title", 300, 100);
    std::shared_ptr<Clip> bones = part("btn_dorrik_bones", 200, 500);
    std::shared_ptr<Clip> again = part("btn_start", 600, 500);
};

}  // namespace

TEST(DorrikEnd, LeadsToTheBonesPageOrBackToTheStart) {
    struct Case {
        const char* button;
        const char* path;
        const char* transition;
    } cases[] = {
        {"btn_dorrik_bones", "swf/story/bones", "slide_right"},
        {"btn_start", "swf/story/story_1", "instant"},
    };
    for (auto& c : cases) {
        // A new fixture for each button keeps `requests` at exactly one entry; a shared one would
        // carry the first request into the second case.
        EndFixture f;
        f.start(DorrikEnd::TYPE, "swf/story/end", "");
        f.tap(*f.scene->find_as<Clip>(c.button));
        ASSERT_EQ(f.requests.size(), 1u) << c.button;
        EXPECT_EQ(f.requests[0].page_path, c.path);
        EXPECT_EQ(f.requests[0].page_tran, c.transition);
        EXPECT_TRUE(f.requests[0].hide_toolbar);
        EXPECT_EQ(f.requests[0].trans_speed, 1);
    }
}

TEST(DorrikEnd, ShowsItsLanguagesFrames) {
    for (auto [lang, frame] : {std::pair{"cy", 1}, {"en", 2}}) {
        EndFixture f;
        f.start(DorrikEnd::TYPE, "swf/story/end", "", lang);
        for (auto* c : {f.end_title.get(), f.bones.get(), f.again.get()})
            EXPECT_EQ(c->current_frame(), frame) << lang << " " << c->name();
    }
}

TEST(DorrikEnd, CleanUpStopsTheButtons) {
    EndFixture f;
    f.start(DorrikEnd::TYPE, "swf/story/end", "");
    // The tap comes after cleanUp() on a button that had been live, so an empty list shows that
    // its listener is gone.
    f.page->cleanUp();
    f.tap(*f.bones);
    EXPECT_TRUE(f.requests.empty());
}
