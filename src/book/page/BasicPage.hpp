#pragma once
// The default page type and the base of the story pages. It puts its asset bundle on screen
// through the binder, adds the two turn-page arrows and the bone sticker, starts the text layer
// (steps, narration, page turns), chooses between turning by the arrows and by dragging, and
// loads pictures of its two neighbours, which wait just outside the display (x -W and +W) so
// that a page turn can slide them in. Once made, a preview keeps its pixels packed
// (Bitmap::pack) until a drag or a turn draws it, and again once a drag has sprung back.
//
// Display order after init, bottom first: the bundle root, the bone sticker, the left arrow,
// the right arrow, the text layer, the left preview, the right preview.
//
// Subclasses (the title and end pages, ...) call init and cleanUp from their own.
//
// In the page tester (PageMode::Tester) the page stands alone: it is page 0 of no catalogue,
// loads no previews, turns by the arrows only (they still go when the description switches them
// off), and its change_page asks for nothing (logged), so no page ever leaves it.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "book/navigation/IPageHolder.hpp"
#include "book/navigation/PageMode.hpp"
#include "book/page/IOwningPage.hpp"
#include "book/page/PageSwipeControl.hpp"
#include "platform/core/Connection.hpp"
#include "platform/display/Bitmap.hpp"
#include "platform/xml/Xml.hpp"

namespace llyfr {
class Platform;
}

namespace llyfr::book {

class AssetImgFileStream;
class GlobalVars;
class PageAssetSetup;
class PageNodes;
class PageTypeRegistry;

// The parts a basic page made. The page alone changes
// them; others read them through BasicPage::state().
struct BasicPageState {
    std::shared_ptr<Clip> btn_left, btn_right;
    // The bone sticker, reached through bone_found_mc().
    std::shared_ptr<Clip> _bone_found_mc;
    std::shared_ptr<PageSwipeControl> swipe_control;
    std::unique_ptr<PageAssetSetup> asset_control;
};

class BasicPage : public IPageHolder,
                  public IOwningPage,
                  public PageSwipeControl::Owner,
                  private BasicPageState {
public:
    using State = BasicPageState;

    static constexpr const char* TYPE = "BasicPage";
    // Page bundles are the page path with this extension.
    static constexpr const char* BUNDLE_EXTENSION = ".llb";

    explicit BasicPage(Platform& platform, PageMode mode = PageMode::App);
    ~BasicPage() override;
    const char* kind() const override { return "BasicPage"; }

    void init(const PageContext& context) override;
    void cleanUp() override;
    ISwipeSwitches* swipe_switches() override { return swipe_control.get(); }

    // Asks for another page: a travelling "new_page_event". Seconds. In the tester: nothing but
    // a log line.
    void change_page(const std::string& path, const std::string& transition, bool hide_toolbar = true,
                     Seconds trans_speed = 1) override;

    // [SECTION] what the binder and the text layer reach
    Container& page_display() override { return *this; }
    Clip* bone_found_mc() override { return _bone_found_mc.get(); }
    Clip& owner_clip() override { return *this; }
    Clip* owner_btn_left() override { return btn_left.get(); }
    Clip* owner_btn_right() override { return btn_right.get(); }
    // Packs the previews again: they show only while the page is dragged or turned.
    void owner_at_rest() override;

    const State& state() const { return *this; }

    PageMode page_mode() const { return _mode; }

protected:
    Platform& _platform;
    const PageMode _mode;
    std::shared_ptr<Clip> _asset_swf;
    PageNodes* _page_nodes = nullptr;
    std::string _language;
    std::shared_ptr<const PageDescription> _page_xml;
    GlobalVars* _global_vars = nullptr;
    int page_num = 0;

    // May reading to me (a read-along help) turn this page? The end page says no.
    virtual bool read_to_me_turns() const { return true; }

private:
    std::shared_ptr<Clip> make_symbol(const char* name);
    void load_preview(bool left);
    // What the neighbour at `path` sets on its bundle root when it arrives; nothing when its
    // description cannot be read.
    std::function<void(Clip& root)> arrival_look(const std::string& path, bool left);
    void preview_done(bool left, bool made);
    // Both sides are done (pictured, or white for good).
    void previews_made();

    std::shared_ptr<Bitmap> page_left, page_right;
    // The buffer a side's picture is being taken into; null once the picture is made (the
    // preview then holds it packed).
    std::shared_ptr<Image> page_left_bd, page_right_bd;
    // The preview cache's entry for the side being made; whether any side was drawn.
    std::optional<std::string> _preview_entry;
    bool _previews_drawn = false;
    std::unique_ptr<AssetImgFileStream> loadingSWF;
    const PageTypeRegistry* _page_types = nullptr;
    ConnectionSet _listeners;
    ConnectionSet _loading;
};

}  // namespace llyfr::book
