/*
 * Turns a prepared TesterSetup into a running tester page: start hands the choosers their folder
 * and answers, gathers the options, registers the page types in tester mode, then builds and
 * starts Main. A setup that carries a problem ends in fail_startup before any of this.
 */
#include "TesterContent.hpp"

#include <sys/stat.h>

#include "book/shell/BookPageTypes.hpp"
#include "platform/Platform.hpp"
#include "platform/app/AppHost.hpp"
#include "platform/files/FolderSource.hpp"
#include "platform/files/ZipSource.hpp"
#include "platform/system/FileChooser.hpp"

namespace llyfr {

void TesterContent::start(AppHost& host) {
    if (!_setup.problem.empty()) {
        host.fail_startup(_setup.problem);
        return;
    }
    auto& platform = host.platform();
    FileChooser& chooser = platform.file_chooser();
    chooser.set_start_folder(_setup.dir_on_disk);
    if (!_setup.bundle.empty()) chooser.give_answer(book::tester::Main::BUNDLE_FILTER, _setup.bundle);
    if (!_setup.description.empty()) chooser.give_answer(book::tester::Main::XML_FILTER, _setup.description);

    book::tester::MainOptions options;
    options.folder = _setup.folder_in_book;
    options.folder_on_disk = _setup.dir_on_disk;
    options.watch = _setup.watch;
    options.window_name = _setup.window_artwork;
    struct stat st {};
    // A folder is tried first, then a zip. If the path is neither, options.window stays as it was
    // and the start still goes on, with window_name holding the path.
    if (::stat(_setup.window_artwork.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        options.window = std::make_shared<FolderSource>(_setup.window_artwork);
    } else if (auto zip = ZipSource::open_file(_setup.window_artwork)) {
        options.window = *zip;
    }
    options.fail_startup = [&host](const std::string& message) { host.fail_startup(message); };
    book::add_book_page_types(_page_types, book::PageMode::Tester);
    _main = std::make_unique<book::tester::Main>(platform, _page_types, std::move(options));
    _main->start();
}

void TesterContent::shutdown() {
    // _main is still null when start stopped at a setup problem.
    if (_main) _main->shutdown();
}

}  // namespace llyfr
