/*
 * Plays a drawing page built in code through simulated presses, moves and ticks, and checks its
 * pixels, state, log lines, trace events and saved files. Draw sets up the page's symbol, the
 * picture and line art, and a temporary folder; Options leaves pieces out for the cases with bad
 * artwork or no library. Each test makes its own Draw, calls start_draw(), usually settles so that
 * the buttons reach full size, and then taps or strokes at the points named below. Pixels come
 * from the merged painting, so a stroke is released before painted() is asked about it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "book/activities/DrawPage.hpp"
#include "book/activities/GameFixture.hpp"
#include "book/buttons/PaletteButton.hpp"
#include "platform/render/Png.hpp"
#include "platform/render/Renderer.hpp"
#include "support/LogCapture.hpp"

using namespace llyfr;
using namespace llyfr::book;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t PICTURE_GREEN = 0x2E8B57;
constexpr uint32_t INK = 0x000000;
// Where the tests press (design space).
constexpr Point MORE{860, 700}, MAGIC{740, 700}, SAVE{964, 60}, RESET{964, 170}, BACK{60, 60};
constexpr Point YES{412, 400}, NO{612, 400};
// Where button n lies while its palette is on show.
Point palette_point(int n) { return {100.0 * ((n - 1) % 6 + 1), 700}; }

std::shared_ptr<Shape> filled_rect(double x, double y, double w, double h, uint32_t rgb) {
    auto s = std::make_shared<Shape>();
    s->begin_fill(Color::rgb(rgb));
    s->draw_rect(x, y, w, h);
    s->end_fill();
    return s;
}

// What a test may vary before the page is built. The switches leave artwork out, so that the page
// has to cope with its absence.
struct Options {
    std::string pictures = "pictures";  // under the fixture's folder; "" for none
    double fps = 30;
    std::vector<int> missing_buttons;
    bool more = true;
    bool draw_image = true, draw_lines = true;
};

// A base class and not a member of Draw, because bases are built in order: the folder must exist
// before config() reads its path for the GameFixture constructor. It is also destroyed after the
// fixture.
struct Folder {
    test::TempFolder tmp;
};

// A drawing page made in code: its symbol (five backdrop children, the eighteen palette
// buttons, btn_magic, btn_more, btn_save, btn_reset, btn_back and the confirmation window, at
// the sample book's places) and a bundle whose picture is green on the left half of the screen
// and clear on the right, with one line of ink at y 100.
struct Draw : Folder, test::GameFixture {
    explicit Draw(Options o = {}) : GameFixture(config(tmp, o), true) {
        // Frame 1 is the plain look and frame 2 the chosen one; the tests read the selection from
        // current_frame(). Both frames show the same box, since only the number matters here.
        auto two_frames = [&](const std::string& name, uint32_t rgb) {
            auto t = std::make_shared<Timeline>();
            t->total_frames = 2;
            place(*t, std::make_shared<test::MadeBy>([rgb] { return test::box(80, 80, rgb); }), "");
            return symbol(name, t);
        };
        auto page = std::make_shared<Timeline>();
        place(*page, std::make_shared<test::MadeBy>([] { return filled_rect(0, 0, 1024, 768, 0xFDF3DC); }),
              "");
        // With the full background these make children 0 to 4, which is why the drawing layer is
        // expected at index 5. The first square covers 20 to 50 both ways, and the saving test
        // probes its middle at (35, 35).
        for (int i = 0; i < 4; ++i)
            place(*page, std::make_shared<test::MadeBy>([i] {
                return filled_rect(20 + 250.0 * i, 20, 30, 30, 0xEEDDAA);
            }),
                  "");
        for (int n = 1; n <= 18; ++n) {
            if (std::count(o.missing_buttons.begin(), o.missing_buttons.end(), n)) continue;
            // Palettes 2 and 3 are drawn below the screen.
            Point at = palette_point(n);
            // The screen is 768 high, so y 800 puts the centre of buttons 7 to 18 below its edge.
            // Their x already is the one they have when shown.
            place(*page, two_frames("palletteBtn" + std::to_string(n), 0x808080),
                  "pallette_btn_" + std::to_string(n), at.x, n <= 6 ? at.y : 800);
        }
        place(*page, two_frames("PalletteMagic", 0x999999), "btn_magic", MAGIC.x, MAGIC.y);
        auto round_button = std::make_shared<test::MadeBy>([] { return test::clip_with_box(1, 80, 80); });
        if (o.more) place(*page, round_button, "btn_more", MORE.x, MORE.y);
        place(*page, round_button, "btn_save", SAVE.x, SAVE.y);
        place(*page, round_button, "btn_reset", RESET.x, RESET.y);
        place(*page, round_button, "btn_back", BACK.x, BACK.y);

        auto answer = std::make_shared<Timeline>();
        answer->total_frames = 2;
        place(*answer, std::make_shared<test::MadeBy>([] { return test::box(160, 60, 0xF39A3D); }), "");
        place(*answer, text_field(150, 40), "btn_txt", -75, -20);
        // Yes and No are two placements of one symbol, so their label fields share the name
        // btn_txt and are told apart by the path through yes_btn or no_btn.
        auto answer_symbol = symbol("Answer", answer);
        auto window = std::make_shared<Timeline>();
        place(*window,
              std::make_shared<test::MadeBy>([] { return filled_rect(300, 250, 424, 220, 0xFFFFFF); }), "");
        place(*window, text_field(400, 50), "congratulation_title", 312, 260);
        place(*window, text_field(400, 50), "congratulation_text", 312, 310);
        place(*window, answer_symbol, "yes_btn", YES.x, YES.y);
        place(*window, answer_symbol, "no_btn", NO.x, NO.y);
        // Placed last, so that the window lies above the buttons of the page.
        place(*page, symbol("ConfirmWindow", window), "confirm_window");
        platform.symbols().define(DrawPage::TYPE, symbol(DrawPage::TYPE, page));
        for (const char* sound : {"colour_in_cy", "colour_in_en", "camera_sfx"}) {
            auto wav = test::silent_wav(500);
            platform.sounds().add(
                sound, SoundLoader::decode_bytes(sound, std::vector<uint8_t>(wav.begin(), wav.end())).sound);
        }

        // The picture and the line art are not part of the page's symbol: they hang in a clip
        // named scene under the root, as containers named draw_image and draw_lines.
        auto scene = std::make_shared<Clip>();
        scene->set_name("scene");
        root->add_child(scene);
        if (o.draw_image) {
            auto image = std::make_shared<Container>();
            image->set_name("draw_image");
            // Ends at x 512, half of the 1024 wide screen. The right half stays clear, so the
            // magic tool has a place where it uncovers nothing.
            image->add_child(filled_rect(0, 0, 512, 768, PICTURE_GREEN));
            scene->add_child(image);
        }
        if (o.draw_lines) {
            auto lines = std::make_shared<Container>();
            lines->set_name("draw_lines");
            // Six pixels high, from y 97 to 103, so that a probe at y 100 falls well inside the
            // ink and not on a blended edge.
            lines->add_child(filled_rect(0, 97, 1024, 6, INK));
            scene->add_child(lines);
        }
    }
    // Static, because it runs before the bases of Draw are complete. The book id shows up in the
    // names of saved pictures, such as sample-1.png.
    static PlatformConfig config(const test::TempFolder& tmp, const Options& o) {
        PlatformConfig c = GameFixture::config(o.fps);
        c.pictures_dir = o.pictures.empty() ? "" : tmp / o.pictures;
        c.book_id = "sample";
        return c;
    }
    // Starts in Welsh unless told otherwise; the test that compares the window's texts asks for
    // English. The back_page given here is the path that the last test expects once the back
    // button is tapped.
    void start_draw(const std::string& language = "cy") {
        start(DrawPage::TYPE, "back_page=\"swf/story/story_8\"", language);
    }
    DrawPage& draw() { return static_cast<DrawPage&>(*page); }
    // Dereferences without a check, so it is only for buttons that were placed. A test that leaves
    // one out asks draw().palette_button() and compares with nullptr.
    PaletteButton& button(int n) { return *draw().palette_button(n); }
    Clip& clip(const std::string& path) { return *page->find_as<Clip>(path); }

    // Straight colour of the painting merged so far.
    Color painted(int x, int y) { return draw().paint().image()->color_at(x, y); }
    // Needs at least one point. The first is pressed, the later ones are moves, and the release
    // comes at the last point without a further move.
    void stroke(std::vector<Point> points) {
        press(points.front());
        for (size_t i = 1; i < points.size(); ++i) move(points[i]);
        release(points.back());
    }
    // Lets every pop-in end.
    void settle() { step(static_cast<int>(3 * platform.scheduler().ticks_per_second())); }
    // Looks in the folder of the default Options and returns an empty list while that does not
    // exist. Sorted, because directory_iterator promises no order.
    std::vector<std::string> pictures() {
        std::vector<std::string> names;
        if (!fs::is_directory(tmp / "pictures")) return names;
        for (auto& e : fs::directory_iterator(tmp / "pictures"))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Asks for near full opacity as well, so that a thin or blended trace of the right colour does not
// pass for paint.
bool same_rgb(Color c, uint32_t rgb) { return c.a > 0.99 && c == Color::rgb(rgb); }

}  // namespace

// [SECTION] the start

TEST(DrawPage, StartsWithThePencilInTheFirstColourAndThePalettesAsDrawn) {
    // Set up before the page, so that the check for no DrawPage lines at the end covers the whole
    // start.
    test::LogCapture log;
    Draw f;
    f.start_draw("en");
    auto& s = f.draw().state();
    EXPECT_EQ(s.current_tool, DrawPage::TOOL_PENCIL);
    EXPECT_EQ(s.current_colour, 0xFF8100u);
    EXPECT_EQ(s.current_palette, 0);
    EXPECT_EQ(f.button(1).current_frame(), 2);
    for (int n = 2; n <= 18; ++n) EXPECT_EQ(f.button(n).current_frame(), 1) << n;
    EXPECT_EQ(f.clip("btn_magic").current_frame(), 1);
    // Buttons count from 1 and the colour table from 0, so button 18 is compared with entry 17.
    for (int n = 1; n <= 18; ++n)
        EXPECT_EQ(f.button(n).palette_colour(), ColourConstants::COLOURS[size_t(n - 1)]);
    // Palettes 2 and 3 keep the artwork's places until they are first shown.
    EXPECT_TRUE(f.button(7).visible());
    EXPECT_EQ(f.button(7).y(), 800);
    // The layer lies above the backdrop, beneath every button; the window is hidden and texted.
    EXPECT_EQ(f.page->child_index(&f.draw().drawingHolder()), 5);
    EXPECT_FALSE(f.draw().confirm_open());
    EXPECT_EQ(f.page->find_as<TextField>("confirm_window.yes_btn.btn_txt")->text(), "Yes");
    EXPECT_EQ(f.page->find_as<TextField>("confirm_window.congratulation_text")->text(),
              "This will erase everything!");
    // The buttons pop in: scale 0 at first, 1 once their bounce has ended.
    EXPECT_EQ(f.page->child_by_name("btn_more")->scale_x(), 0);
    // The scale is read on both sides of this wait: 0 before it, and exactly 1 after it, which
    // also shows that the bounce lands on its end value.
    f.settle();
    for (const char* b : {"btn_back", "btn_save", "btn_magic", "btn_more", "btn_reset"})
        EXPECT_EQ(f.page->child_by_name(b)->scale_x(), 1) << b;
    EXPECT_EQ(f.button(3).scale_x(), 1);
    EXPECT_EQ(log.count_containing({"DrawPage"}), 0u);
}

// [SECTION] painting

TEST(DrawPage, ATapLeavesARoundDotTwentyPixelsAcross) {
    Draw f;
    f.start_draw();
    test::tap(f.platform, {300, 400});
    EXPECT_FALSE(f.draw().stroke_open());
    EXPECT_TRUE(same_rgb(f.painted(300, 400), 0xFF8100));
    // The bounds start outside the searched area and close in on the pixels that are more than
    // half covered. If no pixel were found, right - left + 1 would be -1 - 1000 + 1 = -1000 and
    // the width check would fail.
    int left = 1000, right = -1, top = 1000, bottom = -1;
    for (int y = 370; y < 430; ++y)
        for (int x = 270; x < 330; ++x)
            if (f.painted(x, y).a > 0.5) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Both edges are inclusive, hence the + 1: columns 290 to 309 make 20. One pixel of tolerance
    // allows for how the soft rim is rounded.
    EXPECT_NEAR(right - left + 1, 20, 1);
    EXPECT_NEAR(bottom - top + 1, 20, 1);
    // Round, not square: the corners of its box stay clear.
    for (auto [x, y] : {std::pair{left, top}, {right, top}, {left, bottom}, {right, bottom}})
        EXPECT_LT(f.painted(x, y).a, 0.5) << x << "," << y;
    auto strokes = f.traced("paint_stroke");
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0]["tool"], "tool_pencil");
    // A press without a move counts as one point, so a tap is a stroke too and is traced like one.
    EXPECT_EQ(strokes[0]["points"], 1);
    // Merged: nothing is left in the vector shapes, which still have their style.
    EXPECT_FALSE(f.draw().canvasColor().has_drawing());
}

TEST(DrawPage, AStrokeEndsAtTheFirstReleaseAnywhereAndHoverPaintsNothing) {
    Draw f;
    f.start_draw();
    f.settle();
    // Moves without a press paint nothing.
    for (int x = 200; x <= 600; x += 50) f.move({double(x), 300});
    EXPECT_EQ(f.painted(400, 300).a, 0);
    EXPECT_TRUE(f.traced("paint_stroke").empty());

    // Released on a palette button, which stops the release: the stroke still ends there.
    f.press({200, 500});
    f.move({400, 500});
    f.move({palette_point(2).x, 620});
    f.release(palette_point(2));
    EXPECT_FALSE(f.draw().stroke_open());
    EXPECT_TRUE(same_rgb(f.painted(300, 500), 0xFF8100));
    // The release did two things: it ended the stroke in the old colour, checked above at (300,
    // 500), and it chose button 2 for what is painted next.
    EXPECT_EQ(f.draw().state().current_colour, ColourConstants::PALLETTE_BTN_2);
    // Hovering back over the picture does not go on painting.
    f.move({600, 560});
    f.move({700, 560});
    EXPECT_EQ(f.painted(650, 560).a, 0);
    EXPECT_EQ(f.traced("paint_stroke").size(), 1u);
    // The press and the two moves; the release on the button adds no point.
    EXPECT_EQ(f.traced("paint_stroke")[0]["points"], 3);
}

TEST(DrawPage, MagicShowsThePictureUnderItsPathAndThePencilCoversIt) {
    Draw f;
    f.start_draw();
    f.settle();
    test::tap(f.platform, MAGIC);
    EXPECT_EQ(f.draw().state().current_tool, DrawPage::TOOL_MAGIC);
    EXPECT_EQ(f.clip("btn_magic").current_frame(), 2);
    EXPECT_EQ(f.button(1).current_frame(), 1);
    // Magic changes the tool and clears the mark on the palette button, but the colour is
    // remembered for the pencil.
    EXPECT_EQ(f.draw().state().current_colour, 0xFF8100u) << "the colour stays";
    // Across the picture's edge at x 512: green on the left, nothing on the right.
    f.stroke({{400, 400}, {500, 400}, {700, 400}});
    // Columns from 508 to 516 are skipped, because pixels at the picture's edge may be blended.
    // The rows stay within 8 of the path, inside the 10 that half a stroke's width covers.
    for (int x = 400; x <= 700; x += 5) {
        for (int y = 392; y <= 408; y += 4) {
            Color c = f.painted(x, y);
            if (x < 508) {
                EXPECT_TRUE(same_rgb(c, PICTURE_GREEN)) << x << "," << y;
            } else if (x > 516) {
                EXPECT_EQ(c.a, 0) << x << "," << y;
            }
        }
    }
    // y 420 and y 380 are 20 away from the path, twice half the stroke's width, so the picture
    // must not show there.
    EXPECT_EQ(f.painted(450, 420).a, 0) << "nothing beyond the path";
    EXPECT_EQ(f.painted(450, 380).a, 0);

    // The pencil over it covers what the magic uncovered.
    test::tap(f.platform, palette_point(4));
    f.stroke({{420, 400}, {480, 400}});
    EXPECT_TRUE(same_rgb(f.painted(450, 400), ColourConstants::PALLETTE_BTN_4));
    // The pencil's round end at x 420 reaches back to about 410, so x 400 still shows what magic
    // uncovered.
    EXPECT_TRUE(same_rgb(f.painted(400, 400), PICTURE_GREEN));
    auto tools = f.traced("tool_chosen");
    // Two events, one for magic and one for the palette button that brought the pencil back. The
    // pencil which the page starts with is not traced as a choice.
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_EQ(tools[0]["tool"], "tool_magic");
    EXPECT_EQ(tools[1]["tool"], "tool_pencil");
    EXPECT_EQ(tools[1]["colour"], "#ff79bf");
}

// [SECTION] palettes

TEST(DrawPage, TheNextPaletteComesAtOneAndAHalfSecondsAfterTheLast) {
    // Two frame rates, because the wait is given in seconds and has to come out as a different
    // number of ticks: at one and a half seconds, 45 at 30 fps and 90 at 60 fps.
    for (double fps : {30.0, 60.0}) {
        SCOPED_TRACE(fps);
        Options o;
        o.fps = fps;
        Draw f(o);
        f.start_draw();
        const int wait = static_cast<int>(DrawPage::MORE_WAIT * fps);
        // Pressed and let go at once: in the tick before the wait since the last change is
        // over, nothing; in the tick it is over, the next palette.
        auto next_at_the_boundary = [&](int expect) {
            f.step(wait - 2);
            test::quick_tap(f.platform, MORE);
            // The palette before the expected one, counted round three: for expect 1 this is 0,
            // and for expect 0 it is 2. Adding 2 instead of taking 1 away keeps the number from
            // going negative.
            EXPECT_EQ(f.draw().state().current_palette, (expect + 2) % 3);
            test::quick_tap(f.platform, MORE);
            EXPECT_EQ(f.draw().state().current_palette, expect);
        };
        // Called straight after the start without settling, so this also checks that the first
        // wait runs from the moment the page starts.
        next_at_the_boundary(1);
        for (int n = 1; n <= 6; ++n) {
            EXPECT_FALSE(f.button(n).visible());
            // A palette that goes is hidden and also moved down to y 800, while the one that comes
            // is put at y 700 whatever the artwork said.
            EXPECT_EQ(f.button(n).y(), 800);
        }
        for (int n = 7; n <= 12; ++n) {
            EXPECT_TRUE(f.button(n).visible());
            EXPECT_EQ(f.button(n).y(), 700);
        }
        // Three in all come back to the first.
        next_at_the_boundary(2);
        next_at_the_boundary(0);
        EXPECT_TRUE(f.button(1).visible());
        EXPECT_FALSE(f.button(13).visible());
    }
}

TEST(DrawPage, AColourIsKeptWhileItsPaletteIsHidden) {
    Draw f;
    f.start_draw();
    f.settle();
    test::tap(f.platform, palette_point(3));
    test::tap(f.platform, MORE);
    // Lets the new palette arrive and finish its pop-in before its buttons are used.
    f.settle();
    EXPECT_EQ(f.draw().state().current_palette, 1);
    // Button 3 is hidden now but keeps its chosen frame, since colour and selection belong to the
    // page and not to the palette on show.
    EXPECT_EQ(f.button(3).current_frame(), 2);
    EXPECT_EQ(f.draw().state().current_colour, ColourConstants::PALLETTE_BTN_3);
    test::tap(f.platform, {500, 300});
    EXPECT_TRUE(same_rgb(f.painted(500, 300), ColourConstants::PALLETTE_BTN_3));
    // A colour of the palette on show: the hidden one's selection goes.
    test::tap(f.platform, palette_point(9));
    // Buttons 3 and 9 share the place (300, 700), so the tap also shows that the hidden button no
    // longer takes it.
    EXPECT_EQ(f.button(3).current_frame(), 1);
    EXPECT_EQ(f.button(9).current_frame(), 2);
    EXPECT_EQ(f.draw().state().current_colour, ColourConstants::PALLETTE_BTN_9);
}

// [SECTION] clearing

TEST(DrawPage, NoKeepsThePaintingAndYesClearsItButNotTheLines) {
    Draw f;
    f.start_draw();
    f.settle();
    test::tap(f.platform, palette_point(5));
    // Moves on to palette 1 on purpose: the checks after clearing can then tell a kept palette
    // from one set back to 0.
    test::tap(f.platform, MORE);
    f.stroke({{300, 300}, {500, 300}});
    // A copy of the pixels, so that the later comparison is with the painting as it was and not
    // with the live image.
    Image before = *f.draw().paint().image();
    test::tap(f.platform, RESET);
    EXPECT_TRUE(f.draw().confirm_open());
    test::tap(f.platform, NO);
    EXPECT_FALSE(f.draw().confirm_open());
    EXPECT_EQ(*f.draw().paint().image(), before);
    EXPECT_TRUE(f.traced("canvas_cleared").empty());

    test::tap(f.platform, RESET);
    test::tap(f.platform, YES);
    EXPECT_FALSE(f.draw().confirm_open());
    EXPECT_EQ(f.painted(400, 300).a, 0);
    EXPECT_EQ(f.traced("canvas_cleared").size(), 1u);
    auto& s = f.draw().state();
    // Clearing touches only the paint. Tool, colour and palette must be the ones chosen before,
    // not those of a fresh page.
    EXPECT_EQ(s.current_tool, DrawPage::TOOL_PENCIL);
    EXPECT_EQ(s.current_colour, ColourConstants::PALLETTE_BTN_5);
    EXPECT_EQ(s.current_palette, 1);
    // The line art is still on top, and painting goes on in the same colour.
    Image layer = *Renderer::snapshot(f.draw().drawingHolder(), 1024, 768, Color::white());
    EXPECT_EQ(layer.color_at(400, 100), Color::rgb(INK));
    test::tap(f.platform, {400, 500});
    EXPECT_TRUE(same_rgb(f.painted(400, 500), ColourConstants::PALLETTE_BTN_5));
    // The answers are not heard once the window is closed.
    test::tap(f.platform, YES);
    // This tap lands on the drawing at (412, 400), where Yes was; a second canvas_cleared would
    // mean that the closed window still answers.
    EXPECT_EQ(f.traced("canvas_cleared").size(), 1u);
}

// [SECTION] saving

TEST(DrawPage, SavingKeepsThePaintingAndLineArtOnWhiteUnderNewNames) {
    Draw f;
    f.start_draw();
    f.settle();
    // The stroke is still open when the finger lifts over the save button.
    f.press({300, 300});
    f.move({500, 300});
    f.move({SAVE.x, SAVE.y});
    // Taken before the release, while the stroke is open. The saved file is compared with it pixel
    // by pixel, so the save must include that stroke and use the same white ground.
    Image layer_then = *Renderer::snapshot(f.draw().drawingHolder(), 1024, 768, Color::white());
    f.release(SAVE);
    DisplayObject& save = *f.page->child_by_name("btn_save");
    // The button dims within the release itself; the file is looked for only after the two ticks
    // that follow.
    EXPECT_EQ(save.alpha(), 0.5);
    f.step(2);
    EXPECT_EQ(f.pictures(), std::vector<std::string>{"sample-1.png"});
    auto png = read_png(f.tmp / "pictures/sample-1.png");
    // Stops the test here on failure, since the lines below read through the result.
    ASSERT_TRUE(png.ok()) << png.error();
    ASSERT_EQ(png->width(), 1024);
    ASSERT_EQ(png->height(), 768);
    EXPECT_EQ(*png, layer_then);
    EXPECT_EQ(png->color_at(400, 300), Color::rgb(0xFF8100)) << "the open stroke";
    EXPECT_EQ(png->color_at(400, 100), Color::rgb(INK)) << "the line art";
    // Places where the page shows a button or a backdrop square; white there means that only the
    // layer was drawn. SAVE is among them although the finger was lifted there, so the open stroke
    // must not reach the button.
    for (Point p : {SAVE, BACK, MAGIC, palette_point(1), Point{35, 35}})
        EXPECT_EQ(png->color_at(int(p.x), int(p.y)), Color::white()) << "no button, no backdrop";
    ASSERT_EQ(f.traced("photo_saved").size(), 1u);
    EXPECT_EQ(f.traced("photo_saved")[0]["file"], "sample-1.png");

    // The white flash over everything, the shutter, then the button back.
    DisplayObject* flash = f.platform.stage().child_by_name("save_flash");
    ASSERT_TRUE(flash);
    // The last child of the stage is drawn on top, above the page and its buttons.
    EXPECT_EQ(f.platform.stage().child_index(flash), int(f.platform.stage().num_children()) - 1);
    bool shutter = false;
    for (auto& j : f.traced("sound_play"))
        shutter |= j["file"].get<std::string>().find("camera_sfx") != std::string::npos;
    EXPECT_TRUE(shutter);
    EXPECT_EQ(save.alpha(), 1);
    // The flash has to remove itself; nothing in the test takes it away.
    f.step(31);
    EXPECT_EQ(f.platform.stage().child_by_name("save_flash"), nullptr);

    // Keeps the bytes of the first file, to show that a second save picks a new name and leaves
    // the earlier picture as it was.
    std::string first = test::read_file(f.tmp / "pictures/sample-1.png");
    // One more dot, so that the second picture differs and an overwritten first file would show in
    // the comparison.
    test::tap(f.platform, {600, 500});
    test::tap(f.platform, SAVE);
    f.step(2);
    EXPECT_EQ(f.pictures(), (std::vector<std::string>{"sample-1.png", "sample-2.png"}));
    EXPECT_EQ(test::read_file(f.tmp / "pictures/sample-1.png"), first);
}

TEST(DrawPage, WithoutALibraryTheSaveButtonIsHidden) {
    // Two ways to have no library: no folder configured, and a folder that cannot be made because
    // its parent a_file is a regular file.
    for (const char* folder : {"", "a_file/pictures"}) {
        SCOPED_TRACE(folder);
        test::LogCapture log;
        Options o;
        o.pictures = folder;
        Draw f(o);
        // Written after the fixture is built but before start_draw(), which is where the page
        // finds out whether it has a place to save.
        f.tmp.write("a_file", "x");
        f.start_draw();
        DisplayObject& save = *f.page->child_by_name("btn_save");
        EXPECT_FALSE(save.visible());
        save.set_visible(true);  // even shown, it does nothing
        test::tap(f.platform, SAVE);
        f.step(2);
        EXPECT_TRUE(f.traced("photo_saved").empty());
        // Not even a failure is traced: without a library the tap does not begin a save.
        EXPECT_TRUE(f.traced("photo_failed").empty());
        EXPECT_EQ(log.count_containing({"DrawPage", "the save button is hidden"}), 1u);
    }
}

TEST(DrawPage, AFailedSaveIsLoggedAndLeavesTheButtonDimmedAndDeaf) {
    test::LogCapture log;
    Draw f;
    f.start_draw();
    f.settle();
    // The library was usable when the page started, so the failure below comes from the save
    // itself and not from the check at the start.
    ASSERT_TRUE(f.page->child_by_name("btn_save")->visible());
    // The folder cannot be made any more: a regular file has its name.
    f.tmp.write("pictures", "in the way");
    test::tap(f.platform, SAVE);
    f.step(2);
    ASSERT_EQ(f.traced("photo_failed").size(), 1u);
    EXPECT_EQ(log.count_containing({"DrawPage", "save_error", "pictures"}), 1u);
    EXPECT_EQ(f.page->child_by_name("btn_save")->alpha(), 0.5);
    test::tap(f.platform, SAVE);
    f.step(2);
    // Still one: the dimmed button ignores the second tap, so no further attempt is made.
    EXPECT_EQ(f.traced("photo_failed").size(), 1u);
    // Lists the temporary folder itself, where the regular file is the only entry allowed to
    // remain after the failed save.
    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator(f.tmp.path())) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"pictures"}) << "no temporary is left";
}

// [SECTION] leaving

TEST(DrawPage, CleanUpLeavesNoRegistrationBehind) {
    // The moments at which a page can be left with work under way: an open stroke, running tweens,
    // the flash on the stage, an unfinished save, or an open window.
    enum When { MidStroke, MidPopIn, UnderTheCover, SavePending, ConfirmOpen };
    for (When when : {MidStroke, MidPopIn, UnderTheCover, SavePending, ConfirmOpen}) {
        SCOPED_TRACE(when);
        Draw f;
        // Taken before the page starts, so that what cleanUp() leaves is measured against a
        // fixture without a page.
        auto before = f.counts();
        size_t stage_children = f.platform.stage().num_children();
        f.start_draw();
        // Without the wait the buttons are still growing, which leaves their tweens running for
        // cleanUp() to end.
        if (when != MidPopIn) f.settle();
        if (when == MidStroke) {
            f.press({300, 300});
            f.move({400, 300});
            ASSERT_TRUE(f.draw().stroke_open());
        } else if (when == UnderTheCover) {
            test::tap(f.platform, SAVE);
            f.step(2);
            ASSERT_TRUE(f.platform.stage().child_by_name("save_flash"));
        } else if (when == SavePending) {
            // No extra ticks follow, unlike in the case above, so the save has begun but is not
            // finished when the page goes.
            test::quick_tap(f.platform, SAVE);
            ASSERT_TRUE(f.draw().saving());
        } else if (when == ConfirmOpen) {
            test::tap(f.platform, RESET);
            ASSERT_TRUE(f.draw().confirm_open());
        }
        f.page->cleanUp();
        f.page->remove_from_parent();
        EXPECT_EQ(f.counts(), before);
        EXPECT_EQ(f.platform.stage().num_children(), stage_children);
        // The finger comes up only after the page is gone. Together with the ticks that follow,
        // this gives a forgotten listener or timer the chance to act and be noticed.
        f.release({300, 300});
        f.step(90);
        if (when == SavePending) {
            EXPECT_EQ(f.pictures(), std::vector<std::string>{"sample-1.png"})
                << "the picture is still written";
            // The file is finished without the page, but the page no longer reports it.
            EXPECT_TRUE(f.traced("photo_saved").empty());
        }
        // Checked in all five cases; in the first one the open stroke is dropped at cleanUp() and
        // not finished by the late release.
        EXPECT_TRUE(f.traced("paint_stroke").empty());
    }
}

TEST(DrawPage, BadArtworkIsLoggedAndThePageStillPaints) {
    test::LogCapture log;
    Options o;
    // Four faults at once: a palette button, the more button, the picture and the line art are
    // left out. One log line is expected for each.
    o.missing_buttons = {5};
    o.more = false;
    o.draw_image = false;
    o.draw_lines = false;
    Draw f(o);
    f.start_draw();
    f.settle();
    // Asked of the page directly, because button(5) would dereference the null pointer.
    EXPECT_EQ(f.draw().palette_button(5), nullptr);
    EXPECT_EQ(log.count_containing({"DrawPage", "pallette_btn_5"}), 1u);
    EXPECT_EQ(log.count_containing({"DrawPage", "btn_more"}), 1u);
    EXPECT_EQ(log.count_containing({"DrawPage", "draw_image"}), 1u);
    EXPECT_EQ(log.count_containing({"DrawPage", "draw_lines"}), 1u);
    // The other buttons work; magic paints nothing; the pencil paints.
    test::tap(f.platform, palette_point(6));
    EXPECT_EQ(f.draw().state().current_colour, ColourConstants::PALLETTE_BTN_6);
    test::tap(f.platform, MAGIC);
    f.stroke({{300, 300}, {500, 300}});
    // With no picture to uncover, the magic stroke leaves the canvas clear.
    EXPECT_EQ(f.painted(400, 300).a, 0);
    test::tap(f.platform, palette_point(1));
    // The same stroke again, now with the pencil, which shows that the clear result above came
    // from the missing picture and not from a page that cannot paint.
    f.stroke({{300, 300}, {500, 300}});
    EXPECT_TRUE(same_rgb(f.painted(400, 300), 0xFF8100));
    test::tap(f.platform, BACK);
    // Must hold before the first request is read in the next line.
    ASSERT_EQ(f.requests.size(), 1u);
    EXPECT_EQ(f.requests[0].page_path, "swf/story/story_8");
}
