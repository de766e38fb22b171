/*
 * Builds a small, known page so that tests can check what PageAssetSetup does with a page
 * description. start() wraps fragments of anim and button elements in XML, has the registry create
 * a TestPage, and calls its init, which hands the clips and the description to asset_control. A
 * test then moves time or touches the stage and reads the clips, along with the records kept by
 * listeners that start() attached. The clips exist from construction, so a test can alter them
 * before start(); between two starts in one test, reset() must run.
 */
#pragma once
// A page type registered by the test that owns a binder, offers change_page (a travelling
// new_page_event, as a page loader hears it) and a bone sticker; a tiny bundle built in code;
// and a settings store in a temporary data folder.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "book/navigation/IPageHolder.hpp"
#include "book/navigation/NewPageEvent.hpp"
#include "book/navigation/PageNodes.hpp"
#include "book/navigation/PageTypeRegistry.hpp"
#include "book/navigation/RefreshPageEvent.hpp"
#include "book/page/IOwningPage.hpp"
#include "book/page/PageAssetSetup.hpp"
#include "book/settings/GlobalVars.hpp"
#include "platform/Platform.hpp"
#include "platform/display/Shape.hpp"
#include "platform/input/PointerEvent.hpp"
#include "support/LogCapture.hpp"
#include "support/TempFolder.hpp"
#include "support/Touch.hpp"

namespace llyfr::test {

using namespace llyfr::book;

class TestPage : public IPageHolder, public IOwningPage {
public:
    static constexpr const char* TYPE = "TestPage";
    explicit TestPage(Platform& platform) : asset_control(platform), _platform(platform) {}

    // Set before init: the catalogue is not part of these tests.
    int page_num = 3;
    // The frame action made here only stores this, so sticker_plays may be constructed after it.
    std::shared_ptr<Clip> sticker = make_sticker();
    std::vector<std::string> sticker_plays;  // one entry per run of the found animation

    // A page node, when the context has one, overrides page_num; start() sets none, so the number
    // it assigned stays. The sticker becomes a child before the binder runs, so its final place on
    // top is the binder's doing.
    void init(const PageContext& context) override {
        if (context.page_node) page_num = context.page_node->current_page_num();
        description = context.page_xml;
        add_child(sticker);
        asset_control.init(_platform.stage(), *this, context.asset_swf, description, context.language,
                           *context.global_vars, page_num);
    }
    void cleanUp() override { asset_control.cleanUp(); }

    Container& page_display() override { return *this; }
    void change_page(const std::string& path, const std::string& transition, bool hide_toolbar,
                     Seconds trans_speed) override {
        NewPageEvent e(NewPageEvent::NEW_PAGE, NewPageObject(path, transition, hide_toolbar, trans_speed),
                       true);
        dispatch_event(e);
    }
    Clip* bone_found_mc() override { return sticker.get(); }

    std::shared_ptr<const PageDescription> description;
    PageAssetSetup asset_control;

private:
    // Frame 1 stops the clip, so it rests there until played. Each run passes frame 2 once and
    // adds one entry to sticker_plays, whatever the other frames do.
    std::shared_ptr<Clip> make_sticker() {
        auto s = std::make_shared<Clip>(10);
        s->set_name("bone_found_mc");
        s->set_frame_action(1, [](Clip& c) { c.stop(); });
        s->set_frame_action(2, [this](Clip&) { sticker_plays.push_back("found"); });
        return s;
    }
    Platform& _platform;
};

inline void add_square(Container& c, double x, double y, double size) {
    auto s = std::make_shared<Shape>();
    s->begin_fill(Color::rgb(0x88AA44));
    s->draw_rect(x, y, size, size);
    s->end_fill();
    c.add_child(s);
}

// The name set here is what a path such as "scene.cow" is matched against. The clip is owned by
// both the parent and the caller.
inline std::shared_ptr<Clip> named_clip(Container& parent, const char* name, int frames,
                                        std::vector<FrameLabel> labels = {}) {
    auto c = std::make_shared<Clip>(frames, std::move(labels));
    c->set_name(name);
    parent.add_child(c);
    return c;
}

// The order of the first members matters: make_platform() reads data.path() and make_store()
// dereferences platform. Destruction runs in reverse, so the page goes before the store, the
// platform and the folder.
struct BinderFixture : ::testing::Test {
    TempFolder data;
    std::unique_ptr<Platform> platform = make_platform();
    std::unique_ptr<GlobalVars> global_vars = make_store();
    PageTypeRegistry registry;
    std::shared_ptr<TestPage> page;

    // The bundle: root > scene (100 frames, labelled) > cow (20 frames), seed_btn (35) > seed;
    // root > sound_storage > moo (30 frames, "end_sound" at 20). Squares make them touchable:
    // cow at (300, 200) size 80, seed_btn at (600, 400) size 60.
    std::shared_ptr<Clip> root, scene, cow, seed_btn, seed, sound_storage, moo;

    std::vector<NewPageObject> requests;
    std::vector<std::string> page_heard;  // touches that reached the page
    int lang_changes = 0;
    // Read inside the CHANGE_LANG listener, so it shows what the store held at the moment the
    // event rose.
    std::string language_at_change;

    // Capture starts after the store has been opened by its member initialiser, so whatever that
    // logged is not among the captured lines.
    BinderFixture() {
        registry.add(TestPage::TYPE, [](Platform& p) { return std::make_shared<TestPage>(p); });
        platform->trace().set_capture(true);
        build_bundle();
    }

    void build_bundle() {
        root = std::make_shared<Clip>();
        add_square(*root, 0, 0, 1024);  // the page's picture, under everything
        scene = named_clip(*root, "scene", 100, {{"start", 1}, {"middle", 50}, {"end_frame", 90}});
        cow = named_clip(*scene, "cow", 20, {{"moo", 8}});
        add_square(*cow, 0, 0, 80);
        cow->set_position(300, 200);
        seed_btn = named_clip(*scene, "seed_btn", 35);
        add_square(*seed_btn, 0, 0, 60);
        seed_btn->set_position(600, 400);
        seed = named_clip(*seed_btn, "seed", 1);
        // With scene at the origin the seed covers 610 to 630 by 410 to 430 on the stage, so a tap
        // at (620, 420) lands on it inside seed_btn.
        add_square(*seed, 10, 10, 20);
        sound_storage = named_clip(*root, "sound_storage", 1);
        moo = named_clip(*sound_storage, "moo", 30, {{"end_sound", 20}});
    }

    // For tables of cases: the page torn down, a fresh bundle, nothing recorded.
    void reset() {
        // The platform, the registry and the store survive, so settings written by one case are
        // still there in the next.
        if (page) {
            page->cleanUp();
            page->remove_from_parent();
            page.reset();
        }
        build_bundle();
        requests.clear();
        page_heard.clear();
        lang_changes = 0;
        platform->trace().clear_captured();
    }

    std::unique_ptr<Platform> make_platform() {
        PlatformConfig c;
        c.data_dir = data.path();
        return std::make_unique<Platform>(c);
    }
    std::unique_ptr<GlobalVars> make_store() {
        auto g = std::make_unique<GlobalVars>(*platform);
        g->init();
        return g;
    }

    // Builds the page from a description with these anim and button elements.
    void start(const std::string& anims, const std::string& buttons = {}, int page_num = 3) {
        std::string xml = "<settings>\n<page type=\"TestPage\"/>\n<anims>\n" + anims +
                          "</anims>\n<buttons>\n" + buttons + "</buttons>\n</settings>\n";
        PageContext ctx;
        ctx.asset_swf = root;
        auto doc = XmlDocument::parse(xml, "swf/story/story_3_cy.xml");
        // A failed ASSERT leaves start() only; the test that called it goes on.
        ASSERT_TRUE(doc) << doc.error().where();
        ctx.page_xml = std::make_shared<const PageDescription>(PageDescription::read(*doc));
        ctx.language = "cy";
        ctx.global_vars = global_vars.get();
        page = std::static_pointer_cast<TestPage>(registry.create(TestPage::TYPE, *platform));
        ASSERT_TRUE(page);
        page->page_num = page_num;
        platform->stage().add_child(page);
        page->add_event_listener(NewPageEvent::NEW_PAGE, [this](Event& e) {
            requests.push_back(static_cast<NewPageEvent&>(e).event_object);
        });
        // These listeners sit on the page itself, so they hear a touch only if no button below
        // kept it. One tap that gets through adds three entries.
        for (const char* type : {pointer::DOWN, pointer::UP, pointer::TAP})
            page->add_event_listener(type, [this, type](Event&) { page_heard.push_back(type); });
        page->init(ctx);
        page->asset_control.add_event_listener(RefreshPageEvent::CHANGE_LANG, [this](Event&) {
            ++lang_changes;
            language_at_change = global_vars->language();
        });
    }

    PageAssetSetup& binder() { return page->asset_control; }
    void step(int n = 1) { test::ticks(*platform, n); }
    void run(Seconds s) { platform->run_for(s); }
    // The first argument is the current step and the rest are the names of the four steps, so
    // swipe(1) passes "swipe1" and then the whole list.
    void swipe(int s) {
        binder().swipe_event("swipe" + std::to_string(s), "swipe0", "swipe1", "swipe2", "swipe3");
    }
    void tap(Point p) { test::quick_tap(*platform, p); }
    // Counts captured lines holding both marks. The closing quote after the key keeps a longer key
    // with the same beginning from matching.
    size_t store_writes(const std::string& key) const {
        size_t n = 0;
        for (auto& l : platform->trace().captured())
            n += l.find("\"store_write\"") != std::string::npos &&
                 l.find("\"key\":\"" + key + "\"") != std::string::npos;
        return n;
    }
};

}  // namespace llyfr::test
