/*
 * Wires the end page from one small table: init looks up each clip, logs an absent one and carries
 * on, and gives those with a target page a tap that leads there. The language frames are set last,
 * and cleanUp lets go of the taps.
 */
#include "book/custom/DorrikEnd.hpp"

#include "book/custom/LanguageFrames.hpp"
#include "book/navigation/NewPageObject.hpp"
#include "book/settings/GlobalVars.hpp"
#include "platform/input/PointerEvent.hpp"
#include "platform/log/Log.hpp"

namespace llyfr::book {

void DorrikEnd::show_language(Clip& root, const std::string& language) {
    show_language_frames(root, LANGUAGE_OBJECTS, language);
}

void DorrikEnd::init(const PageContext& context) {
    BasicPage::init(context);
    struct Wiring {
        const char* path;
        const char* page;  // null: no tap
        const char* transition;
    } wiring[] = {
        {"scene.end_title", nullptr, nullptr},
        {"scene.btn_dorrik_bones", BONES_PAGE, NewPageObject::SLIDE_RIGHT},
        {"scene.btn_start", FIRST_PAGE, NewPageObject::INSTANT},
    };
    for (auto& w : wiring) {
        Clip* clip = _asset_swf ? _asset_swf->find_as<Clip>(w.path) : nullptr;
        if (!clip) {
            log_line(std::string("DorrikEnd: [init] the bundle has no clip ") + w.path);
            continue;
        }
        // The title is in the table only so that its absence is logged.
        if (!w.page) continue;
        // The row is captured by value: the table is local to init and gone when a tap arrives.
        _taps += clip->add_event_listener(pointer::TAP, [this, w](Event& e) {
            e.stop_propagation();
            change_page(w.page, w.transition, true, 1);
        });
    }
    if (_asset_swf) show_language(*_asset_swf, _global_vars ? _global_vars->language() : GlobalVars::LANG_CY);
}

void DorrikEnd::cleanUp() {
    BasicPage::cleanUp();
    _taps.disconnect_all();
}

}  // namespace llyfr::book
