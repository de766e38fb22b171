/*
 * Sets up a complete page tester for one test and offers the actions and readings the tests are
 * made of. The constructor writes the book, turns on trace capture, prepares the chooser answers
 * and starts the tester; choose_and_start then taps through to a running page. Tests act through
 * tap, key, write and answer, and read back through the trace, the log and the tester's state. The
 * text builders return whole files, so an edit in a test means writing a file again with other
 * arguments.
 */
#pragma once
// The page tester run in the test's process on the virtual clock: a small book in a temporary
// folder (a library with the text layer, the arrows and the sticker; a page "p" in swf/story
// with a bundle folder, a Welsh and an English description of three blocks and a hidden bone),
// the tester's own window artwork from the source tree, and the choosers answered beforehand.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "book/navigation/PageTypeRegistry.hpp"
#include "book/settings/GlobalVars.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "book/tester/Main.hpp"
#include "platform/Platform.hpp"
#include "platform/files/FolderSource.hpp"
#include "platform/system/FileChooser.hpp"
#include "support/SilentWav.hpp"
#include "support/TempFolder.hpp"
#include "support/Touch.hpp"
#include "support/Traced.hpp"

namespace llyfr::test {

// The library's parts the basic page makes by name.
inline const char* TESTER_LIBRARY = R"({"format":1,"root":"Library",
  "exports":["PageSwipeControl","TurnPageBtn","DorrikBoneSticker"],
  "symbols":{
    "Library":{"layers":[]},
    "Block":{"frames":2,"stops":[1,2],"layers":[
      {"keys":[{"frame":1,"symbol":"Marks","name":"highlight_sprite"}]},
      {"keys":[{"frame":1,"leaf":{"text":"","size":30,"width":800,"height":80,"html":true},"name":"bubble_txt","x":60}]}]},
    "Marks":{"layers":[]},
    "PageSwipeControl":{"layers":[
      {"keys":[{"frame":1,"symbol":"Block","name":"swipe_3","y":660}]},
      {"keys":[{"frame":1,"symbol":"Block","name":"swipe_2","y":660}]},
      {"keys":[{"frame":1,"symbol":"Block","name":"swipe_1","y":660}]}]},
    "TurnPageBtn":{"layers":[{"keys":[{"frame":1,"leaf":{"shape":[{"rect":[30,0,80,55],"fill":"#f39a3d"}]}}]}]},
    "DorrikBoneSticker":{"frames":10,"stops":[1,10],"layers":[
      {"keys":[{"frame":1,"empty":true},{"frame":2,"leaf":{"shape":[{"circle":[0,0,40],"fill":"#ffe070"}]}}]}]}}})";

// A page whose scene holds a backdrop of `colour`, a clip `dog` (10 frames, stopped) with the
// bone in it, and `extra` layers.
inline std::string tester_page_bundle(const std::string& colour = "#88ccee") {
    // The colour is used twice, for the backdrop and for the exported Badge, so drawing a Badge
    // tells which version of the bundle is registered. Both quotes around it come from the raw
    // strings, so pass it with its "#" and without quotes.
    return R"({"format":1,"root":"Page","exports":["Badge"],
  "symbols":{
    "Page":{"layers":[{"keys":[{"frame":1,"symbol":"Scene","name":"scene"}]}]},
    "Scene":{"layers":[
      {"keys":[{"frame":1,"leaf":{"shape":[{"rect":[0,0,1024,768],"fill":")" +
           colour + R"("}]}}]},
      {"keys":[{"frame":1,"symbol":"Dog","name":"dog","x":300,"y":300}]}]},
    "Dog":{"frames":10,"stops":[1,10],"layers":[
      {"keys":[{"frame":1,"leaf":{"shape":[{"rect":[0,0,200,120],"fill":"#a0522d"}]}}]},
      {"keys":[{"frame":1,"symbol":"Bone","name":"bone","x":40,"y":40}]}]},
    "Bone":{"layers":[{"keys":[{"frame":1,"leaf":{"shape":[{"rect":[0,0,60,20],"fill":"#ffffff"}]}}]}]},
    "Badge":{"layers":[{"keys":[{"frame":1,"leaf":{"shape":[{"rect":[0,0,10,10],"fill":")" +
           colour + R"("}]}}]}]}}})";
}

inline std::string tester_description(const std::string& type = "BasicPage",
                                      const std::string& page_attrs = "",
                                      const std::string& first_text = "Un") {
    return "<settings>\n<page type=\"" + type + "\" " + page_attrs +
           "/>\n<anims><anim object_path=\"scene.dog\" stop=\"1\" onClick=\"play\" "
           "dorrik_bone=\"scene.dog.bone\"/>"
           "</anims>\n<texts><text>" +
           first_text +
           "</text><text>Dau</text><text>Tri</text></texts>\n<voice_overs>"
           "<voice_over object_path=\"audio/n0.wav\" "
           "highlight_stamps=\"Un:100,undefined:500\"/></voice_overs>\n"
           "</settings>\n";
}

struct TesterFixture {
    // Stage points that must follow the layout of the window artwork in tester.llb; if a button
    // moves there, its point has to move here.
    static constexpr Point SWF_BROWSE{260, 250}, XML_BROWSE{260, 380}, START{512, 540}, RELOAD{512, 20};
    // The dog stands at (300, 300) and measures 200 by 120, so (400, 360) is its middle.
    static constexpr Point DOG{400, 360}, FORWARD{1010, 380};

    // The order of the members matters. The folders come first because the platform is built from
    // them, and main comes after the platform and registry it uses, so it is destroyed before
    // them.
    TempFolder book, data;
    std::string folder = book / "swf/story";
    // Mutable so that const readers such as traced() can reach the trace.
    mutable Platform platform;
    book::PageTypeRegistry registry;
    std::unique_ptr<book::tester::Main> main;
    std::vector<std::string> failures;

    // Runs while the platform member is being initialised, so the files are on disk before the
    // platform exists. It is static because the rest of the fixture is not built yet.
    static PlatformConfig config(const TempFolder& book, const TempFolder& data) {
        book.write("library.llb/bundle.json", TESTER_LIBRARY);
        book.write("swf/story/p.llb/bundle.json", tester_page_bundle());
        book.write("swf/story/p_cy.xml", tester_description());
        book.write("swf/story/p_en.xml", tester_description("BasicPage", "", "One"));
        book.write("audio/n0.wav", silent_wav(600));
        PlatformConfig c;
        c.book_dir = book.path();
        c.data_dir = data.path();
        return c;
    }

    explicit TesterFixture(bool watch = true) : platform(config(book, data)) {
        // Capture has to be on before main starts, or the records of the start would be lost to
        // traced() and logged().
        platform.trace().set_capture(true);
        book::add_book_page_types(registry, book::PageMode::Tester);
        answer("p.llb", "p_cy.xml");
        book::tester::MainOptions o;
        o.folder = "swf/story";
        // The same folder twice: folder is its path inside the book, this one its path on disk.
        o.folder_on_disk = folder;
        o.watch = watch;
        o.window = std::make_shared<FolderSource>(std::string(LLYFR_SOURCE_DIR) +
                                                  "/apps/llyfr-tester/art/tester.llb");
        o.fail_startup = [this](const std::string& m) { failures.push_back(m); };
        main = std::make_unique<book::tester::Main>(platform, registry, std::move(o));
        main->start();
        step(3);
    }
    ~TesterFixture() {
        // Shut down while the platform and the folders still exist. The language is static and
        // outlives the fixture, so it is put back to Welsh for the next test.
        main->shutdown();
        book::GlobalVars::static_language = book::GlobalVars::LANG_CY;
    }

    // The choosers' answers, as `--bundle` and `--description` give them (names: in the folder).
    void answer(const std::string& bundle, const std::string& description) {
        // Empty names and paths beginning with '/' pass unchanged; "p.llb" becomes the folder's
        // path followed by "/p.llb".
        auto full = [this](const std::string& n) { return n.empty() || n[0] == '/' ? n : folder + "/" + n; };
        platform.file_chooser().give_answer(book::tester::Main::BUNDLE_FILTER, full(bundle));
        platform.file_chooser().give_answer(book::tester::Main::XML_FILTER, full(description));
    }
    void step(int n = 1) { ticks(platform, n); }
    void tap(Point p) { test::tap(platform, p); }
    // Takes two steps, one with the key down and one after its release. A test that needs to act
    // between them must send key_down itself.
    void key(const std::string& name) {
        platform.input().key_down(name);
        step();
        platform.input().key_up(name);
        step();
    }
    // Browse twice and start, then let the page arrive.
    void choose_and_start() {
        tap(SWF_BROWSE);
        tap(XML_BROWSE);
        tap(START);
        step(5);
    }
    // Rewrites a file of the folder.
    void write(const std::string& name, const std::string& text) { book.write("swf/story/" + name, text); }

    std::vector<nlohmann::json> traced(const std::string& kind) const {
        return test::traced(platform.trace(), kind);
    }
    // Searches the decoded message, so quotes are written plainly here, unlike in a search of the
    // raw trace lines.
    size_t logged(const std::string& text) const {
        size_t n = 0;
        for (auto& j : traced("log"))
            if (j["text"].get<std::string>().find(text) != std::string::npos) n++;
        return n;
    }
    // "cause:ok" of every run after the first.
    std::string reloads() const {
        // Runs are listed in order and separated by spaces, for example "key:ok key:failed";
        // "none" means that no reload was recorded.
        std::string out;
        for (auto& j : traced("tester_reload")) {
            if (!out.empty()) out += ' ';
            out += j["cause"].get<std::string>();
            out += j["ok"].get<bool>() ? ":ok" : ":failed";
        }
        return out.empty() ? "none" : out;
    }
    // Null until a page has been shown. The reference is to the tester's own state, so after a
    // reload it gives the new page; copy the pointer to keep the old one.
    const std::shared_ptr<book::IPageHolder>& page() const { return main->state().current_page; }
    // Null when no page artwork is loaded. Look a part up again after a reload, since the new run
    // has its own artwork.
    DisplayObject* part(const std::string& path) const {
        return main->state().page_swf ? main->state().page_swf->find(path) : nullptr;
    }
};

}  // namespace llyfr::test
