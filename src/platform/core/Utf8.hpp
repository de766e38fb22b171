#pragma once
// UTF-8 helpers. Text in llyfr is UTF-8 everywhere; a text field counts its
// characters in Unicode code points.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace llyfr::utf8 {

inline constexpr char32_t REPLACEMENT = 0xFFFD;

// Decodes the code point at `pos` and moves `pos` past it. A malformed or truncated sequence
// (overlong forms and surrogates included) reads as one REPLACEMENT and skips one byte.
char32_t decode(std::string_view s, size_t& pos);
void append(std::string& out, char32_t cp);

// The text a field keeps: valid UTF-8, line breaks as "\n" (from "\r\n" and "\r"), no control
// characters but tab and line break.
std::string clean(std::string_view s);

size_t count(std::string_view s);
// Byte offset of every code point of valid UTF-8 `s`, then s.size(): count(s) + 1 entries.
std::vector<size_t> offsets(std::string_view s);

}  // namespace llyfr::utf8
