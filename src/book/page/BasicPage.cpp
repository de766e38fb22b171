#include "book/page/BasicPage.hpp"

#include <utility>

#include "book/description/PageDescription.hpp"
#include "book/files/AssetImgFileStream.hpp"
#include "book/files/PreviewCache.hpp"
#include "book/files/XMLFileStream.hpp"
#include "book/navigation/NewPageEvent.hpp"
#include "book/navigation/NewPageObject.hpp"
#include "book/navigation/PageNodes.hpp"
#include "book/navigation/PageTypeRegistry.hpp"
#include "book/navigation/RefreshPageEvent.hpp"
#include "book/page/PageAssetSetup.hpp"
#include "book/settings/GlobalVars.hpp"
#include "platform/Platform.hpp"
#include "platform/bundle/SymbolSpace.hpp"
#include "platform/core/Assert.hpp"
#include "platform/core/SystemBlocks.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/Renderer.hpp"

namespace llyfr::book {

namespace {

std::shared_ptr<const Timeline> swipe_timeline(Platform& platform) {
    if (auto* symbol = platform.symbols().find("PageSwipeControl")) return symbol->timeline();
    log_line("BasicPage: the library has no symbol PageSwipeControl; the page shows no text blocks");
    return nullptr;
}

}  // namespace

BasicPage::BasicPage(Platform& platform, PageMode mode) : _platform(platform), _mode(mode) {
    swipe_control = std::make_shared<PageSwipeControl>(platform, swipe_timeline(platform), mode);
    asset_control = std::make_unique<PageAssetSetup>(platform);
}

BasicPage::~BasicPage() = default;

std::shared_ptr<Clip> BasicPage::make_symbol(const char* name) {
    if (auto clip = _platform.symbols().create_or_log(name, "BasicPage: [init]")) return clip;
    auto empty = std::make_shared<Clip>();
    empty->set_name(name);
    return empty;
}

void BasicPage::init(const PageContext& context) {
    LLYFR_ASSERT(!btn_left, "BasicPage::init: a page starts once; make a new page to show it again");
    if (btn_left) return;
    _asset_swf = context.asset_swf;
    LLYFR_ASSERT(context.page_xml,
                 "PageContext::page_xml: hand the page its description (an empty one for none)");
    _page_xml = context.page_xml ? context.page_xml : std::make_shared<const PageDescription>();
    // The tester's page belongs to no catalogue.
    _page_nodes = _mode == PageMode::Tester ? nullptr : context.page_node;
    _language = context.language;
    _page_types = context.page_types;
    _global_vars = context.global_vars;
    page_num = _page_nodes ? _page_nodes->current_page_num() : 0;
    Stage& stage = _platform.stage();

    btn_left = make_symbol("TurnPageBtn");
    btn_right = make_symbol("TurnPageBtn");
    _bone_found_mc = make_symbol("DorrikBoneSticker");
    btn_left->set_position(-25, 355);
    // Drawn pointing left: turned about its own origin, which lies right of the display's edge,
    // so the arrow reaches back into view pointing right.
    btn_right->set_position(1050, 410);
    btn_right->set_rotation(180);
    _bone_found_mc->set_position(515, 345);
    add_child(btn_left);
    add_child(btn_right);
    add_child(_bone_found_mc);

    _listeners += asset_control->add_event_listener(RefreshPageEvent::CHANGE_LANG, [this](Event&) {
        dispatch_event(RefreshPageEvent(RefreshPageEvent::CHANGE_LANG, {}, false));
    });
    if (_global_vars)
        asset_control->init(stage, *this, _asset_swf, _page_xml, _language, *_global_vars, page_num);
    else
        log_line("BasicPage: [init] no settings store; the page's bundle is not bound");

    for (const char* step : {PageSwipeControl::SWIPE_0, PageSwipeControl::SWIPE_1, PageSwipeControl::SWIPE_2,
                             PageSwipeControl::SWIPE_3})
        _listeners += swipe_control->add_event_listener(step, [this](Event& e) {
            asset_control->swipe_event(e.type(), PageSwipeControl::SWIPE_0, PageSwipeControl::SWIPE_1,
                                       PageSwipeControl::SWIPE_2, PageSwipeControl::SWIPE_3);
        });
    swipe_control->use_read_along(context.read_along);
    swipe_control->set_read_to_me_turns(read_to_me_turns());
    swipe_control->init(stage, *this, _page_nodes, _page_xml, _global_vars, context.play_voiceover,
                        context.trans);
    add_child(swipe_control);

    const int w = stage.stage_width(), h = stage.stage_height();
    // Both show white until their pictures arrive, packed (white packs to almost nothing, and
    // is packed a row at a time, with no full-size pixels made): a side has full-size pixels
    // only while its picture is being taken, or while it is shown.
    const PackedImage white = PackedImage::solid(w, h, Color::white());
    page_left = std::make_shared<Bitmap>();
    page_right = std::make_shared<Bitmap>();
    page_left->set_packed(white);
    page_right->set_packed(white);
    page_left->set_name("page_left");
    page_right->set_name("page_right");
    page_left->set_position(-w, 0);
    page_right->set_position(w, 0);
    add_child(page_left);
    add_child(page_right);

    // Alone in the tester there is no page to drag to: the arrows step through the blocks.
    const bool young_reader = _global_vars && _global_vars->swipe_control();
    if (_mode == PageMode::Tester || _page_xml->page().swipe_off() || young_reader)
        swipe_control->disable_swipe();
    else
        swipe_control->alpha_arrows();
    if (_page_xml->page().arrows_off()) swipe_control->disable_arrows();

    if (_mode == PageMode::App) load_preview(true);
}

// [SECTION] neighbour previews

void BasicPage::load_preview(bool left) {
    // Cleaned up (or never started): nothing more is loaded.
    if (!page_left || !page_right) return;
    std::optional<std::string> path;
    if (_page_nodes) path = left ? _page_nodes->get_left_page() : _page_nodes->get_right_page();
    if (!path || path->empty() || *path == "null") {
        if (left)
            load_preview(false);
        else
            previews_made();
        return;
    }
    const int w = _platform.stage().stage_width(), h = _platform.stage().stage_height();
    // A picture made before, of the same files, needs no bundle at all.
    const PreviewCache cache(_platform);
    _preview_entry = cache.name_for(*path + BUNDLE_EXTENSION, *path + "_" + _language + ".xml", left, w, h);
    if (_preview_entry) {
        if (auto found = cache.find(*_preview_entry, w, h)) {
            (left ? page_left : page_right)->set_packed(std::move(*found));
            if (left)
                load_preview(false);
            else
                previews_made();
            return;
        }
    }
    _previews_drawn = true;
    auto& buffer = left ? page_left_bd : page_right_bd;
    buffer = std::make_shared<Image>(w, h, Color::white());
    (left ? page_left : page_right)->set_image(buffer);
    loadingSWF = std::make_unique<AssetImgFileStream>(_platform);
    loadingSWF->set_before_picture(arrival_look(*path, left));
    loadingSWF->set_target(buffer);
    _loading += loadingSWF->add_event_listener(AssetImgFileStream::LOAD_COMPLETE, [this, left](Event&) {
        auto picture = loadingSWF->getData();
        Image* buffer = left ? page_left_bd.get() : page_right_bd.get();
        if (picture && buffer && !loadingSWF->drawn_into_target()) Renderer::draw_into(*buffer, *picture);
        preview_done(left, true);
    });
    // A neighbour that cannot be loaded stays white; the other side still gets its picture.
    _loading += loadingSWF->add_event_listener(AssetImgFileStream::LOAD_FAILED,
                                               [this, left](Event&) { preview_done(left, false); });
    loadingSWF->loadAsset(*path + BUNDLE_EXTENSION);
}

std::function<void(Clip& root)> BasicPage::arrival_look(const std::string& path, bool left) {
    // The bare first frame of a bilingual bundle is its Welsh one: a preview shows what its
    // page shows on arrival in this page's language instead. The left neighbour is reached by
    // a back turn, the right one by a forward turn.
    XMLFileStream reader(_platform);
    XmlDocument doc;
    Connection read =
        reader.add_event_listener(XMLFileStream::LOAD_COMPLETE, [&](Event&) { doc = reader.getXMLData(); });
    reader.loadXML(path + "_" + _language + ".xml");
    read.disconnect();
    if (!doc.valid()) return {};
    auto description = std::make_shared<const PageDescription>(PageDescription::read(doc, false));
    const int step =
        PageSwipeControl::arrival_step(static_cast<int>(description->texts().size()),
                                       left ? NewPageObject::SLIDE_LEFT : NewPageObject::SLIDE_RIGHT);
    const PageTypeRegistry::ArrivalLook* look =
        _page_types ? _page_types->arrival_look(description->page().type) : nullptr;
    return [description, step, look = look ? *look : PageTypeRegistry::ArrivalLook{},
            language = _language](Clip& root) {
        PageAssetSetup::show_step_frames(root, *description, step);
        if (look) look(root, language);
    };
}

void BasicPage::preview_done(bool left, bool made) {
    _loading.disconnect_all();
    // The reader is still delivering this event; it goes once the event is over.
    if (loadingSWF) {
        loadingSWF->cleanUp();
        _platform.scheduler().post([reader = std::shared_ptr<AssetImgFileStream>(std::move(loadingSWF))] {});
    }
    // The picture is made, or the side stays white: it waits packed for a drag or a turn.
    if (auto& preview = left ? page_left : page_right) {
        preview->pack();
        // Kept for the next visit; a white side (its bundle failed) is tried again then.
        if (made && _preview_entry && preview->packed_pixels())
            PreviewCache(_platform).store(*_preview_entry, *preview->packed_pixels());
    }
    _preview_entry.reset();
    (left ? page_left_bd : page_right_bd).reset();
    if (left)
        load_preview(false);
    else
        previews_made();
}

void BasicPage::previews_made() {
    // Bundles were read, decoded, drawn and let go: what they left in malloc's heaps would
    // otherwise stay resident for the page's whole life.
    if (std::exchange(_previews_drawn, false)) system_blocks::trim();
}

void BasicPage::owner_at_rest() {
    // A side whose picture is still being taken keeps its buffer until the picture is made.
    if (page_left && !page_left_bd) page_left->pack();
    if (page_right && !page_right_bd) page_right->pack();
}

// [SECTION] requests and clean-up

void BasicPage::change_page(const std::string& path, const std::string& transition, bool hide_toolbar,
                            Seconds trans_speed) {
    if (_mode == PageMode::Tester) {
        log_line("BasicPage: [change_page] the tester shows one page; \"" + path + "\" (" + transition +
                 ") is not opened");
        return;
    }
    NewPageEvent request(NewPageEvent::NEW_PAGE, NewPageObject(path, transition, hide_toolbar, trans_speed),
                         true);
    dispatch_event(request);
}

void BasicPage::cleanUp() {
    swipe_control->cleanUp();
    asset_control->cleanUp();
    for (auto* preview : {&page_left, &page_right}) {
        if (!*preview) continue;
        (*preview)->dispose();
        remove_child(preview->get());
        preview->reset();
    }
    page_left_bd.reset();
    page_right_bd.reset();
    _loading.disconnect_all();
    if (loadingSWF) {
        loadingSWF->cleanUp();
        loadingSWF.reset();
    }
    _listeners.disconnect_all();
}

}  // namespace llyfr::book
