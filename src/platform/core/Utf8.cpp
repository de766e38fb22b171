/*
 * Decodes, encodes and tidies UTF-8. clean() passes each code point through decode() and append(),
 * so malformed bytes come out as U+FFFD. count() and offsets() decode nothing and look only for
 * bytes that start a code point, so they suit text that is already valid.
 */
#include "platform/core/Utf8.hpp"

namespace llyfr::utf8 {

// `pos` must be below s.size(): the first byte is read without a check.
char32_t decode(std::string_view s, size_t& pos) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    size_t len = 0;
    char32_t cp = 0, min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        // The smallest code point that needs this length. The check after the loop uses it to
        // refuse overlong forms: C0 80 gives cp 0, below 0x80.
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        ++pos;
        return REPLACEMENT;
    }
    if (pos + len > s.size()) {
        ++pos;
        return REPLACEMENT;
    }
    for (size_t i = 1; i < len; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence is read afresh:
            // E2 41 42 gives U+FFFD, then "A" and "B".
            ++pos;
            return REPLACEMENT;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return REPLACEMENT;
    }
    pos += len;
    return cp;
}

void append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = REPLACEMENT;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+20AC splits into 2, 02 and 2C (hex), written as E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string clean(std::string_view s) {
    std::string out;
    // Not an upper limit: one malformed byte grows to the three bytes of U+FFFD.
    out.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size()) {
        char32_t cp = decode(s, pos);
        if (cp == '\r') {
            if (pos < s.size() && s[pos] == '\n') ++pos;
            cp = '\n';
        }
        // Control characters have no glyph and would only confuse indices and layout.
        if ((cp < 0x20 && cp != '\t' && cp != '\n') || cp == 0x7F) continue;
        append(out, cp);
    }
    return out;
}

size_t count(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::vector<size_t> offsets(std::string_view s) {
    std::vector<size_t> r;
    r.reserve(s.size() + 1);
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) r.push_back(i);
    r.push_back(s.size());
    return r;
}

}  // namespace llyfr::utf8
