#pragma once
// The small book of tests/data/books/nav and the trivial page types its descriptions name,
// for the page loader's and Main's tests. Every page records what happens to it.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "book/navigation/IPageHolder.hpp"
#include "book/navigation/NewPageEvent.hpp"
#include "book/navigation/PageTypeRegistry.hpp"
#include "platform/Platform.hpp"
#include "platform/display/Shape.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/render/Renderer.hpp"
#include "support/TempFolder.hpp"
#include "support/Traced.hpp"

namespace llyfr::test {

inline const std::string NAV_BOOK = std::string(LLYFR_TEST_DATA) + "/books/nav";

// What the pages of one test did, in order.
struct PageJournal {
    struct Init {
        std::string type;
        book::PageContext context;
        Seconds time = 0;
    };
    std::vector<Init> inits;
    int cleanups = 0;
    std::vector<std::string> switches;
};

// Shows its bundle and, like a story page, previews of its neighbours beside it: cyan at
// x -W, magenta at x +W.
class ColourPage : public book::IPageHolder, public book::ISwipeSwitches {
public:
    static constexpr uint32_t LEFT_PREVIEW = 0x00FFFF;
    static constexpr uint32_t RIGHT_PREVIEW = 0xFF00FF;

    ColourPage(Platform& platform, PageJournal& journal, std::string type)
        : _platform(platform), _journal(journal), _type(std::move(type)) {}

    void init(const book::PageContext& context) override {
        _journal.inits.push_back({_type, context, _platform.scheduler().now()});
        if (context.asset_swf) add_child(context.asset_swf);
        int w = _platform.stage().stage_width(), h = _platform.stage().stage_height();
        for (auto [x, colour] : {std::pair{-w, LEFT_PREVIEW}, std::pair{w, RIGHT_PREVIEW}}) {
            auto s = std::make_shared<Shape>();
            s->begin_fill(Color::rgb(colour));
            s->draw_rect(0, 0, w, h);
            s->end_fill();
            s->set_x(x);
            add_child(s);
        }
    }
    void cleanUp() override { ++_journal.cleanups; }
    book::ISwipeSwitches* swipe_switches() override { return this; }
    void highlights_on() override { _journal.switches.push_back("highlights_on"); }
    void highlights_off() override { _journal.switches.push_back("highlights_off"); }
    void voiceover_on() override { _journal.switches.push_back("voiceover_on"); }
    void voiceover_off() override { _journal.switches.push_back("voiceover_off"); }

    // A page's own request, raised travelling as pages do.
    void ask(const std::string& path, const std::string& transition = "instant", Seconds speed = 1) {
        book::NewPageEvent e(book::NewPageEvent::NEW_PAGE, book::NewPageObject(path, transition, true, speed),
                             true);
        dispatch_event(e);
    }

protected:
    Platform& _platform;
    PageJournal& _journal;
    std::string _type;
};

// Asks for a page while it starts (which nobody hears), has no swipe layer, and holds a
// 100 x 100 corner that keeps releases to itself, as a button does.
class Requester : public ColourPage {
public:
    using ColourPage::ColourPage;
    void init(const book::PageContext& context) override {
        ColourPage::init(context);
        ask("swf/story/page_3");
        auto corner = std::make_shared<Container>();
        auto s = std::make_shared<Shape>();
        s->begin_fill(Color::rgb(0x202020));
        s->draw_rect(0, 0, 100, 100);
        s->end_fill();
        corner->add_child(s);
        corner->add_event_listener(pointer::UP, [](Event& e) { e.stop_propagation(); });
        add_child(corner);
    }
    book::ISwipeSwitches* swipe_switches() override { return nullptr; }
};

inline void add_test_page_types(book::PageTypeRegistry& registry, Platform& platform, PageJournal& journal) {
    for (const char* name : {"ColourPage", "BasicPage"})
        registry.add(name, [&platform, &journal, name](Platform&) {
            return std::make_shared<ColourPage>(platform, journal, name);
        });
    registry.add("Requester", [&platform, &journal](Platform&) {
        return std::make_shared<Requester>(platform, journal, "Requester");
    });
}

// The trace lines of one kind, parsed.
inline std::vector<nlohmann::json> traced(Platform& platform, const std::string& kind) {
    return test::traced(platform.trace(), kind);
}

inline std::vector<std::string> page_views(Platform& platform) {
    std::vector<std::string> out;
    for (auto& j : traced(platform, "page_view")) out.push_back(j["path"]);
    return out;
}

inline Image screen(Platform& platform) {
    Image img(platform.stage().stage_width(), platform.stage().stage_height());
    Renderer::render_screen(platform.stage(), img, Color::white());
    return img;
}

// The straight colour of one pixel as 0xRRGGBB.
inline uint32_t rgb_at(const Image& img, int x, int y) { return img.color_at(x, y).to_rgb(); }

inline bool near_rgb(uint32_t a, uint32_t b, int tolerance = 3) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tolerance) return false;
    return true;
}

inline uint32_t blend(uint32_t under, uint32_t over, double alpha) {
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
        double u = (under >> s) & 0xFF, o = (over >> s) & 0xFF;
        out |= static_cast<uint32_t>(std::lround(u * (1 - alpha) + o * alpha)) << s;
    }
    return out;
}

}  // namespace llyfr::test
