// Feeds arbitrary bytes to the readers of a book's settings: as xml/settings.xml (the page
// catalogue with each page's neighbours, the start page), as a language file (the interface
// texts), and, one JSON value a line, as the stored settings that GlobalVars reads at start
// (language, switches, bones, mounds), in a store on a scratch folder.
//   build-fuzz/bin/fuzz_settings -dict=fuzz/SettingsFuzz.dict CORPUS_DIR fuzz/seeds/settings

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzCheck.hpp"
#include "book/navigation/LanguageText.hpp"
#include "book/navigation/PageNodes.hpp"
#include "book/settings/GlobalVars.hpp"
#include "platform/Platform.hpp"
#include "platform/log/Log.hpp"
#include "platform/store/KeyValueStore.hpp"
#include "platform/store/StoreValue.hpp"
#include "platform/xml/Xml.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

// The keys GlobalVars keeps, in the order the input's lines give their values.
const char* const STORE_KEYS[] = {"language",        "swipe_control", "text_voiceover",
                                  "text_hightlight", "bone_array",    "mound_array"};

std::string g_data_dir;
std::unique_ptr<Platform> g_platform;

void remove_data_dir() {
    g_platform.reset();
    std::error_code ec;
    if (!g_data_dir.empty()) std::filesystem::remove_all(g_data_dir, ec);
}

void read_as_settings(const XmlDocument& doc) {
    PageNodes nodes;
    nodes.init(doc);
    fuzz::check(nodes.page_array.size() == nodes.category_control.size(), "a record per category");
    (void)doc.root().child("start_page").attribute("path");
    // Every page of the catalogue, and one outside it, asks for its number and neighbours.
    std::vector<std::string> pages = {"swf/outside/page"};
    for (auto& category : nodes.page_array)
        for (auto& p : category) pages.push_back(p);
    for (size_t i = 0; i < pages.size() && i < 64; ++i) {
        nodes.set_current_page(pages[i]);
        int number = nodes.current_page_num();
        fuzz::check(number >= 0, "a page number is never below 0");
        for (auto neighbour : {nodes.get_left_page(), nodes.get_right_page()})
            if (neighbour)
                fuzz::check(std::find(pages.begin() + 1, pages.end(), *neighbour) != pages.end(),
                            "a neighbour is a page of the catalogue");
    }
}

void read_as_language(const XmlDocument& doc) {
    for (const char* key : {"settings_title", "lang_lbl", "on_btn", "warning_text", "gate_msg", "page_1"})
        (void)LanguageText::get(doc, key);
}

void read_as_store(std::string_view text) {
    {
        auto store = g_platform->open_store(GlobalVars::STORE_NAME);
        store->clear();
        size_t start = 0;
        for (const char* key : STORE_KEYS) {
            if (start > text.size()) break;
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            // A line that is not JSON leaves its key out, as a first start would.
            if (auto value = StoreValue::from_json(text.substr(start, end - start))) store->set(key, *value);
            start = end + 1;
        }
    }
    GlobalVars vars(*g_platform);
    vars.init();
    fuzz::check(vars.language() == GlobalVars::LANG_CY || vars.language() == GlobalVars::LANG_EN,
                "the language read is one the book is written in");
    for (size_t i = 0; i < vars.bone_array().size() && i < 16; ++i) (void)vars.get_bone_array(int(i));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::set_stderr_enabled(false);
    // Memory-backed where the system has it: the store syncs every write.
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string templ = base + "/llyfr-fuzz-settings-XXXXXX";
    if (!::mkdtemp(templ.data())) fuzz::check(false, "a scratch folder for the store can be made");
    g_data_dir = templ;
    PlatformConfig config;
    config.data_dir = g_data_dir;
    g_platform = std::make_unique<Platform>(config);
    std::atexit(remove_data_dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    XmlDocument doc = XmlDocument::parse(text, "fuzz.xml").value_or({});
    if (doc.valid()) {
        read_as_settings(doc);
        read_as_language(doc);
    }
    read_as_store(text);
    return 0;
}
