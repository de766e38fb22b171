#pragma once
// Puts new word times into a page description as its author wrote it: only the value of one
// voice_over's highlight_stamps changes; comments, layout, quoting and every other byte stay.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/Result.hpp"

namespace llyfr::align {

// The description's text with voice_over `index` (counted from 0, among the voice_over
// children of the root's first voice_overs element, as the player reads them) given `stamps`
// as its highlight_stamps; the attribute is added after the last one when absent. Fails when
// the text has no such entry or the result would not read back the same way.
Result<std::string> replace_highlight_stamps(std::string_view xml, size_t index, std::string_view stamps);

// Writes `text` to a temporary file beside `path`, flushes it to disk and renames it over
// `path`, keeping the file's permissions: the file is always whole, old or new.
Result<Done> write_file_atomically(const std::string& path, std::string_view text);

}  // namespace llyfr::align
