#include "BookContent.hpp"

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "book/shell/BookPageTypes.hpp"
#include "platform/Platform.hpp"
#include "platform/app/AppHost.hpp"
#include "platform/app/RunOptions.hpp"
#include "platform/core/Result.hpp"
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

// Whether there is a book to start, or what is wrong: no such file, a zip that cannot be read,
// a settings file that is missing, a folder, a pipe or a link leading out of the book.
Result<Done> book_to_start(const BookFiles& book, const std::string& dir) {
    using R = Result<Done>;
    struct stat st {};
    if (dir.empty() || ::stat(dir.c_str(), &st) != 0)
        return R::failure("No book found at " + dir + " (there is no such folder or file)");
    if (!book.error().empty()) return R::failure("No book found at " + dir + ": " + book.error());
    if (book.is_file(book::Main::SETTINGS_PATH)) return Done{};
    auto settings = book.read(book::Main::SETTINGS_PATH);
    if (settings) return Done{};
    return R::failure("No book found at " + dir + ": " + settings.error());
}

}  // namespace

void BookContent::start(AppHost& host) {
    auto& platform = host.platform();
    if (auto ready = book_to_start(platform.book_files(), host.options().book_dir); !ready) {
        host.fail_startup(ready.error());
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
