#pragma once
// Everything a page is handed when it starts. The page tester fills only asset_swf, page_xml
// and global_vars; the rest stays empty (null catalogue and page types, empty texts).

#include <memory>
#include <string>

#include "book/description/PageDescription.hpp"
#include "platform/display/Clip.hpp"
#include "platform/xml/Xml.hpp"

namespace llyfr::book {

class GlobalVars;
class PageNodes;
class PageTypeRegistry;
class ReadAlong;

struct PageContext {
    // Root of the page's asset bundle; alive until the loader cleans the bundle reader up,
    // which happens after the page's cleanUp.
    std::shared_ptr<Clip> asset_swf;
    // The page description for the current language, read once by the loader (its problems
    // logged there); the page and its parts share it. Never null.
    std::shared_ptr<const PageDescription> page_xml;
    // The catalogue; owned by the page loader for the whole run.
    PageNodes* page_node = nullptr;
    std::string language;
    // The settings store; lives for the whole run.
    GlobalVars* global_vars = nullptr;
    // Whether narration may be heard (false after a language reload).
    bool play_voiceover = true;
    XmlDocument langXML;
    // The path of the request as recorded: "refresh" after a refresh.
    std::string page_link;
    std::string trans;
    // The page types, for what a neighbour's preview shows; owned by the app for the run.
    const PageTypeRegistry* page_types = nullptr;
    // The book's read-along helps; owned by Main for the run. Null: none.
    ReadAlong* read_along = nullptr;
};

}  // namespace llyfr::book
