#pragma once
// A page of the book's own types started as the page loader starts one: a bundle built in code
// whose scene holds the named clips (two frames each, a box to tap), a catalogue, a settings
// store, the library's parts and a title sound in a temporary book.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "book/navigation/NewPageEvent.hpp"
#include "book/navigation/PageNodes.hpp"
#include "book/navigation/PageTypeRegistry.hpp"
#include "book/page/BasicPage.hpp"
#include "book/page/SwipeParts.hpp"
#include "book/settings/GlobalVars.hpp"
#include "book/settings/ReadAlong.hpp"
#include "book/shell/BookPageTypes.hpp"
#include "platform/Platform.hpp"
#include "platform/audio/SoundLoader.hpp"
#include "support/SilentWav.hpp"
#include "support/TempFolder.hpp"
#include "support/Touch.hpp"

namespace llyfr::test {

struct CustomPageFixture {
    static constexpr double TITLE_MS = 2000;

    TempFolder book, data;
    Platform platform;
    book::GlobalVars vars{platform};
    book::PageNodes nodes;
    book::PageTypeRegistry registry;
    std::shared_ptr<Clip> root = std::make_shared<Clip>();
    std::shared_ptr<Clip> scene = std::make_shared<Clip>(50);
    std::shared_ptr<book::BasicPage> page;
    std::vector<book::NewPageObject> requests;
    // The book's read-along helps, handed to the page when set.
    book::ReadAlong* read_along = nullptr;

    static PlatformConfig config(const TempFolder& book, const TempFolder& data, double fps = 30,
                                 uint64_t seed = 1) {
        book.write("audio/cy/title.mp3", silent_wav(TITLE_MS));
        book.write("audio/en/title.mp3", silent_wav(TITLE_MS));
        PlatformConfig c;
        c.book_dir = book.path();
        c.data_dir = data.path();
        c.ticks_per_second = fps;
        c.seed = seed;
        return c;
    }
    explicit CustomPageFixture(double fps = 30, uint64_t seed = 1) : platform(config(book, data, fps, seed)) {
        platform.trace().set_capture(true);
        vars.init();
        define_story_parts(platform.symbols());
        add_sound("find_obj_cy", 800);
        nodes.init(*XmlDocument::parse(
            R"(<settings><menu_buttons><button visible="yes" submenu_node="story"/></menu_buttons><story>
               <page path="swf/story/title"/><page path="swf/story/story_1"/><page path="swf/story/end"/>
               <page path="swf/story/bones"/></story></settings>)",
            "xml/settings.xml"));
        book::add_book_page_types(registry);
        scene->set_name("scene");
        root->add_child(scene);
    }
    // A clip of the scene with two frames (Welsh, English) and a 100 x 60 box at (x, y).
    std::shared_ptr<Clip> part(const char* name, double x, double y) {
        auto c = std::make_shared<Clip>(2);
        c->set_name(name);
        c->add_child(BoxFactory(100, 60, 0x808080).create());
        c->set_position(x, y);
        scene->add_child(c);
        return c;
    }
    // A talking clip or effect of the library, silent, `ms` long.
    void add_sound(const std::string& name, double ms) {
        auto wav = silent_wav(ms);
        platform.sounds().add(
            name, SoundLoader::decode_bytes(name, std::vector<uint8_t>(wav.begin(), wav.end())).sound);
    }
    // `body`: the description's elements after its page element (anims, texts).
    void start(const char* type, const std::string& at, const std::string& page_attrs,
               const std::string& language = "cy", const std::string& body = "") {
        vars.set_language(language);
        nodes.set_current_page(at);
        book::PageContext ctx;
        ctx.asset_swf = root;
        ctx.page_xml = std::make_shared<const book::PageDescription>(book::PageDescription::parse(
            "<settings><page type=\"" + std::string(type) + "\" " + page_attrs + "/>" + body + "</settings>",
            at + "_" + language + ".xml"));
        ctx.page_node = &nodes;
        ctx.language = language;
        ctx.global_vars = &vars;
        ctx.read_along = read_along;
        page = std::dynamic_pointer_cast<book::BasicPage>(registry.create(type, platform));
        ASSERT_TRUE(page);
        platform.stage().add_child(page);
        page->add_event_listener(book::NewPageEvent::NEW_PAGE, [this](Event& e) {
            requests.push_back(static_cast<book::NewPageEvent&>(e).event_object);
        });
        page->init(ctx);
    }
    void step(int n = 1) { test::ticks(platform, n); }
    void tap(const Clip& c) { test::tap(platform, {c.x() + 50, c.y() + 30}); }
    std::vector<nlohmann::json> plays(const std::string& channel) {
        std::vector<nlohmann::json> out;
        for (auto& line : platform.trace().captured()) {
            auto j = nlohmann::json::parse(line);
            if (j["event"] == "sound_play" && j["channel"] == channel) out.push_back(j);
        }
        return out;
    }
};

}  // namespace llyfr::test
