// The binder under a real page loader: a page change at a labelled frame is carried out with
// its transition, and a touch on a description button never closes the toolbar.
#include "BinderFixture.hpp"
#include "book/navigation/PageLoader.hpp"
#include "book/settings/AppContext.hpp"
#include "platform/files/BookFiles.hpp"
#include "support/Touch.hpp"

using namespace llyfr;
using namespace llyfr::book;
using namespace llyfr::test;

namespace {

// Two pages, each a scene of 30 frames ("end_frame" at 20) holding a door of 2 frames.
const char* BUNDLE = R"~({
  "format": 1,
  "root": "Page",
  "leaves": { "box": { "shape": [ { "rect": [0, 0, 100, 100], "fill": "#aa3300" } ] },
              "sky": { "shape": [ { "rect": [0, 0, 1024, 768], "fill": "#99ccff" } ] } },
  "symbols": {
    "Page": { "layers": [ { "keys": [ { "frame": 1, "leaf": "sky" } ] },
                          { "keys": [ { "frame": 1, "symbol": "Scene", "name": "scene" } ] } ] },
    "Scene": { "frames": 30, "labels": [ { "name": "end_frame", "frame": 20 } ],
               "layers": [ { "keys": [ { "frame": 1, "symbol": "Door", "name": "door", "x": 100, "y": 100 } ] } ] },
    "Door": { "frames": 2, "stops": [1], "layers": [ { "keys": [ { "frame": 1, "leaf": "box" } ] } ] }
  }
})~";

// Runs TestPage inside a real PageLoader, with a book folder written by SetUp in place of clips
// built in code. The loader is declared last and so is destroyed first, before the registry, the
// store and the platform it was given.
struct LoaderBindingTest : ::testing::Test {
    TempFolder book;
    TempFolder data;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<GlobalVars> vars;
    PageTypeRegistry registry;
    std::shared_ptr<PageLoader> loader;
    int hides = 0;

    void SetUp() override {
        // The entry for p0 has no files behind it; it only takes place 0 in the catalogue, so p1
        // gets page number 1 and p2 gets 2.
        book.write("xml/settings.xml", R"~(<settings>
<menu_buttons><button btn_name="b" visible="yes" submenu="PageMenu" submenu_node="pages_pages"/></menu_buttons>
<start_page path="swf/story/p1"/>
<pages_pages><page path="swf/story/p0"/><page path="swf/story/p1"/><page path="swf/story/p2"/></pages_pages>
</settings>)~");
        // Both pages share one bundle and differ only in their descriptions: p1 plays and turns
        // the page at frame 20, while p2 holds its scene still and makes the door a button.
        for (const char* p : {"swf/story/p1.llb/bundle.json", "swf/story/p2.llb/bundle.json"})
            book.write(p, BUNDLE);
        book.write("swf/story/p1_cy.xml", R"~(<settings><page type="TestPage"/><anims>
<anim object_path="scene" action="change_page:end_frame:swf/story/p2:slide_right"/>
</anims></settings>)~");
        book.write("swf/story/p2_cy.xml", R"~(<settings><page type="TestPage"/><anims>
<anim object_path="scene" auto_play="no"/>
</anims><buttons>
<button object_path="scene.door" type="basic" action="play_anim:scene:2"/>
</buttons></settings>)~");

        PlatformConfig c;
        c.book_dir = book.path();
        c.data_dir = data.path();
        platform = std::make_unique<Platform>(c);
        platform->trace().set_capture(true);
        vars = std::make_unique<GlobalVars>(*platform);
        vars->init();
        // The type name must equal the one in the descriptions, or the loader would have no
        // TestPage to create.
        registry.add(TestPage::TYPE, [](Platform& p) { return std::make_shared<TestPage>(p); });
        loader = std::make_shared<PageLoader>(*platform, registry);
        platform->stage().add_child(loader);
        auto settings = platform->book_files().read("xml/settings.xml");
        loader->setup_text(*XmlDocument::parse("<language/>", "xml/language_cy.xml"), "cy");
        loader->init(AppContext{
            *XmlDocument::parse(std::string(settings->begin(), settings->end()), "xml/settings.xml"),
            vars.get(), &platform->tracker()});
        // Attached after init, so only requests to hide the toolbar raised from here on are
        // counted.
        loader->add_event_listener(PageLoader::HIDE_TOOLBAR, [this](Event&) { ++hides; });
    }
    // The limit of 300 steps turns a load that never finishes into a failure instead of a hang.
    void settle() {
        for (int i = 0; i < 300 && loader->busy(); ++i) platform->step();
        ASSERT_FALSE(loader->busy());
    }
    // Gives null when no page is shown or the page is of another type, so callers check it before
    // use.
    TestPage* shown() { return dynamic_cast<TestPage*>(loader->state().current_page.get()); }
    void tap(Point p) { test::quick_tap(*platform, p); }
};

}  // namespace

TEST_F(LoaderBindingTest, AnActionAtALabelledFrameTurnsThePageWithItsTransition) {
    loader->loadPage("swf/story/p1");
    settle();
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->asset_control.page_num(), 1);  // its place in the catalogue
    // This shared pointer keeps the first page's scene alive, so its frame can still be read after
    // the loader has moved on.
    auto scene = std::static_pointer_cast<Clip>(shown()->asset_control.resolve("scene"));
    ASSERT_TRUE(scene);

    // The scene needs at most 20 ticks to reach end_frame, so 25 steps suffice. The loop ends as
    // soon as the path changes, which lets the transition be checked before the page has settled.
    for (int i = 0; i < 25 && loader->state().current_page_path != "swf/story/p2"; ++i) platform->step();
    EXPECT_EQ(loader->state().current_page_path, "swf/story/p2");
    EXPECT_EQ(loader->state()._trans, "slide_right");
    EXPECT_EQ(scene->current_frame(), 20);
    EXPECT_FALSE(scene->is_playing());
    EXPECT_EQ(hides, 1) << "only the start page's request: an action leaves the toolbar as it is";
    settle();
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->asset_control.page_num(), 2);
}

// The count is taken after the page has settled, because loading a page raises a request of its
// own.
TEST_F(LoaderBindingTest, ATapOnADescriptionButtonDoesNotCloseTheToolbar) {
    loader->loadPage("swf/story/p2");
    settle();
    platform->step();
    int before = hides;
    auto scene = std::static_pointer_cast<Clip>(shown()->asset_control.resolve("scene"));
    // The door covers 100 to 200 both ways. Its action sends the scene to frame 2, and the tap's
    // own tick moves it to 3.
    tap({150, 150});  // the door
    EXPECT_EQ(hides, before);
    EXPECT_EQ(scene->current_frame(), 3);  // played from 2, one tick on
    // Only the sky lies under this point, and it is no button, so the touch travels on and raises
    // exactly one request.
    tap({600, 600});                       // the sky
    EXPECT_EQ(hides, before + 1);
}
