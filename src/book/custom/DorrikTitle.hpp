#pragma once
// The title page: it speaks the book's title, offers the two ways in (listen: the book reads
// itself aloud; read: the child reads alone, without narration or word marks) and answers a
// tap on the bones sticker with a spoken hint. Its buttons show frame 1 in Welsh, frame 2 in
// English. Built on the basic page; its description switches dragging and arrows off.
//
// In the page tester the title is not spoken and the sticker gives no hint; the book title
// (`scene.book_title`) is put on its language's frame in code, and listen and read set the
// settings and ask for the first story page at once (which the tester's page ignores).

#include <memory>
#include <string>

#include "book/page/BasicPage.hpp"

namespace llyfr::book {

class SoundControl;

class DorrikTitle : public BasicPage {
public:
    static constexpr const char* TYPE = "DorrikTitle";
    static constexpr const char* FIRST_PAGE = "swf/story/story_1";
    static constexpr const char* HINT = "find_obj";
    // Drawn in both languages: frame 1 Welsh, frame 2 English.
    static constexpr const char* LANGUAGE_OBJECTS[] = {"scene.btn_listen", "scene.btn_read",
                                                       "scene.bone_sticker"};
    // The tester sets this one's frame too (in the book its description does).
    static constexpr const char* BOOK_TITLE[] = {"scene.book_title"};
    // Puts those objects of a title page's bundle root on the frames of `language`; the page
    // does so at its start, a neighbour's preview of it before the picture is taken.
    static void show_language(Clip& root, const std::string& language);

    explicit DorrikTitle(Platform& platform, PageMode mode = PageMode::App);
    ~DorrikTitle() override;
    const char* kind() const override { return "DorrikTitle"; }

    void init(const PageContext& context) override;
    void cleanUp() override;

    // The title sound's file: "audio/" + this + "/title.mp3".
    std::string lang_path = "cy";
    std::unique_ptr<SoundControl> sound_control;

    // Has the title sound played to its end?
    bool title_ended() const { return _title_ended; }

private:
    void listen();
    void read();

    ConnectionSet _button_taps;
    ScopedConnection _sticker_tap;
    ScopedConnection _title_end;
    bool _title_ended = false;
    bool _waiting = false;
    bool _read_to_me = false;
};

}  // namespace llyfr::book
