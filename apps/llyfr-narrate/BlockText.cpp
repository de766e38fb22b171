#include "BlockText.hpp"

#include <cstdint>
#include <cstdlib>

namespace llyfr::narrate {

namespace {

void put_code_point(std::string& out, uint32_t cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes the entity starting at html[i] == '&'; returns false (and leaves the '&' as text)
// when it is not one.
bool decode_entity(std::string_view html, size_t& i, std::string& out) {
    size_t semi = html.find(';', i);
    if (semi == std::string_view::npos || semi - i > 10) return false;
    std::string name(html.substr(i + 1, semi - i - 1));
    uint32_t cp = 0;
    if (name == "amp") cp = '&';
    else if (name == "lt") cp = '<';
    else if (name == "gt") cp = '>';
    else if (name == "quot") cp = '"';
    else if (name == "apos") cp = '\'';
    else if (name == "nbsp") cp = 0xA0;
    else if (name.size() > 1 && name[0] == '#') {
        char* end = nullptr;
        bool hex = name[1] == 'x' || name[1] == 'X';
        unsigned long v = std::strtoul(name.c_str() + (hex ? 2 : 1), &end, hex ? 16 : 10);
        if (!end || *end != '\0') return false;
        cp = (v == 13) ? '\n' : uint32_t(v);
    } else {
        return false;
    }
    put_code_point(out, cp);
    i = semi + 1;
    return true;
}

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return r;
}

}  // namespace

std::string plain_text(std::string_view html) {
    std::string out;
    bool in_paragraph_seen = false;  // a paragraph has been opened before
    size_t i = 0;
    while (i < html.size()) {
        char c = html[i];
        if (c == '<') {
            if (html.compare(i, 9, "<![CDATA[") == 0) {
                size_t end = html.find("]]>", i + 9);
                size_t stop = end == std::string_view::npos ? html.size() : end;
                out.append(html.substr(i + 9, stop - i - 9));
                i = end == std::string_view::npos ? html.size() : end + 3;
                continue;
            }
            if (html.compare(i, 4, "<!--") == 0) {
                size_t end = html.find("-->", i + 4);
                i = end == std::string_view::npos ? html.size() : end + 3;
                continue;
            }
            size_t close = html.find('>', i);
            if (close == std::string_view::npos) {  // a stray '<' is text
                out += c;
                ++i;
                continue;
            }
            std::string_view body = html.substr(i + 1, close - i - 1);
            bool closing = !body.empty() && body[0] == '/';
            if (closing) body.remove_prefix(1);
            size_t name_end = 0;
            while (name_end < body.size() && body[name_end] != ' ' && body[name_end] != '/' &&
                   body[name_end] != '\t' && body[name_end] != '\n')
                ++name_end;
            std::string name = lower(body.substr(0, name_end));
            if (name == "br" && !closing) {
                out += '\n';
            } else if (name == "p" && !closing) {
                if (in_paragraph_seen && !out.empty() && out.back() != '\n') out += '\n';
                in_paragraph_seen = true;
            }
            i = close + 1;
            continue;
        }
        if (c == '&' && decode_entity(html, i, out)) continue;
        out += c;
        ++i;
    }
    return out;
}

size_t code_points(std::string_view utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::vector<BlockWord> block_words(std::string_view plain) {
    std::vector<BlockWord> words;
    BlockWord current;
    size_t cp = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(plain[i]);
        bool starts_code_point = (c & 0xC0) != 0x80;
        if (c == ' ') {
            current.end = cp;
            words.push_back(current);
            current = BlockWord{{}, cp + 1, cp + 1};
        } else {
            current.text += char(c);
        }
        if (starts_code_point) ++cp;
    }
    current.end = cp;
    words.push_back(current);
    return words;
}

}  // namespace llyfr::narrate
