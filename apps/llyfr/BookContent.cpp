#include "BookContent.hpp"

#include <sys/stat.h>

#include <fstream>
#include <optional>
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

// Why there is no book to start, or nothing when there is one. Says what is wrong: a zip that
// cannot be read, a settings file that is a folder, a pipe or a link leading out of the book.
std::optional<std::string> no_book(const BookFiles& book, const std::string& dir) {
    struct stat st {};
    if (dir.empty() || ::stat(dir.c_str(), &st) != 0)
        return "No book found at " + dir + " (there is no such folder or file)";
    if (!book.error().empty()) return "No book found at " + dir + ": " + book.error();
    if (book.is_file(book::Main::SETTINGS_PATH)) return std::nullopt;
    auto settings = book.read(book::Main::SETTINGS_PATH);
    if (settings) return std::nullopt;
    return "No book found at " + dir + ": " + settings.error();
}

}  // namespace

void BookContent::start(AppHost& host) {
    auto& platform = host.platform();
    if (auto why = no_book(platform.book_files(), host.options().book_dir)) {
        host.fail_startup(*why);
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
