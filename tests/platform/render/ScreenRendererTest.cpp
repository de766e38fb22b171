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

void full_repaint(Stage& stage, Image& out, const Matrix& at) {
    Renderer::ScreenOptions o;
    o.screen = true;
    Renderer::render_screen(stage, PixelTarget::of(out), Color::white(), at, o);
}

// A random tree that changes a little every frame, as pages do: things move, turn, fade,
// hide, change frame, text and pixels, come and go, and are masked.
class RandomPage {
public:
    explicit RandomPage(uint64_t seed) : _rnd(seed) {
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
    };
    // Seed 126 moves a child of a masked group where the mask hides it, which still changes
    // how Cairo composites the group's other drawings.
    for (Case c : {Case{1, 1.0, false}, Case{2, 1.37, true}, Case{126, 1.25, true}}) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        RandomPage page(c.seed);
        // As a letterbox maps the stage: whole pixels, the stage's edges on the target's.
        int w = int(std::lround(320 * c.scale)), h = int(std::lround(240 * c.scale));
        const Matrix at = Matrix::scaling(w / 320.0, h / 240.0);
        Image screen(w, h), full(w, h);
        PixelTarget target = PixelTarget::of(screen);
        target.opaque = c.opaque;
        ScreenRenderer renderer(page.stage);
        int partial = 0, still = 0;
        for (int frame = 0; frame < 1000; ++frame) {
            page.change();
            auto f = renderer.render(target, at);
            partial += f.painted() && !f.full;
            still += !f.painted();
            full_repaint(page.stage, full, at);
            ASSERT_EQ(differing(screen, full, c.opaque), 0) << "frame " << frame;
        }
        // The comparison means something only when most frames were painted in part.
        EXPECT_GT(partial, 250);
        EXPECT_GT(still, 100) << "frames where nothing shown changed paint nothing";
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
