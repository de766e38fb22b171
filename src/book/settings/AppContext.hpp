#pragma once
// The record Main hands to the page loader and the toolbar (and the toolbar on to its menus,
// the settings screen and the gate). One record for the whole run.

#include "platform/xml/Xml.hpp"

namespace llyfr {
class Tracker;
}

namespace llyfr::book {

class GlobalVars;
class ReadAlong;

struct AppContext {
    // The parsed configuration file.
    XmlDocument settingsXML;
    // The settings store; lives for the whole run.
    GlobalVars* global_vars = nullptr;
    // The page-view tracker; lives for the whole run.
    Tracker* tracker = nullptr;
    // The book's read-along helps and whether a menu is open; lives for the whole run. Null:
    // none (the page tester).
    ReadAlong* read_along = nullptr;
};

}  // namespace llyfr::book
