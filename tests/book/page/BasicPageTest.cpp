/*
 * Drives a BasicPage on a real Platform, with small bundles written to temporary folders, and
 * checks its layout, its controls, its text steps, the events it sends and the previews of its
 * neighbours. The fixture writes the bundles, builds the catalogue and the page registry, and then
 * start() makes a page current, creates it through the registry, puts it on the stage and
 * initialises it. Previews arrive over later ticks, so the tests step the platform before they
 * read pixels. The cache tests also wait in real time, since entries are written on a worker
 * thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#include "SwipeParts.hpp"
#include "book/files/PreviewCache.hpp"
#include "book/navigation/NewPageEvent.hpp"
#include "book/navigation/PageNodes.hpp"
#include "book/navigation/PageTypeRegistry.hpp"
#include "book/navigation/RefreshPageEvent.hpp"
#include "book/page/BasicPage.hpp"
#include "book/page/PageAssetSetup.hpp"
#include "book/settings/GlobalVars.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "platform/Platform.hpp"
#include "platform/bundle/BundlePacker.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/render/Renderer.hpp"
#include "support/LogCapture.hpp"
#include "support/TempFolder.hpp"
#include "support/Touch.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

// A neighbour's bundle whose first frame is a box of one colour at its top-left corner.
std::string box_bundle(const char* colour) {
    // The box is 300 by 200, so a test can read (10, 10) for the neighbour's colour and (500, 500)
    // for the untouched background.
    return std::string(
               R"({"format":1,"root":"Page","symbols":{"Page":{"layers":[{"keys":[{"frame":1,"leaf":)") +
           R"({"shape":[{"rect":[0,0,300,200],"fill":")" + colour + R"("}]}}]}]}}})";
}

// Positions are title 0, a 1, b 2 and c 3. The fixture writes bundles for a, b and c but none for
// title, which gives the tests a neighbour that cannot be loaded.
const char* CATALOGUE = R"(<settings><menu_buttons><button visible="yes" submenu_node="story"/></menu_buttons>
  <story><page path="swf/story/title"/><page path="swf/story/a"/><page path="swf/story/b"/>
  <page path="swf/story/c"/></story></settings>)";

// The two text blocks give a page one step to make within itself before it has passed its last
// block.
std::string description(const std::string& page_attrs, const std::string& anims = {}) {
    return "<settings><page " + page_attrs + "/><anims>" + anims +
           "</anims><texts><text>Un</text><text>Dau</text></texts></settings>";
}

// Member order matters: the folders must exist before the platform, whose configuration is made
// from their paths, and the platform before vars, which is built on it. Destruction runs the other
// way, so the folders outlive the platform.
struct Fixture {
    test::TempFolder book, data;
    Platform platform;
    GlobalVars vars{platform};
    PageNodes nodes;
    PageTypeRegistry registry;
    std::shared_ptr<Clip> root = std::make_shared<Clip>();
    std::shared_ptr<Clip> scene = std::make_shared<Clip>(100);
    std::shared_ptr<BasicPage> page;

    // Bundles as folders, or as packed files (`packed`).
    static PlatformConfig config(const test::TempFolder& book, const test::TempFolder& data, bool packed) {
        // Runs while the platform member is being initialised, so the bundles are on disk before
        // the Platform is constructed.
        for (auto [name, colour] : {std::pair{"a", "#ff0000"}, {"b", "#00ff00"}, {"c", "#0000ff"}})
            write_bundle(book, name, colour, packed);
        PlatformConfig c;
        c.book_dir = book.path();
        c.data_dir = data.path();
        return c;
    }
    // Static, so that it can run before the fixture is complete and so that a test can later
    // replace one neighbour's bundle. A packed bundle is first written as a folder under src and
    // then packed to the path where the unpacked form would have its folder.
    static void write_bundle(const test::TempFolder& book, const std::string& name, const char* colour,
                             bool packed) {
        if (!packed) {
            book.write("swf/story/" + name + ".llb/bundle.json", box_bundle(colour));
            return;
        }
        book.write("src/" + name + ".llb/bundle.json", box_bundle(colour));
        std::filesystem::create_directories(book.path() + "/swf/story");
        auto report =
            pack_bundle(book.path() + "/src/" + name + ".llb", book.path() + "/swf/story/" + name + ".llb");
        // A fatal failure leaves only this function; the caller goes on with the next bundle.
        ASSERT_TRUE(report.ok()) << name << ": " << (report.problems.empty() ? "" : report.problems.front());
    }
    explicit Fixture(bool packed = false) : platform(config(book, data, packed)) {
        vars.init();
        test::define_story_parts(platform.symbols());
        nodes.init(*XmlDocument::parse(CATALOGUE, "xml/settings.xml"));
        add_book_page_types(registry);
        // A filled shape as large as the display gives the scene something to be hit at any point
        // where a test taps or drags.
        auto back = std::make_shared<Shape>();
        back->begin_fill(Color::rgb(0xF0F0E0));
        back->draw_rect(0, 0, 1024, 768);
        back->end_fill();
        scene->add_child(back);
        // The name is what object_path="scene" in the descriptions refers to.
        scene->set_name("scene");
        root->add_child(scene);
    }
    // The current page is set before init, because the page gets the catalogue through its context
    // and its neighbours depend on that position. Calling start again replaces the page pointer
    // but does not clean up the earlier page or take it off the stage; the caller must do that
    // first.
    void start(const std::string& xml, const std::string& at = "swf/story/b",
               const std::string& type = "BasicPage", const std::string& language = "cy") {
        nodes.set_current_page(at);
        PageContext ctx;
        ctx.asset_swf = root;
        // The description is named after page and language, for example swf/story/b_cy.xml.
        ctx.page_xml = std::make_shared<const PageDescription>(
            PageDescription::parse(xml, at + "_" + language + ".xml"));
        ctx.page_node = &nodes;
        ctx.language = language;
        ctx.global_vars = &vars;
        ctx.trans = "slide_right";
        ctx.page_types = &registry;
        page = std::dynamic_pointer_cast<BasicPage>(registry.create(type, platform));
        ASSERT_TRUE(page);
        platform.stage().add_child(page);
        page->init(ctx);
    }
    void step(int n = 1) { test::ticks(platform, n); }
    void tap(Point p) { test::tap(platform, p); }
    // Moves in equal parts, one per tick: from 800 to 300 in 10 ticks the pointer goes to 750, 700
    // and so on down to 300. The release falls in the same tick as the last move, so the pointer
    // does not rest before it is let go.
    void drag(double x0, double x1, int ticks) {
        platform.input().move({x0, 300});
        platform.input().press({x0, 300});
        step();
        for (int i = 1; i <= ticks; ++i) {
            double x = x0 + (x1 - x0) * i / ticks;
            platform.input().move({x, 300});
            if (i == ticks) platform.input().release({x, 300});
            step();
        }
    }
    // The child must exist and be a Bitmap, as neither is checked. The reference belongs to the
    // current page's bitmap, so a test that compares across visits has to copy the image.
    Image& preview(const char* name) { return *static_cast<Bitmap*>(page->child_by_name(name))->image(); }
};

}  // namespace

TEST(BasicPage, RegisteredForItsNameAndForUnknownTypes) {
    Fixture f;
    // Unknown and empty type names both fall back to BasicPage, while the two Dorrik types keep
    // their own kinds.
    for (auto [type, kind] : {std::pair{"BasicPage", "BasicPage"},
                              {"NoSuchPage", "BasicPage"},
                              {"", "BasicPage"},
                              {"DorrikTitle", "DorrikTitle"},
                              {"DorrikEnd", "DorrikEnd"}}) {
        auto p = f.registry.create(type, f.platform);
        ASSERT_TRUE(p) << type;
        EXPECT_STREQ(p->kind(), kind) << type;
    }
}

TEST(BasicPage, PutsItsPartsInPlaceAndInOrder) {
    Fixture f;
    f.start(description(""));
    auto& p = *f.page;
    // Listed from the back of the display list to the front, starting with the page's artwork.
    std::vector<DisplayObject*> want = {f.root.get(),
                                        p.state()._bone_found_mc.get(),
                                        p.state().btn_left.get(),
                                        p.state().btn_right.get(),
                                        p.state().swipe_control.get(),
                                        p.child_by_name("page_left"),
                                        p.child_by_name("page_right")};
    // Fatal, so that child_at below is not asked for an index that is out of range.
    ASSERT_EQ(p.num_children(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(p.child_at(i), want[i]) << i;
    EXPECT_EQ(p.state().btn_left->x(), -25);
    EXPECT_EQ(p.state().btn_left->y(), 355);
    EXPECT_EQ(p.state().btn_right->x(), 1050);
    EXPECT_EQ(p.state().btn_right->y(), 410);
    EXPECT_EQ(p.state().btn_right->rotation(), 180);
    // Turned about its origin, the right arrow reaches back into the display.
    Rect r = p.state().btn_right->bounds();
    // The origin is at (1050, 410) and the arrow is 60 by 60, so after half a turn it covers x
    // from 990 to 1050 and y from 350 to 410. Its last 26 pixels lie beyond the 1024 wide display.
    EXPECT_EQ(r, (Rect{990, 350, 60, 60}));
    EXPECT_EQ(p.state()._bone_found_mc->x(), 515);
    EXPECT_EQ(p.state()._bone_found_mc->y(), 345);
    // Each preview sits one full display width to its side, so it is out of view while the page is
    // at rest and slides in edge to edge as the page moves.
    EXPECT_EQ(p.child_by_name("page_left")->x(), -1024);
    EXPECT_EQ(p.child_by_name("page_right")->x(), 1024);
    EXPECT_EQ(p.swipe_switches(), p.state().swipe_control.get());
}

TEST(BasicPage, ChoosesBetweenArrowsAndDragging) {
    // Two independent choices meet here. The reader setting and the swipe attribute decide the
    // arrows' alpha and whether dragging is on; the arrows attribute decides visibility alone.
    // With dragging on, the arrows are therefore transparent but still visible, unless the page
    // turns them off. The swipe value is compared with its case, so "Off" leaves dragging on.
    struct Case {
        const char* what;
        bool young_reader;
        const char* page_attrs;
        double arrow_alpha;
        bool arrows_visible, drags;
    } cases[] = {
        {"young reader", true, "", 1, true, false},
        {"swiping", false, "", 0, true, true},
        {"swipe off", false, R"(swipe="off")", 1, true, false},
        {"swipe false", false, R"(swipe="false")", 1, true, false},
        {"swipe Off is not off", false, R"(swipe="Off")", 0, true, true},
        {"no arrows", true, R"(arrows="off")", 1, false, false},
        {"no arrows, swiping", false, R"(arrows="false")", 0, false, true},
    };
    for (auto& c : cases) {
        // A fresh fixture for each row; the reader setting has to be in place before start, since
        // init reads the choice.
        Fixture f;
        f.vars.set_swipe_control(c.young_reader);
        f.start(description(c.page_attrs));
        EXPECT_EQ(f.page->state().btn_left->alpha(), c.arrow_alpha) << c.what;
        EXPECT_EQ(f.page->state().btn_right->visible(), c.arrows_visible) << c.what;
        EXPECT_EQ(f.page->state().swipe_control->swipe_enabled(), c.drags) << c.what;
        f.drag(800, 300, 10);
        EXPECT_EQ(f.page->state().swipe_control->state().current_text, c.drags ? 1 : 2) << c.what;
    }
}

TEST(BasicPage, TextStepsReachTheBinder) {
    Fixture f;
    // The raw string needs the ~ delimiter: gotoAndPlay(5)" contains a parenthesis followed by a
    // quote, which would end a plain R"( literal.
    f.start(description("", R"~(<anim object_path="scene" stop="1" trigger="text1,0,gotoAndPlay(5)"
                                      onEvent="swipe1:gotoAndStop:40"/>)~"));
    f.step(3);
    // At least 5 rather than exactly 5, because the clip plays on during the remaining ticks.
    EXPECT_GE(f.scene->current_frame(), 5);
    EXPECT_TRUE(f.scene->is_playing());
    // This point lies in the part of the turned arrow that is on the display, x 990 to 1024 and y
    // 350 to 410. The tap moves to the second block, whose swipe1 action stops the scene on frame
    // 40.
    f.tap({1010, 380});  // the forward arrow
    EXPECT_EQ(f.scene->current_frame(), 40);
    EXPECT_FALSE(f.scene->is_playing());
}

TEST(BasicPage, PreviewsShowTheNeighboursLeftFirst) {
    Fixture f;
    test::LogCapture log;
    f.start(description(""));
    EXPECT_EQ(f.preview("page_left").pixel(10, 10), 0xFFFFFFFFu) << "white until the picture arrives";
    f.step(6);
    EXPECT_EQ(f.preview("page_left").pixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(f.preview("page_right").pixel(10, 10), 0xFF0000FFu);
    EXPECT_EQ(f.preview("page_right").pixel(500, 500), 0xFFFFFFFFu);
    auto lines = log.lines();
    // Gives the first log line that contains the text, or end, so comparing two results compares
    // the order in which the bundles were loaded.
    auto at = [&](const std::string& s) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](auto& l) { return l.find(s) != std::string::npos; });
    };
    // Without this check a missing line for c would give end, and the order test below would pass
    // for the wrong reason. A missing line for a fails that test by itself.
    ASSERT_NE(at("app:/swf/story/c.llb"), lines.end());
    EXPECT_LT(at("app:/swf/story/a.llb"), at("app:/swf/story/c.llb"));

    // Page "a" has the title on its left, whose bundle is missing: that side stays white and
    // the right one still comes.
    Fixture g;
    g.start(description(""), "swf/story/a");
    g.step(6);
    EXPECT_EQ(g.preview("page_left").pixel(10, 10), 0xFFFFFFFFu);
    // Page b is to the right of a, and its box is green.
    EXPECT_EQ(g.preview("page_right").pixel(10, 10), 0xFF00FF00u);

    // The title has no page on its left at all.
    Fixture t;
    t.start(description(""), "swf/story/title");
    t.step(6);
    EXPECT_EQ(t.preview("page_left").pixel(10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(t.preview("page_right").pixel(10, 10), 0xFFFF0000u);
}

TEST(BasicPage, PreviewsWaitPackedAndShowWhileThePageIsDragged) {
    Fixture f;
    // Turns dragging on, which the rest of the test depends on.
    f.vars.set_swipe_control(false);
    f.start(description(""));
    f.step(6);
    auto* left = static_cast<Bitmap*>(f.page->child_by_name("page_left"));
    auto* right = static_cast<Bitmap*>(f.page->child_by_name("page_right"));
    // Renders the whole stage to a new image, so the result shows what a reader would see and not
    // just what a preview bitmap holds.
    auto screen = [&] {
        Image out(1024, 768);
        Renderer::render_screen(f.platform.stage(), out, Color::white());
        return out;
    };
    // Unlike the fixture's drag, this neither presses nor releases, so the page can be examined
    // while it is still held.
    auto move = [&](double from, double to) {
        for (int i = 1; i <= 8; ++i) {
            f.platform.input().move({from + (to - from) * i / 8, 300});
            f.step();
        }
    };
    const Image at_rest = screen();
    EXPECT_TRUE(left->packed() && right->packed()) << "drawn, pictured, and kept packed beside the display";

    // Dragged back by most of the display, the page uncovers its left neighbour: page "a",
    // a red box at the top-left corner of its picture.
    f.platform.input().move({100, 300});
    f.platform.input().press({100, 300});
    f.step();
    move(100, 900);
    // The pointer went from 100 to 900, so the page is 800 to the right.
    ASSERT_EQ(f.page->x(), 800);
    // The left preview starts at 800 - 1024 = -224, so display x 30 is its own x 254, still inside
    // the 300 wide box. The mask drops the alpha byte.
    EXPECT_EQ(screen().pixel(30, 100) & 0xFFFFFF, 0xFF0000u);
    EXPECT_FALSE(left->packed());

    // Back near its start, held, and let go: it springs back, and packs its previews again.
    move(900, 110);
    f.step(6);
    f.platform.input().release({110, 300});
    f.step(10);
    ASSERT_EQ(f.page->x(), 0);
    EXPECT_TRUE(left->packed() && right->packed());
    // Comparing the full picture catches anything the drag left behind, not only a wrong position.
    EXPECT_TRUE(screen() == at_rest);
}

// A neighbour drawn in both languages: `sign` and `end_title` are red on frame 1 (Welsh),
// green on frame 2 (English), blue on frame 3, side by side at the top-left corner.
std::string bilingual_bundle() {
    // Builds a three-frame symbol that stops on frame 1 and has a 100 by 100 square at the given
    // x. With x 0 and 200 the two squares can be read separately at (50, 50) and (250, 50).
    auto frames = [](int x) {
        std::string keys;
        const char* colours[] = {"#ff0000", "#00ff00", "#0000ff"};
        for (int f = 0; f < 3; ++f)
            keys += std::string(f ? "," : "") + R"({"frame":)" + std::to_string(f + 1) +
                    R"(,"leaf":{"shape":[{"rect":[)" + std::to_string(x) + R"(,0,100,100],"fill":")" +
                    colours[f] + R"("}]}})";
        return R"({"frames":3,"stops":[1],"layers":[{"keys":[)" + keys + "]}]}";
    };
    return R"({"format":1,"root":"Page","symbols":{
      "Page":{"layers":[{"keys":[{"frame":1,"symbol":"Scene","name":"scene"}]}]},
      "Scene":{"layers":[{"keys":[{"frame":1,"symbol":"Sign","name":"sign"}]},
                         {"keys":[{"frame":1,"symbol":"Title","name":"end_title"}]}]},
      "Sign":)" +
           frames(0) + R"(,"Title":)" + frames(200) + "}}";
}

// A page shown again finds its neighbours' pictures in the data folder and loads no bundle
// for them; a neighbour that changed, or an entry that is damaged, is drawn afresh.
TEST(BasicPage, PreviewsAreKeptForTheNextVisitUntilTheirFilesChange) {
    Fixture f(true);
    // Shows the page anew. An earlier page is cleaned up and taken off the stage first, because
    // start only replaces the pointer. No tick runs here, so the caller can check what is present
    // straight after init.
    auto visit = [&] {
        if (f.page) {
            f.page->cleanUp();
            f.platform.stage().remove_child(f.page.get());
        }
        f.start(description(""));
    };
    std::error_code ec;
    auto entries = [&] {
        size_t n = 0;
        // The error code form matters before the first entry is written: if the folder does not
        // exist, the iteration is empty instead of throwing.
        for (auto& e : std::filesystem::directory_iterator(f.data.path() + "/" + PreviewCache::FOLDER, ec))
            n += e.path().extension() == ".zst";
        return n;
    };
    // The entries are written on a worker: wait for both (real time, not ticks).
    auto wait_for_entries = [&](size_t n) {
        for (int i = 0; i < 500 && entries() < n; ++i) {
            f.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return entries();
    };

    visit();
    f.step(6);
    // Copies, since the next visit makes new bitmaps.
    const Image left = f.preview("page_left"), right = f.preview("page_right");
    EXPECT_EQ(left.pixel(10, 10), 0xFFFF0000u);
    ASSERT_EQ(wait_for_entries(2), 2u);

    {
        // Starts after the first visit, so the loading lines of that visit are not counted against
        // this one.
        test::LogCapture log;
        visit();
        EXPECT_TRUE(f.preview("page_left") == left) << "there at once, before any tick";
        EXPECT_TRUE(f.preview("page_right") == right);
        f.step(6);
        for (const auto& line : log.lines())
            EXPECT_EQ(line.find("loading asset: app:/swf/story/a.llb"), std::string::npos) << line;
    }

    // The left neighbour is made anew in another colour: its old picture is not shown.
    Fixture::write_bundle(f.book, "a", "#ffff00", true);
    visit();
    f.step(6);
    EXPECT_EQ(f.preview("page_left").pixel(10, 10), 0xFFFFFF00u);
    EXPECT_TRUE(f.preview("page_right") == right);
    // The red picture of a is not removed: the old a, the new a and c make three entries.
    ASSERT_EQ(wait_for_entries(3), 3u);

    // Damaged entries, not a picture or far larger than any picture packs to: logged, and the
    // neighbours drawn again.
    for (const std::string& bytes : {std::string("not a picture"), std::string(5 << 20, 'x')}) {
        for (auto& e : std::filesystem::directory_iterator(f.data.path() + "/" + PreviewCache::FOLDER, ec))
            std::ofstream(e.path(), std::ios::binary | std::ios::trunc) << bytes;
        test::LogCapture log;
        visit();
        f.step(6);
        // Two and not three, although all three files are damaged: the entry for the old red
        // picture is no longer looked up.
        EXPECT_EQ(log.count_containing({"PreviewCache: [find]", "the neighbour is drawn again"}), 2u)
            << bytes.size() << " bytes";
        EXPECT_EQ(f.preview("page_left").pixel(10, 10), 0xFFFFFF00u);
        EXPECT_TRUE(f.preview("page_right") == right);
        // Both are written again (the stale red one stays as it was damaged) before the next round.
        auto rewritten = [&] {
            size_t n = 0;
            for (auto& e :
                 std::filesystem::directory_iterator(f.data.path() + "/" + PreviewCache::FOLDER, ec))
                n += e.file_size() != bytes.size();
            return n;
        };
        for (int i = 0; i < 500 && rewritten() < 2; ++i) {
            f.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(rewritten(), 2u);
    }
}

// Only the newest entries stay.
TEST(BasicPage, ThePreviewFolderKeepsTheNewestEntries) {
    test::TempFolder data;
    const auto folder = std::filesystem::path(data.path()) / PreviewCache::FOLDER;
    const int n = PreviewCache::MAX_ENTRIES + 3;
    auto entry = [&](int i) {
        std::string name = "e";
        name += std::to_string(i);
        name += ".zst";
        return folder / name;
    };
    std::filesystem::create_directories(folder);
    const auto now = std::filesystem::file_time_type::clock::now();
    for (int i = 0; i < n; ++i) {
        std::ofstream(entry(i)) << "x";
        // Ages are set by hand because files written in a quick loop could share a timestamp.
        // Entry 0 is n minutes old and the last one a single minute, so with three too many,
        // entries 0, 1 and 2 must go.
        std::filesystem::last_write_time(entry(i), now - std::chrono::minutes(n - i));
    }
    std::ofstream(folder / "other.txt") << "kept: not an entry";
    PreviewCache::prune(data.path());
    for (int i = 0; i < n; ++i) EXPECT_EQ(std::filesystem::exists(entry(i)), i >= 3) << i;
    EXPECT_TRUE(std::filesystem::exists(folder / "other.txt"));
}

TEST(BasicPage, PreviewsShowTheirPageAsItArrivesInTheLanguage) {
    // Pixels hold alpha in the top byte, then red, green and blue.
    const uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF;
    // Steps 0 and 1 stop the sign on frames 2 and 3.
    const std::string steps = R"(<anim object_path="scene.sign" onEvent="swipe0:gotoAndStop:2"/>
                                 <anim object_path="scene.sign" onEvent="swipe1:gotoAndStop:3"/>)";
    const std::string two_blocks = "<texts><text>a</text><text>b</text></texts>";
    // The direction of travel decides the step. Going forward, the reader arrives on c at its
    // first step, swipe0, which puts the sign on frame 2, green. Going back, the reader arrives on
    // a at its last block, swipe1, frame 3, blue. The title stays red on frame 1 unless the
    // neighbour's type is DorrikEnd, which moves it to frame 2 for English.
    struct Case {
        const char* what;
        const char* language;
        std::string description;  // both neighbours'
        uint32_t left_sign, right_sign, left_title, right_title;
    } cases[] = {
        {"forward the first step, back the last block's", "en",
         "<page/><anims>" + steps + "</anims>" + two_blocks, BLUE, GREEN, RED, RED},
        {"a page without text arrives on its first step both ways", "en",
         "<page/><anims>" + steps + "</anims>", GREEN, GREEN, RED, RED},
        {"only gotoAndStop moves the picture", "en",
         R"(<page/><anims><anim object_path="scene.sign" onEvent="swipe0:gotoAndPlay:3"/></anims>)", RED, RED,
         RED, RED},
        {"a path that names nothing ends the list", "en",
         R"(<page/><anims><anim object_path="scene.nothing"/>)" + steps + "</anims>", RED, RED, RED, RED},
        {"the end page's own language frames, English", "en", R"(<page type="DorrikEnd"/>)", RED, RED, GREEN,
         GREEN},
        {"the end page's own language frames, Welsh", "cy", R"(<page type="DorrikEnd"/>)", RED, RED, RED,
         RED},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // Page b is shown, so a and c are the neighbours. Their plain bundles from the fixture are
        // overwritten before start, and each gets a description named for the language under test.
        for (const char* neighbour : {"a", "c"}) {
            f.book.write(std::string("swf/story/") + neighbour + ".llb/bundle.json", bilingual_bundle());
            f.book.write(std::string("swf/story/") + neighbour + "_" + c.language + ".xml",
                         "<settings>" + c.description + "</settings>");
        }
        f.start(description(""), "swf/story/b", "BasicPage", c.language);
        f.step(6);
        EXPECT_EQ(f.preview("page_left").pixel(50, 50), c.left_sign);
        EXPECT_EQ(f.preview("page_right").pixel(50, 50), c.right_sign);
        EXPECT_EQ(f.preview("page_left").pixel(250, 50), c.left_title);
        EXPECT_EQ(f.preview("page_right").pixel(250, 50), c.right_title);
    }
}

TEST(BasicPage, CleanUpWhileAPreviewLoadsDrawsNothingAndLeavesNothing) {
    Fixture f;
    // Counted before the page exists, so the comparison at the end covers every listener the page
    // added.
    const size_t ticks = f.platform.scheduler().tick_listener_count();
    // The delayed trigger is still pending when the page is cleaned up, so the ticks that follow
    // would also expose a timer left running.
    f.start(description("", R"~(<anim object_path="scene" trigger="text1,500,gotoAndPlay(5)"/>)~"));
    auto left = f.page->child_by_name("page_left");
    // Taken before cleanUp, because the preview can no longer be found by name afterwards.
    auto image = static_cast<Bitmap*>(left)->image();
    f.page->cleanUp();
    f.step(40);
    // Still white after 40 ticks: the load that was under way did not draw into the image.
    EXPECT_EQ(image->pixel(10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(f.page->child_by_name("page_left"), nullptr);
    EXPECT_EQ(f.page->child_by_name("page_right"), nullptr);
    EXPECT_EQ(f.platform.scheduler().tick_listener_count(), ticks);
    EXPECT_EQ(f.page->state().asset_control->registration_count(), 0u);
    EXPECT_FALSE(f.page->state().swipe_control->state().voiceover_tween.connected());
}

TEST(BasicPage, RequestsTravelAndLanguageChangesArePassedOn) {
    Fixture f;
    f.start(description("", R"(<anim object_path="scene" onClick="change_lang"/>)"));
    std::vector<NewPageObject> heard;
    // Listening on the stage and not on the page shows that the request travels up. The event's
    // content is copied, as the event itself does not outlive the dispatch.
    f.platform.stage().add_event_listener(NewPageEvent::NEW_PAGE, [&](Event& e) {
        heard.push_back(static_cast<NewPageEvent&>(e).event_object);
    });
    f.page->change_page("swf/story/c", "fade_in", false, 2);
    // No tick has run since the call, so the event must be sent from within change_page.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].page_path, "swf/story/c");
    EXPECT_EQ(heard[0].page_tran, "fade_in");
    EXPECT_FALSE(heard[0].hide_toolbar);
    EXPECT_EQ(heard[0].trans_speed, 2);

    int on_page = 0, on_stage = 0;
    f.page->add_event_listener(RefreshPageEvent::CHANGE_LANG, [&](Event&) { ++on_page; });
    // The same event is watched at both levels: the page must hear it once and the stage not at
    // all, so whoever needs it has to listen on the page itself.
    f.platform.stage().add_event_listener(RefreshPageEvent::CHANGE_LANG, [&](Event&) { ++on_stage; });
    // Hits the scene, clear of both arrows, whose action on click is change_lang.
    f.tap({400, 100});
    EXPECT_EQ(on_page, 1);
    EXPECT_EQ(on_stage, 0) << "not travelling";
    EXPECT_EQ(f.vars.language(), "en");
}

TEST(BasicPage, NumbersItselfByItsPlaceInTheCatalogue) {
    Fixture f;
    f.start(description(""), "swf/story/c");
    // Counted from 0 within the menu: title, a and b come first, so c is 3.
    EXPECT_EQ(f.page->state().asset_control->page_num(), 3);
    // No page to the right: the forward arrow goes once the last block is passed.
    EXPECT_TRUE(f.page->state().btn_right->visible());
}
