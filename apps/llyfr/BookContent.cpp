#include "BookContent.hpp"

#include <fstream>
#include <string>

#include "book/shell/BookPageTypes.hpp"
#include "platform/Platform.hpp"
#include "platform/app/AppHost.hpp"
#include "platform/app/RunOptions.hpp"
#include "platform/files/BookFiles.hpp"

namespace llyfr {

namespace {

// What the machine says of its maker; a desktop's never names Android.
std::string device_maker() {
    std::ifstream in("/sys/class/dmi/id/sys_vendor");
    std::string maker;
    std::getline(in, maker);
    return maker;
}

}  // namespace

void BookContent::start(AppHost& host) {
    auto& platform = host.platform();
    const std::string& dir = host.options().book_dir;
    if (!platform.book_files().is_file(book::Main::SETTINGS_PATH)) {
        host.fail_startup("No book found at " + dir + " (there is no " + book::Main::SETTINGS_PATH + ")");
        return;
    }
    book::add_book_page_types(_page_types);
    book::MainOptions options;
    options.start_path = host.options().start_path;
    options.device_maker = device_maker();
    options.fail_startup = [&host](const std::string& message) { host.fail_startup(message); };
    options.request_exit = [&host] { host.quit(0); };
    _main = std::make_unique<book::Main>(platform, _page_types, std::move(options));
    _main->start();
}

void BookContent::shutdown() {
    if (_main) _main->shutdown();
}

}  // namespace llyfr
