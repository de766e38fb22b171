#pragma once
// Where a download is kept: the last two segments of its address's path, joined by "/"
// (".../xml/applist_en.xml" is kept as "xml/applist_en.xml", an icon ".../img/coed.png" as
// "img/coed.png"), under the data folder's downloads/ and looked up at the same place in the
// book. Query and fragment are not part of the path. Both segments must be made of
// [A-Za-z0-9._-] and be neither "." nor "..": anything else (an escape, a percent-encoded
// dot, an empty segment, a path of one segment) has no cache path, so a download can never be
// written or looked up outside its folder.

#include <string>
#include <string_view>

#include "platform/core/Result.hpp"

namespace llyfr::book {

// The folder of the data folder that holds the downloads.
inline constexpr const char* DOWNLOADS = "downloads/";

// The cache path of `url` (an absolute address, or a path alone), or why it has none.
Result<std::string> cache_path(std::string_view url);

}  // namespace llyfr::book
