#pragma once
// Positions in JSON text, which nlohmann does not keep: the line where the value at a JSON
// pointer starts, and the keys given twice in one object (nlohmann keeps the last of them
// silently). The scanner expects text that the JSON parser has accepted; on other text it
// stops early and never reads past the end. Texts nesting deeper than JSON_MAX_SCAN_DEPTH are
// not scanned (the walk recurses), so check json_depth first.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace llyfr {

inline constexpr int JSON_MAX_SCAN_DEPTH = 64;

// Deepest nesting of arrays and objects, without recursion (the text may be hostile).
int json_depth(std::string_view json);

// 1-based line where the value at `pointer` starts in `json`; 0 when it is not there.
int json_pointer_line(std::string_view json, std::string_view pointer);
// The same for every pointer of `lines` at once, in one pass: each found pointer gets its
// line, the others keep the value they had.
void json_pointer_lines(std::string_view json, std::map<std::string, int>& lines);

struct JsonDuplicateKey {
    int line = 0;         // line of the second key
    std::string pointer;  // pointer of the value it names
};
// Keys given more than once in the same object, in the order of the text.
std::vector<JsonDuplicateKey> json_duplicate_keys(std::string_view json);

// Appends a reference token to a JSON pointer, escaped ("a/b" -> "/a~1b").
std::string json_pointer_append(const std::string& pointer, std::string_view token);
// The reference tokens of a pointer, unescaped ("/a~1b/0" -> "a/b", "0").
std::vector<std::string> json_pointer_tokens(std::string_view pointer);

}  // namespace llyfr
