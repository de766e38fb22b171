/*
 * Re-reads JSON text to recover what a parsed tree has lost: line numbers and repeated keys. A
 * Scanner holds the position and line, and walk descends through the values with it, building each
 * JSON pointer on the way down and either filling in wanted lines or collecting duplicates. The
 * public functions measure the depth first, because walk calls itself once per nesting level.
 * Pointers are escaped and unescaped here too, so both directions must stay in step.
 */
#include "platform/bundle/JsonLines.hpp"

#include <algorithm>
#include <cstdint>
#include <set>

#include "platform/core/Utf8.hpp"

namespace llyfr {

namespace {

// The cursor that walk passes down by reference. Lines are counted in ws() alone, which is enough
// because valid JSON has no raw line break inside a string.
struct Scanner {
    std::string_view s;
    size_t i = 0;
    int line = 1;

    void ws() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) {
            if (s[i] == '\n') ++line;
            ++i;
        }
    }
    // Reads up to four hex digits, so "00e9" gives 0xE9. Fewer are read at the end of the text,
    // and a character that is no hex digit counts as 0.
    uint32_t hex4() {
        uint32_t v = 0;
        for (int k = 0; k < 4 && i < s.size(); ++k, ++i) {
            char c = s[i];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<uint32_t>(c - 'A' + 10);
        }
        return v;
    }
    // Expects the cursor on the opening quote and leaves it just after the closing one, returning
    // the text with its escapes decoded, so keys compare equal however they were written.
    std::string string() {
        std::string out;
        ++i;  // opening quote
        while (i < s.size() && s[i] != '"') {
            char c = s[i++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i >= s.size()) break;
            char e = s[i++];
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    uint32_t cp = hex4();
                    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i] == '\\' && s[i + 1] == 'u') {
                        i += 2;
                        uint32_t lo = hex4();
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    }
                    utf8::append(out, cp);
                    break;
                }
                // Covers the quote, the backslash and the slash, which stand for themselves after
                // a backslash.
                default:
                    out += e;
            }
        }
        // In an unterminated string this steps one past the end, so the cursor has to be tested
        // with < or >= against the size, not with ==.
        ++i;  // closing quote
        return out;
    }
    // Skips a number, true, false or null and stops on the delimiter without taking it, since
    // walk's loops must still see the comma or bracket.
    void scalar() {
        while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']' && s[i] != ' ' && s[i] != '\n' &&
               s[i] != '\t' && s[i] != '\r')
            ++i;
    }
};

// Walks one value at `pointer`. `lines`: pointers whose line is wanted (filled in where found).
// `dups`: duplicate keys are reported there. Depth is bounded by the caller's check.
void walk(Scanner& sc, const std::string& pointer, std::map<std::string, int>* lines,
          std::vector<std::pair<int, std::string>>* dups) {
    sc.ws();
    if (sc.i >= sc.s.size()) return;
    if (lines) {
        // A line already filled in is kept, so where a key is repeated the pointer gets the line
        // of its first value.
        auto it = lines->find(pointer);
        if (it != lines->end() && it->second == 0) it->second = sc.line;
    }
    char c = sc.s[sc.i];
    if (c == '{') {
        ++sc.i;
        // One set per object: the same key in a nested or neighbouring object is no duplicate.
        std::set<std::string> seen;
        for (;;) {
            sc.ws();
            if (sc.i >= sc.s.size()) return;
            if (sc.s[sc.i] == '}') {
                ++sc.i;
                return;
            }
            if (sc.s[sc.i] == ',') {
                ++sc.i;
                continue;
            }
            int key_line = sc.line;
            std::string key = sc.string();
            std::string child = json_pointer_append(pointer, key);
            if (dups && !seen.insert(key).second) dups->push_back({key_line, child});
            sc.ws();
            if (sc.i < sc.s.size() && sc.s[sc.i] == ':') ++sc.i;
            walk(sc, child, lines, dups);
        }
    } else if (c == '[') {
        ++sc.i;
        size_t index = 0;
        for (;;) {
            sc.ws();
            if (sc.i >= sc.s.size()) return;
            if (sc.s[sc.i] == ']') {
                ++sc.i;
                return;
            }
            if (sc.s[sc.i] == ',') {
                ++sc.i;
                continue;
            }
            walk(sc, json_pointer_append(pointer, std::to_string(index)), lines, dups);
            ++index;
        }
    } else if (c == '"') {
        sc.string();
    } else {
        sc.scalar();
    }
}

}  // namespace

// Counts open brackets outside strings: [{"a":[1]}] gives 3, while "[[" inside a string adds
// nothing.
int json_depth(std::string_view s) {
    int depth = 0, deepest = 0;
    bool in_string = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

// An empty pointer, which names the whole document, gives no tokens; "/" gives one empty token,
// the key "".
std::vector<std::string> json_pointer_tokens(std::string_view pointer) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < pointer.size() && pointer[i] == '/') {
        size_t j = pointer.find('/', i + 1);
        if (j == std::string_view::npos) j = pointer.size();
        std::string tok;
        for (size_t k = i + 1; k < j; ++k) {
            if (pointer[k] == '~' && k + 1 < j) {
                // Both characters are consumed together, so "~01" becomes "~1" and is not
                // unescaped a second time into "/".
                tok += pointer[k + 1] == '1' ? '/' : '~';
                ++k;
            } else {
                tok += pointer[k];
            }
        }
        out.push_back(std::move(tok));
        i = j;
    }
    return out;
}

std::string json_pointer_append(const std::string& pointer, std::string_view token) {
    std::string out = pointer + "/";
    for (char c : token) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

void json_pointer_lines(std::string_view json, std::map<std::string, int>& lines) {
    if (lines.empty() || json_depth(json) > JSON_MAX_SCAN_DEPTH) return;
    Scanner sc{json};
    walk(sc, {}, &lines, nullptr);
}

int json_pointer_line(std::string_view json, std::string_view pointer) {
    // The starting 0 marks the pointer as wanted and is also the answer when it is not found.
    std::map<std::string, int> lines{{std::string(pointer), 0}};
    json_pointer_lines(json, lines);
    return lines.begin()->second;
}

std::vector<JsonDuplicateKey> json_duplicate_keys(std::string_view json) {
    std::vector<JsonDuplicateKey> out;
    if (json_depth(json) > JSON_MAX_SCAN_DEPTH) return out;
    std::vector<std::pair<int, std::string>> dups;
    Scanner sc{json};
    walk(sc, {}, nullptr, &dups);
    for (auto& [line, pointer] : dups) out.push_back({line, std::move(pointer)});
    return out;
}

}  // namespace llyfr
