#pragma once
// The end page: a way to the bones page and a way back to the first story page. Its buttons
// and closing title show frame 1 in Welsh, frame 2 in English. Built on the basic page.

#include "book/page/BasicPage.hpp"

namespace llyfr::book {

class DorrikEnd : public BasicPage {
public:
    static constexpr const char* TYPE = "DorrikEnd";
    static constexpr const char* BONES_PAGE = "swf/story/bones";
    static constexpr const char* FIRST_PAGE = "swf/story/story_1";
    // Drawn in both languages: frame 1 Welsh, frame 2 English.
    static constexpr const char* LANGUAGE_OBJECTS[] = {"scene.end_title", "scene.btn_dorrik_bones",
                                                       "scene.btn_start"};
    // Puts those objects of an end page's bundle root on the frames of `language`; the page
    // does so at its start, a neighbour's preview of it before the picture is taken.
    static void show_language(Clip& root, const std::string& language);

    explicit DorrikEnd(Platform& platform, PageMode mode = PageMode::App) : BasicPage(platform, mode) {}
    const char* kind() const override { return "DorrikEnd"; }

    void init(const PageContext& context) override;
    void cleanUp() override;

protected:
    // Reading to me ends here: past the end lies the bones game, not the story.
    bool read_to_me_turns() const override { return false; }

private:
    ConnectionSet _taps;
};

}  // namespace llyfr::book
