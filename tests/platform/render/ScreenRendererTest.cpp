#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Random.hpp"
#include "platform/display/Bitmap.hpp"
#include "platform/display/Clip.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Stage.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/render/ScreenRenderer.hpp"
#include "platform/render/SvgLeaf.hpp"
#include "platform/text/TextField.hpp"

using namespace llyfr;

namespace {

std::shared_ptr<Shape> rect(double x, double y, double w, double h, Color c) {
    auto s = std::make_shared<Shape>();
    s->begin_fill(c);
    s->draw_rect(x, y, w, h);
    s->end_fill();
    return s;
}

// Pixels that differ, the top byte left out when the screen has none.
long differing(const Image& a, const Image& b, bool opaque) {
    uint32_t mask = opaque ? 0x00FFFFFFu : 0xFFFFFFFFu;
    long n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & mask) != (b.pixel(x, y) & mask);
    return n;
}

// Opaque to its edges at whole pixels of its own size; stretched, its last row and column are
// partly clear.
const char* OPAQUE_SVG = R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="90">
    <rect width="120" height="90" fill="#2a6"/><circle cx="60" cy="45" r="30" fill="#fc3"/>
    <path d="M0 0 L120 90" stroke="#036" stroke-width="3"/></svg>)";

// Every pixel different, so that a copy from the wrong place shows.
std::shared_ptr<Image> opaque_pattern(int w, int h) {
    auto image = std::make_shared<Image>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->set_pixel(x, y,
                             0xFF000000u | uint32_t(x * 2 % 256) << 16 | uint32_t(y * 3 % 256) << 8 |
                                 uint32_t((x ^ y) & 255));
    image->touch();
    return image;
}

void full_repaint(Stage& stage, Image& out, const Matrix& at) {
    Renderer::ScreenOptions o;
    o.screen = true;
    Renderer::render_screen(stage, PixelTarget::of(out), Color::white(), at, o);
}

// A random tree that changes a little every frame, as pages do: things move, turn, fade,
// hide, change frame, text and pixels, come and go, and are masked. With `covers`, among them
// are large opaque pictures that hide what is under them.
class RandomPage {
public:
    explicit RandomPage(uint64_t seed, bool covers = false) : _rnd(seed) {
        _docs.push_back(SvgDocument::parse(
            std::string_view(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30">
                <ellipse cx="20" cy="15" rx="18" ry="12" fill="#3a8" stroke="#123" stroke-width="2"/>
                <circle cx="14" cy="12" r="3" fill="#fff"/></svg>)"),
            "blob"));
        _docs.push_back(SvgDocument::parse(
            std::string_view(R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24">
                <path d="M2 22 L12 2 L22 22 Z" fill="#e52" fill-opacity="0.7"/></svg>)"),
            "peak"));
        _pixels = std::make_shared<Image>(16, 12, Color::rgb(0x2255AA));
        for (int i = 0; i < 6; ++i) _holders.push_back(add_container(stage));
        for (int i = 0; i < 40; ++i) add_leaf();
        if (!covers) return;
        // A backdrop the size of the stage and a picture on it, between the holders: some
        // drawings lie under them, some above. The changes below may move, turn, fade, hide or
        // take them away, as any other.
        auto holder = std::make_shared<Container>();
        stage.add_child_at(holder, 2);
        auto picture = std::make_shared<SvgLeaf>(SvgDocument::parse(std::string_view(OPAQUE_SVG), "opaque"));
        picture->set_frame({0, 0, 320, 240});
        auto bitmap = std::make_shared<Bitmap>(opaque_pattern(160, 120));
        bitmap->set_position(100, 60);
        for (auto o : {DisplayObjectPtr(picture), DisplayObjectPtr(bitmap)}) {
            holder->add_child(o);
            _objects.push_back(o);
        }
    }

    Stage stage{320, 240};

    void change() {
        int n = 1 + int(_rnd.next() * 3);
        for (int i = 0; i < n; ++i) one_change();
        stage.advance_clips();
    }

private:
    double r(double lo, double hi) { return lo + (hi - lo) * _rnd.next(); }
    size_t pick(size_t n) { return static_cast<size_t>(_rnd.next() * double(n)) % n; }
    Color colour() { return Color{r(0, 1), r(0, 1), r(0, 1), _rnd.next() < 0.3 ? r(0.3, 1) : 1.0}; }

    std::shared_ptr<Container> add_container(Container& into) {
        auto c = std::make_shared<Container>();
        c->set_position(r(-20, 300), r(-20, 220));
        into.add_child(c);
        return c;
    }

    // A clip of four frames, each placing a different shape.
    std::shared_ptr<Clip> frames_clip() {
        struct Make : ChildFactory {
            std::function<DisplayObjectPtr()> f;
            DisplayObjectPtr create() const override { return f(); }
        };
        auto tl = std::make_shared<Timeline>();
        tl->total_frames = 4;
        TimelineLayer layer;
        for (int f = 1; f <= 4; ++f) {
            auto m = std::make_shared<Make>();
            Color c = colour();
            double w = r(5, 30), h = r(5, 30);
            m->f = [c, w, h] { return rect(0, 0, w, h, c); };
            Keyframe k;
            k.frame = f;
            k.child = m;
            k.state.x = r(0, 20);
            layer.keys.push_back(k);
        }
        tl->layers.push_back(layer);
        auto clip = std::make_shared<Clip>(tl);
        clip->stop();
        return clip;
    }

    std::shared_ptr<DisplayObject> leaf() {
        switch (pick(6)) {
            case 0:
                return rect(0, 0, r(4, 60), r(4, 60), colour());
            case 1: {
                auto s = std::make_shared<Shape>();
                s->line_style(r(1, 6), colour());
                s->move_to(0, 0);
                s->curve_to(r(0, 40), r(-20, 20), r(0, 50), r(0, 50));
                return s;
            }
            case 2: {
                auto b = std::make_shared<Bitmap>(_pixels, _rnd.next() < 0.5);
                b->set_scale(r(0.5, 3));
                return b;
            }
            case 3:
                return std::make_shared<SvgLeaf>(_docs[pick(_docs.size())]);
            case 4: {
                auto t = std::make_shared<TextField>();
                t->set_size(r(30, 120), r(14, 40));
                t->set_font("", r(8, 16));
                t->set_text(_rnd.next() < 0.5 ? "Mae'r ci" : "bach a'r haul");
                return t;
            }
            default:
                return frames_clip();
        }
    }

    void add_leaf() {
        auto o = leaf();
        o->set_position(r(-10, 60), r(-10, 60));
        _objects.push_back(o);
        _holders[pick(_holders.size())]->add_child(o);
    }

    void one_change() {
        auto& o = _objects[pick(_objects.size())];
        auto& h = _holders[pick(_holders.size())];
        switch (pick(14)) {
            case 0:
                o->set_position(o->x() + r(-15, 15), o->y() + r(-15, 15));
                break;
            case 1:
                h->set_position(r(-20, 300), r(-20, 220));
                break;
            case 2:
                o->set_rotation(r(0, 360));
                break;
            case 3:
                (_rnd.next() < 0.5 ? static_cast<DisplayObject&>(*o) : *h).set_scale(r(0.3, 2.2));
                break;
            case 4:
                (_rnd.next() < 0.5 ? static_cast<DisplayObject&>(*o) : *h)
                    .set_alpha(r(0, 1) < 0.2 ? 0 : r(0.2, 1));
                break;
            case 5:
                o->set_visible(!o->visible());
                break;
            case 6:
                if (auto* c = dynamic_cast<Clip*>(o.get())) c->goto_and_stop(1 + int(pick(4)));
                break;
            case 7:
                if (auto* t = dynamic_cast<TextField*>(o.get()))
                    t->set_text(_rnd.next() < 0.5 ? "Y Diwedd" : "Darllen eto");
                break;
            case 8:
                h->add_child(o);  // moves it, or raises it within its holder
                break;
            case 9:
                if (o->parent())
                    o->remove_from_parent();
                else
                    h->add_child(o);
                break;
            case 10: {
                // A mask from the tree (an object elsewhere), one outside it, or none.
                double u = _rnd.next();
                if (u < 0.3) {
                    h->set_mask(nullptr);
                } else if (u < 0.6) {
                    h->set_mask(rect(r(0, 40), r(0, 40), r(10, 80), r(10, 80), Color::black()));
                } else if (o.get() != h.get() && !dynamic_cast<Container*>(o.get())) {
                    h->set_mask(o);
                }
                break;
            }
            case 11:
                if (h->mask()) h->mask()->set_position(r(-10, 60), r(-10, 60));
                break;
            case 12:
                for (int i = 0; i < 6; ++i)
                    _pixels->set_pixel(int(pick(16)), int(pick(12)), Image::premultiplied(colour()));
                _pixels->touch();
                break;
            default:
                if (auto* s = dynamic_cast<Shape*>(o.get())) {
                    s->clear();
                    s->begin_fill(colour());
                    s->draw_circle(r(0, 20), r(0, 20), r(3, 25));
                    s->end_fill();
                } else {
                    add_leaf();
                }
                break;
        }
    }

    Random _rnd;
    std::vector<std::shared_ptr<SvgDocument>> _docs;
    std::shared_ptr<Image> _pixels;
    std::vector<std::shared_ptr<Container>> _holders;
    std::vector<std::shared_ptr<DisplayObject>> _objects;
};

}  // namespace

// Every frame painted from damage alone equals the same frame painted whole, for a thousand
// frames of random changes, on an image screen and on an opaque (window-like) one, at the
// design size and scaled. (Four hundred seeds at four scales passed once; these stay.)
TEST(ScreenRenderer, DamageFramesEqualFullRepaints) {
    struct Case {
        uint64_t seed;
        double scale;
        bool opaque;
        bool covers = false;  // opaque pictures among the drawings
    };
    // Seed 126 moves a child of a masked group where the mask hides it, which still changes
    // how Cairo composites the group's other drawings.
    for (Case c : {Case{1, 1.0, false}, Case{2, 1.37, true}, Case{126, 1.25, true}, Case{3, 1.0, false, true},
                   Case{4, 1.25, true, true}}) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        RandomPage page(c.seed, c.covers);
        // As a letterbox maps the stage: whole pixels, the stage's edges on the target's.
        int w = int(std::lround(320 * c.scale)), h = int(std::lround(240 * c.scale));
        const Matrix at = Matrix::scaling(w / 320.0, h / 240.0);
        Image screen(w, h), full(w, h);
        PixelTarget target = PixelTarget::of(screen);
        target.opaque = c.opaque;
        ScreenRenderer renderer(page.stage);
        int partial = 0, still = 0;
        long long covered = 0;
        for (int frame = 0; frame < 1000; ++frame) {
            page.change();
            auto f = renderer.render(target, at);
            partial += f.painted() && !f.full;
            still += !f.painted();
            covered += f.covered;
            full_repaint(page.stage, full, at);
            ASSERT_EQ(differing(screen, full, c.opaque), 0) << "frame " << frame;
        }
        // The comparison means something only when most frames were painted in part.
        EXPECT_GT(partial, 250);
        EXPECT_GT(still, 100) << "frames where nothing shown changed paint nothing";
        if (c.covers) {
            EXPECT_GT(covered, 0) << "opaque pictures stood in for what is under them";
        }
    }
}

// What a frame paints: nothing when nothing shown changed, and little more than where the
// change was and is.
TEST(ScreenRenderer, PaintsWhereSomethingChangedAndNowhereElse) {
    struct Case {
        const char* what;
        std::function<void(Shape&)> change;
        std::vector<Rect> must_cover;  // design units (the stage is drawn at its own size)
    };
    const Rect was{100, 100, 20, 20};
    const Case cases[] = {
        {"nothing", [](Shape&) {}, {}},
        {"the same position again", [](Shape& s) { s.set_position(100, 100); }, {}},
        {"the same alpha again", [](Shape& s) { s.set_alpha(1); }, {}},
        {"a move", [](Shape& s) { s.set_x(300); }, {was, {300, 100, 20, 20}}},
        {"hidden", [](Shape& s) { s.set_visible(false); }, {was}},
        {"faded", [](Shape& s) { s.set_alpha(0.5); }, {was}},
        {"drawn again",
         [](Shape& s) {
             s.clear();
             s.begin_fill(Color::black());
             s.draw_rect(0, 0, 40, 40);
             s.end_fill();
         },
         {{100, 100, 40, 40}}},
        {"taken away", [](Shape& s) { s.remove_from_parent(); }, {was}},
    };
    for (const Case& c : cases) {
        Stage stage;
        auto picture = std::make_shared<Image>(1024, 768, Color::rgb(0x88AACC));
        stage.add_child(std::make_shared<Bitmap>(picture));
        auto shape = rect(0, 0, 20, 20, Color::rgb(0xCC3311));
        shape->set_position(100, 100);
        stage.add_child(shape);
        Image screen(1024, 768);
        ScreenRenderer renderer(stage);
        ASSERT_TRUE(renderer.render(PixelTarget::of(screen), Matrix{}).full) << "the first frame is whole";

        c.change(*shape);
        auto f = renderer.render(PixelTarget::of(screen), Matrix{});
        if (c.must_cover.empty()) {
            EXPECT_FALSE(f.painted()) << c.what;
            continue;
        }
        ASSERT_TRUE(f.painted()) << c.what;
        EXPECT_FALSE(f.full) << c.what;
        long long needed = 0;
        for (const Rect& m : c.must_cover) {
            PixelRect need = PixelRect::covering(m);
            needed += need.area();
            bool covered = false;
            for (auto& r : f.rects) covered = covered || r.intersected(need) == need;
            EXPECT_TRUE(covered) << c.what;
        }
        EXPECT_LT(f.pixels, needed * 2 + 4000) << c.what << ": little more than that";
    }
}

// [SECTION] opaque covers

// An opaque picture over part of the screen, with drawings under it and above it that change
// every frame: a shape in the middle of it, a blinking shape on top, a turned picture moving
// across its edge. Each frame painted from damage equals a full repaint without the shortcut,
// to the bit. Only what is copied or filled exactly, straight into the screen and fully
// opaque where the rectangle lies, stands in for what is under it.
TEST(ScreenRenderer, AnOpaqueDrawingHidesWhatIsUnderItExactly) {
    // Whether the drawing stands in for what is under it, on a screen at the stage's size and on
    // one scaled by 1.25.
    enum Covers { Never, Always, Unscaled };
    struct Case {
        const char* what;
        Covers covers;
        // Makes the cover inside `holder` (at 40, 30 on the stage, 120 x 90 or so).
        std::function<std::shared_ptr<DisplayObject>(Container& holder)> make;
        std::function<void(DisplayObject& cover, int frame)> each_frame = nullptr;
    };
    auto svg = [] {
        return std::make_shared<SvgLeaf>(SvgDocument::parse(std::string_view(OPAQUE_SVG), "opaque"));
    };
    auto bitmap = [] { return std::make_shared<Bitmap>(opaque_pattern(120, 90)); };
    const Case cases[] = {
        {"a picture on whole pixels", Always, [&](Container&) { return svg(); }},
        // Upright cached pictures are put on the nearest whole pixels, so this one is copied too.
        {"a picture at a fraction of a pixel", Always,
         [&](Container&) {
             auto s = svg();
             s->set_position(0.4, 0.7);
             return s;
         }},
        {"a picture at a scale it keeps", Always,
         [&](Container&) {
             auto s = svg();
             s->set_scale(1.3);
             return s;
         }},
        {"a picture turned a little", Never,
         [&](Container&) {
             auto s = svg();
             s->set_rotation(2);
             return s;
         }},
        {"a picture whose scale changes every frame", Never, [&](Container&) { return svg(); },
         [](DisplayObject& c, int frame) { c.set_scale(1.1 + 0.01 * frame); }},
        {"a bitmap on whole pixels", Unscaled, [&](Container&) { return bitmap(); }},
        {"a bitmap at a fraction of a pixel", Never,
         [&](Container&) {
             auto b = bitmap();
             b->set_x(0.5);
             return b;
         }},
        {"a bitmap stretched", Never,
         [&](Container&) {
             auto b = bitmap();
             b->set_scale(1.5);
             return b;
         }},
        {"a bitmap with one clear pixel under the blinking shape", Never,
         [&](Container&) {
             auto b = bitmap();
             b->image()->set_pixel(60, 45, 0);
             b->image()->touch();
             return b;
         }},
        {"a picture in a faded container", Never,
         [&](Container& holder) {
             holder.set_alpha(0.99);
             return svg();
         }},
        {"a picture in a masked container", Never,
         [&](Container& holder) {
             // Beside the holder, so on the stage: a window inside the picture.
             holder.set_mask(rect(60, 45, 80, 60, Color::black()));
             return svg();
         }},
        // Scaled, its edges fall between pixels: a rectangle that meets one takes in all of it.
        {"an opaque fill", Unscaled, [&](Container&) { return rect(0, 0, 120, 90, Color::rgb(0x336699)); }},
        {"a fill not quite opaque", Never,
         [&](Container&) { return rect(0, 0, 120, 90, Color::rgb(0x336699, 0.99)); }},
    };
    auto peak =
        SvgDocument::parse(std::string_view(R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24">
            <path d="M2 22 L12 2 L22 22 Z" fill="#e52" fill-opacity="0.7"/></svg>)"),
                           "peak");
    for (const Case& c : cases) {
        for (double scale : {1.0, 1.25}) {
            SCOPED_TRACE(std::string(c.what) + " at scale " + std::to_string(scale));
            Stage stage(320, 240);
            stage.add_child(rect(0, 0, 320, 240, Color::rgb(0xDDEEFF, 0.8)));
            auto under = std::make_shared<Shape>();
            stage.add_child(under);
            auto holder = std::make_shared<Container>();
            holder->set_position(40, 30);
            stage.add_child(holder);
            auto cover = c.make(*holder);
            holder->add_child(cover);
            auto blink = rect(0, 0, 6, 6, Color::rgb(0xCC2200));
            blink->set_position(97, 72);  // over the cover's (60, 45)
            stage.add_child(blink);
            auto turned = std::make_shared<SvgLeaf>(peak);
            turned->set_rotation(30);
            stage.add_child(turned);

            int w = int(std::lround(320 * scale)), h = int(std::lround(240 * scale));
            const Matrix at = Matrix::scaling(w / 320.0, h / 240.0);
            Image screen(w, h), full(w, h);
            ScreenRenderer renderer(stage);
            long long covered = 0, partly = 0;
            for (int frame = 0; frame < 24; ++frame) {
                under->clear();
                under->begin_fill(Color::rgb(frame % 2 ? 0xFF0000 : 0x0000FF));
                under->draw_circle(100 + frame % 5, 75, 8);
                under->end_fill();
                blink->set_visible(frame % 3 != 0);
                turned->set_position(140 + 3 * frame, 50);  // across the right edge at 160
                if (c.each_frame) c.each_frame(*cover, frame);
                auto f = renderer.render(PixelTarget::of(screen), at);
                covered += f.covered;
                partly += f.covered > 0 && f.covered < f.pixels;
                full_repaint(stage, full, at);
                ASSERT_EQ(differing(screen, full, false), 0) << "frame " << frame;
            }
            auto whole = renderer.render(PixelTarget::of(screen), at, true);
            EXPECT_EQ(whole.covered, 0) << "the whole screen is not hidden";
            full_repaint(stage, full, at);
            EXPECT_EQ(differing(screen, full, false), 0) << "painted whole";
            const bool covers = c.covers == Always || (c.covers == Unscaled && scale == 1.0);
            EXPECT_EQ(covered > 0, covers);
            if (covers) {
                EXPECT_GT(partly, 0) << "rectangles beyond the cover are painted as before";
            }
        }
    }
}

// A full-screen opaque picture (a settings screen, a game's backdrop) hides the page under it:
// whatever changes there paints nothing but the picture, and the whole screen is copied. While
// it fades in, or slides between pixels, the page is painted under it as before.
TEST(ScreenRenderer, AFullScreenOpaquePictureHidesThePageUnderIt) {
    struct Case {
        const char* what;
        double alpha, x;
        bool covers;
    };
    for (Case c :
         {Case{"still", 1, -4, true}, Case{"fading", 0.5, -4, false}, Case{"sliding", 1, -4.5, false}}) {
        SCOPED_TRACE(c.what);
        Stage stage(320, 240);
        auto page = std::make_shared<Shape>();
        stage.add_child(page);
        auto overlay = std::make_shared<Bitmap>(opaque_pattern(330, 250));
        overlay->set_position(c.x, -4);
        overlay->set_alpha(c.alpha);
        stage.add_child(overlay);
        Image screen(320, 240), full(320, 240);
        ScreenRenderer renderer(stage);
        for (int frame = 0; frame < 4; ++frame) {
            page->clear();
            page->begin_fill(Color::rgb(0xFF0000));
            page->draw_circle(50 + 20 * frame, 60, 30);
            page->end_fill();
            auto f = renderer.render(PixelTarget::of(screen), Matrix{});
            EXPECT_EQ(f.covered, c.covers ? f.pixels : 0) << "frame " << frame;
            full_repaint(stage, full, Matrix{});
            ASSERT_EQ(differing(screen, full, false), 0) << "frame " << frame;
        }
    }
}
