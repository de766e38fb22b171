#pragma once
// A game page started as the page loader starts one, on library symbols made in code: the
// page's symbol (the back button at (60, 50), the restart button at (964, 50), both 80 px
// squares round their points, and the congratulation window: a full-screen backdrop, two text
// fields, "Yes" at (412, 500) and "No" at (612, 500), 160 x 60 buttons round their points, each
// a two-frame symbol with its label). The sounds are silent clips; the texts come from the
// sample book's language files.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "book/activities/ActivityPage.hpp"
#include "book/buttons/BasicButton.hpp"
#include "book/navigation/NewPageEvent.hpp"
#include "book/navigation/PageTypeRegistry.hpp"
#include "book/settings/GlobalVars.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "platform/Platform.hpp"
#include "platform/audio/SoundLoader.hpp"
#include "platform/bundle/BundleInstances.hpp"
#include "platform/bundle/SymbolFactory.hpp"
#include "platform/display/Shape.hpp"
#include "platform/text/TextField.hpp"
#include "support/SilentWav.hpp"
#include "support/TempFolder.hpp"
#include "support/Touch.hpp"
#include "support/Traced.hpp"

namespace llyfr::test {

class MadeBy : public ChildFactory {
public:
    explicit MadeBy(std::function<DisplayObjectPtr()> make) : _make(std::move(make)) {}
    DisplayObjectPtr create() const override { return _make(); }

private:
    std::function<DisplayObjectPtr()> _make;
};

// A filled rectangle of w x h centred on its origin.
inline DisplayObjectPtr box(double w, double h, uint32_t rgb = 0x808080) {
    auto s = std::make_shared<Shape>();
    s->begin_fill(Color::rgb(rgb));
    s->draw_rect(-w / 2, -h / 2, w, h);
    s->end_fill();
    return s;
}

// A clip of `frames` frames holding a centred box: something that takes taps.
inline std::shared_ptr<Clip> clip_with_box(int frames, double w, double h, const std::string& name = {}) {
    auto c = std::make_shared<Clip>(frames);
    c->add_child(box(w, h));
    if (!name.empty()) c->set_name(name);
    return c;
}

struct GameFixture {
    Platform platform;
    std::shared_ptr<BundleInstances> instances = std::make_shared<BundleInstances>();
    book::PageTypeRegistry registry;
    std::shared_ptr<Clip> root = std::make_shared<Clip>();
    std::shared_ptr<book::ActivityPage> page;
    std::vector<book::NewPageObject> requests;

    static PlatformConfig config(double fps) {
        PlatformConfig c;
        c.ticks_per_second = fps;
        return c;
    }
    // `library`: whether the library has the pages' symbols and sounds.
    explicit GameFixture(double fps = 30, bool library = true) : GameFixture(config(fps), library) {}
    GameFixture(const PlatformConfig& c, bool library) : platform(c) {
        platform.trace().set_capture(true);
        book::add_book_page_types(registry);
        if (!library) return;
        for (const char* symbol : {"SpotTheDifPage", "ShapePage"}) define_page_symbol(symbol);
        for (const char* sound : {"spot_cy", "spot_en", "jigsaw_cy", "jigsaw_en", "jigsaw_win_sfx"}) {
            auto wav = silent_wav(3000);
            platform.sounds().add(
                sound, SoundLoader::decode_bytes(sound, std::vector<uint8_t>(wav.begin(), wav.end())).sound);
        }
    }
    ~GameFixture() { book::GlobalVars::static_language = book::GlobalVars::LANG_CY; }

    std::shared_ptr<SymbolFactory> symbol(const std::string& name, std::shared_ptr<Timeline> t) {
        return std::make_shared<SymbolFactory>(name, std::move(t), instances);
    }
    static void place(Timeline& t, std::shared_ptr<const ChildFactory> child, const std::string& name,
                      double x = 0, double y = 0) {
        TimelineLayer layer;
        Keyframe k;
        k.child = std::move(child);
        k.name = name;
        k.state.x = x;
        k.state.y = y;
        layer.keys.push_back(k);
        t.layers.push_back(layer);
    }
    static std::shared_ptr<ChildFactory> text_field(double w, double h) {
        return std::make_shared<MadeBy>([w, h] {
            auto tf = std::make_shared<TextField>();
            tf->set_size(w, h);
            return tf;
        });
    }
    void define_page_symbol(const std::string& name) {
        auto button = std::make_shared<Timeline>();
        button->total_frames = 2;
        place(*button, std::make_shared<MadeBy>([] { return box(160, 60, 0xF39A3D); }), "");
        place(*button, text_field(150, 40), "btn_txt", -75, -20);
        auto button_symbol = symbol("GameButton", button);

        auto window = std::make_shared<Timeline>();
        place(*window, std::make_shared<MadeBy>([] {
            auto bg = std::make_shared<Clip>();
            auto s = std::make_shared<Shape>();
            s->begin_fill(Color::rgb(0x000000));
            s->draw_rect(0, 0, 1024, 768);
            s->end_fill();
            bg->add_child(s);
            return bg;
        }),
              "warning_bg");
        place(*window, text_field(400, 50), "congratulation_title", 312, 250);
        place(*window, text_field(400, 50), "congratulation_text", 312, 320);
        place(*window, button_symbol, "yes_btn", 412, 500);
        place(*window, button_symbol, "no_btn", 612, 500);

        auto page = std::make_shared<Timeline>();
        auto round_button = std::make_shared<MadeBy>([] { return clip_with_box(1, 80, 80); });
        place(*page, round_button, "btn_back", 60, 50);
        place(*page, round_button, "reset_button", 964, 50);
        place(*page, symbol("Window", window), "congratulation_window");
        platform.symbols().define(name, symbol(name, page));
    }

    static XmlDocument language_file(const std::string& language) {
        return *XmlDocument::parse(
            read_file(std::string(LLYFR_SOURCE_DIR) + "/books/sample/xml/language_" + language + ".xml"),
            "language_" + language + ".xml");
    }

    // Makes the page of `type` and starts it on `root`, with `page_attrs` on the page element.
    void start(const char* type, const std::string& page_attrs = "back_page=\"swf/story/story_2\"",
               const std::string& language = "cy") {
        // The sound players choose the language's sounds by the store's language.
        book::GlobalVars::static_language = language;
        book::PageContext ctx;
        ctx.asset_swf = root;
        ctx.page_xml = std::make_shared<const book::PageDescription>(book::PageDescription::parse(
            "<settings><page type=\"" + std::string(type) + "\" " + page_attrs + "/></settings>",
            "swf/games/game_" + language + ".xml"));
        ctx.language = language;
        ctx.langXML = language_file(language);
        page = std::dynamic_pointer_cast<book::ActivityPage>(registry.create(type, platform));
        ASSERT_TRUE(page);
        platform.stage().add_child(page);
        page->add_event_listener(book::NewPageEvent::NEW_PAGE, [this](Event& e) {
            requests.push_back(static_cast<book::NewPageEvent&>(e).event_object);
        });
        page->init(ctx);
    }

    void step(int n = 1) { ticks(platform, n); }
    // The point of `o`'s origin on the stage.
    static Point at(const DisplayObject& o) { return o.parent()->local_to_global({o.x(), o.y()}); }
    void tap_on(const DisplayObject& o) { tap(platform, at(o)); }
    // A finger's drag, a tick at each part: pressed where the pointer has moved to, moved, let go
    // where it has moved to.
    void press(Point p) {
        platform.input().move(p);
        platform.input().press(p);
        step();
    }
    void move(Point p) {
        platform.input().move(p);
        step();
    }
    void release(Point p) {
        platform.input().move(p);
        platform.input().release(p);
        step();
    }
    // Pressed at `from`, carried to `to` in three ticks and let go there.
    void carry(Point from, Point to) {
        press(from);
        for (int i = 1; i <= 3; ++i)
            move({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
        release(to);
    }
    DisplayObject& part(const std::string& path) {
        DisplayObject* o = page->find(path);
        EXPECT_TRUE(o) << path;
        return *o;
    }

    // The events of `kind` traced so far.
    std::vector<nlohmann::json> traced(const std::string& kind) {
        return test::traced(platform.trace(), kind);
    }
    size_t win_sounds() {
        size_t n = 0;
        for (auto& j : traced("sound_play"))
            if (j["file"].get<std::string>().find("jigsaw_win_sfx") != std::string::npos) n++;
        return n;
    }

    // What the page registered, to compare before it and after its cleanUp.
    struct Counts {
        size_t ticks, calls, tweens, stage_listeners;
        bool operator==(const Counts&) const = default;
    };
    Counts counts() {
        return {platform.scheduler().tick_listener_count(), platform.scheduler().pending_call_count(),
                platform.tweens().active_count(), platform.stage().event_listener_count()};
    }
};

inline void PrintTo(const GameFixture::Counts& c, std::ostream* os) {
    *os << "{ticks " << c.ticks << ", calls " << c.calls << ", tweens " << c.tweens << ", stage "
        << c.stage_listeners << "}";
}

}  // namespace llyfr::test
