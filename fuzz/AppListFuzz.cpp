// Feeds arbitrary bytes to the other-apps list reader, as a downloaded or kept list: whatever
// comes in, the reader keeps at most 100 apps, values without outer white space, and every icon
// address it keeps either has no cache path or one that stays inside downloads/.
//   build-fuzz/bin/fuzz_applist -dict=fuzz/AppListFuzz.dict CORPUS_DIR fuzz/seeds/applist

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.hpp"
#include "book/files/AppList.hpp"
#include "book/files/CachePath.hpp"
#include "platform/files/PathGuard.hpp"
#include "platform/log/Log.hpp"

using namespace llyfr;
using namespace llyfr::book;

namespace {

bool trimmed(const std::string& s) { return trim_space(s).size() == s.size(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto list = AppList::parse(text, "applist_cy.xml");
    if (!list) {
        fuzz::check(!list.error().empty(), "a refused list says why");
        return 0;
    }
    fuzz::check(list->xml.root().name() == AppList::ROOT, "a list read has the root apps");
    fuzz::check(list->apps.size() <= AppList::MAX_APPS, "at most a hundred apps");
    for (const AppEntry& a : list->apps) {
        for (const std::string* v :
             {&a.app_name, &a.app_slug, &a.app_img, &a.app_img144, &a.app_ios, &a.app_android})
            fuzz::check(trimmed(*v), "a value has no outer white space");
        fuzz::check(a.line > 0, "an app knows its line");
        if (auto path = cache_path(a.app_img)) {
            const std::string kept = std::string(DOWNLOADS) + *path;
            auto normal = normalise_relative_path(kept);
            fuzz::check(normal && *normal == kept,
                        "an icon is kept where its cache path says, inside downloads/");
        }
    }
    return 0;
}
