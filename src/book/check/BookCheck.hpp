#pragma once
// Checks a whole book the way the runtime will read it, for authors: every page of the
// catalogue, the start page and every other page the book holds, in both languages. A page's
// descriptions are read with the runtime's own reader, and everything they name is looked
// for: objects and frame labels in the page's bundle (on a fresh instance, as the binder finds
// them when the page starts), button faces and targets, sound clips, narration and music
// files, pages to go to.
//
// Each finding is "file:line: message". Errors are what the runtime cannot use; warnings are
// values it reads in a way an author may not expect (auto_play "false", a fractional
// music_volume, a page type it does not have, which runs as the basic page).

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "book/check/CheckMessage.hpp"
#include "book/check/PageTypeChecks.hpp"
#include "book/description/PageDescription.hpp"
#include "book/navigation/PageTypeRegistry.hpp"
#include "book/toolbar/SubMenuRegistry.hpp"

namespace llyfr {
class BookFiles;
class Clip;
struct DecodedBundle;
}  // namespace llyfr

namespace llyfr::book {

class PageNodes;

class BookCheck {
public:
    static constexpr const char* SETTINGS = "xml/settings.xml";
    static constexpr const char* BUNDLE_EXTENSION = ".llb";
    static constexpr const char* LANGUAGES[2] = {"cy", "en"};
    static constexpr const char* LIBRARY = "library.llb";
    // The folder that holds the pages' bundles and descriptions.
    static constexpr const char* PAGES_FOLDER = "swf";
    // The page type that shows the story's bones, and how many it shows.
    static constexpr const char* BONES_PAGE_TYPE = "DorrikBones";
    static constexpr int STORY_BONES = 10;

    // `page_types`: the types the runtime can show (the app's registry); `submenu_kinds`: the
    // toolbar's menu kinds (null: kinds are not checked). All must outlive the check.
    BookCheck(const BookFiles& book, const PageTypeRegistry& page_types,
              const SubMenuRegistry* submenu_kinds = nullptr)
        : _book(book), _page_types(page_types), _submenu_kinds(submenu_kinds) {}

    // The artwork library, then the start page, the catalogue's pages, the pages its shown
    // menus hide and the pages their page types ask for, then every other page under swf/; then
    // the bones of the story: one on each story page at positions 1 to 10 of the menu that holds
    // the bones page, and a warning for a bone anywhere else. Each page is checked once, however
    // many of these name it.
    void run();
    // The drawn parts the runtime creates by name from library.llb.
    void check_library();
    // One page, both languages. `from_file`/`from_line` say where the page is named. A page
    // whose folder is not two levels below the root (the page tester cannot run it) is a warning.
    void check_page(const std::string& page_path, const std::string& from_file, int from_line);
    // One bundle with one description, both named from the book's root, as the page tester runs
    // them (`llyfr-check --page`): from the bundle's folder, narration "../../" from there, music
    // from there or two levels up, every page an entry asks for a warning (the tester opens
    // none). The library is checked first.
    void check_pair(const std::string& bundle, const std::string& description);
    // The toolbar as the runtime builds it from `menu_buttons`: each visible button's symbol and
    // its four parts, its menu kind (known, and exported), its label key; each thumbnail menu's
    // pages: their pictures (errors when the menu would leave a page out) and caption keys.
    // Values the runtime reads in a way an author may not expect are warnings: an align it does
    // not know, a `visible` that only looks like "yes" or like "no", a menu without its category.
    void check_menus(const XmlDocument& settings);
    // The read-along helps (`read_along`, `highlight`) as the runtime reads them (warnings),
    // and, for read to me, the settings screen's switch for it.
    void check_read_along(const XmlDocument& settings);

    const std::vector<CheckMessage>& messages() const { return _messages; }
    size_t error_count() const;
    size_t warning_count() const { return _messages.size() - error_count(); }

private:
    struct Page;
    void error(std::string file, int line, std::string message) {
        _messages.push_back({std::move(file), line, std::move(message), false});
    }
    void warn(std::string file, int line, std::string message) {
        _messages.push_back({std::move(file), line, std::move(message), true});
    }
    // The bundle file or folder `name`, with a fresh instance of its root (null when it cannot
    // be read).
    CheckedBundle load_bundle(const std::string& name, const std::string& what, const std::string& from_file,
                              int from_line);
    // Decodes the bundle file or folder `name`; problems are reported as about `what`.
    std::shared_ptr<DecodedBundle> decode(const std::string& name, const std::string& what,
                                          const std::string& from_file, int from_line);
    // Reads and checks one description of `page` in `language`.
    void check_description_file(Page& page, const std::string& language, const std::string& from_file,
                                int from_line);
    void check_description(Page& page, const PageDescription& d, const std::string& language);
    // Every entry of the description, each kind by its own check (EntryChecks.hpp), then the
    // checks of its page type (PageTypeChecks.hpp).
    void check_entries(Page& page, const PageDescription& d, const std::string& language);

    // The book-wide rules of the bones (run), over every description checked.
    void check_bones(const PageNodes& catalogue);

    // A description's page type and its bones, for the book-wide rules.
    struct BonesSeen {
        std::string path, file;
        int line = 0;  // the page element's
        std::string type;
        std::vector<int> bone_lines;
    };
    // A page to check and where it is named: a line of the settings, or the page element of a
    // description whose type asks for it, or the bundle of a page nothing names.
    struct Asked {
        std::string path, file;
        int line = 0;
    };

    // The pages under PAGES_FOLDER that are not in `visited` (normalised page paths) and have a
    // bundle and a description, each named by its bundle. A bundle without a description, or a
    // description without its bundle, is warned of instead, and so is a name the book's source
    // refuses to read. Linked folders are not entered (a link to a folder above would never end).
    std::vector<Asked> unnamed_pages(const std::set<std::string>& visited);

    const BookFiles& _book;
    const PageTypeRegistry& _page_types;
    const SubMenuRegistry* _submenu_kinds;
    CheckedLibrary _library;
    // Keeps the library's symbols (in _library.exports) alive.
    std::shared_ptr<DecodedBundle> _library_bundle;
    std::vector<CheckMessage> _messages;
    // The tester's folder while a pair is checked as the tester runs it; empty otherwise.
    std::string _tester_folder;
    std::vector<BonesSeen> _bones_seen;
    // What the descriptions checked since the last look asked for.
    std::vector<Asked> _asked;
};

}  // namespace llyfr::book
