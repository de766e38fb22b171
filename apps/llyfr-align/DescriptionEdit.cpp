/*
 * Splices a new highlight_stamps value into XML text by byte offset and saves text by replacing a
 * file whole. A forward scan tracks the open elements to find the wanted start tag, whose recorded
 * offsets tell where to replace or insert. The edited text is then parsed alongside the original
 * and handed back if both read alike apart from the new times. Saving is a separate step that
 * knows nothing of XML, so a failed edit leaves the disk untouched.
 */
#include "DescriptionEdit.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "book/description/PageDescription.hpp"

namespace llyfr::align {

namespace {

// One start tag as it stands in the text.
struct StartTag {
    std::string name;
    // Offsets count from the start of the whole text, not of the tag, so they can be used directly
    // for splicing.
    size_t end = 0;  // offset just past '>'
    bool self_closing = false;
    struct Attribute {
        std::string name;
        size_t value_begin = 0;  // inside the quotes
        size_t value_end = 0;
        char quote = '"';
    };
    std::vector<Attribute> attributes;
    size_t after_last_attribute = 0;  // where a new attribute goes
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Looser than XML's own rule for names: a name is whatever runs up to a delimiter.
bool is_name_char(char c) { return !is_space(c) && c != '>' && c != '/' && c != '=' && c != '<'; }

// Reads the start tag at `at` (the '<'); nothing when it is not well formed.
std::optional<StartTag> read_start_tag(std::string_view s, size_t at) {
    StartTag tag;
    size_t i = at + 1;
    while (i < s.size() && is_name_char(s[i])) tag.name += s[i++];
    // With no attributes, the insertion point stays right behind the name: in <voice_over/> that
    // is before the slash.
    tag.after_last_attribute = i;
    for (;;) {
        while (i < s.size() && is_space(s[i])) ++i;
        if (i >= s.size()) return std::nullopt;
        if (s[i] == '>') {
            tag.end = i + 1;
            return tag;
        }
        // A slash not followed by '>' falls through and fails below as an empty attribute name.
        if (s[i] == '/' && i + 1 < s.size() && s[i + 1] == '>') {
            tag.self_closing = true;
            tag.end = i + 2;
            return tag;
        }
        StartTag::Attribute a;
        while (i < s.size() && is_name_char(s[i])) a.name += s[i++];
        while (i < s.size() && is_space(s[i])) ++i;
        if (a.name.empty() || i >= s.size() || s[i] != '=') return std::nullopt;
        ++i;
        while (i < s.size() && is_space(s[i])) ++i;
        if (i >= s.size() || (s[i] != '"' && s[i] != '\'')) return std::nullopt;
        a.quote = s[i++];
        a.value_begin = i;
        // Searching for the same quote that opened the value lets it contain '>' or the other kind
        // of quote.
        size_t close = s.find(a.quote, i);
        if (close == std::string_view::npos) return std::nullopt;
        a.value_end = close;
        i = close + 1;
        tag.after_last_attribute = i;
        tag.attributes.push_back(std::move(a));
    }
}

// The start tag of voice_over `index`, found the way the description reader finds it.
std::optional<StartTag> find_voice_over(std::string_view s, size_t index, std::string& why) {
    // Its size is the depth: 1 means directly under the root, 2 inside a child of the root.
    std::vector<std::string> open;  // names of the elements we are inside
    bool seen_voice_overs = false;
    bool in_voice_overs = false;  // inside the first voice_overs under the root
    size_t count = 0;
    size_t i = 0;
    auto skip_to = [&](std::string_view end_mark) {
        size_t e = s.find(end_mark, i);
        i = e == std::string_view::npos ? s.size() : e + end_mark.size();
    };
    while ((i = s.find('<', i)) != std::string_view::npos) {
        std::string_view rest = s.substr(i);
        // Comments and CDATA must be tested before the general "<!" case, and are skipped whole so
        // that tags written inside them are not counted. An unterminated one ends the scan.
        if (rest.starts_with("<!--")) {
            skip_to("-->");
        } else if (rest.starts_with("<![CDATA[")) {
            skip_to("]]>");
        } else if (rest.starts_with("<?")) {
            skip_to("?>");
        } else if (rest.starts_with("<!")) {
            // A document type, perhaps with an internal subset in brackets.
            size_t close = s.find('>', i);
            // In <!DOCTYPE a [<!ENTITY b "c">]> the first '>' closes the inner declaration. A
            // bracket before it shows this, so the end is sought at "]>" instead.
            size_t bracket = s.find('[', i);
            if (bracket != std::string_view::npos && bracket < close) close = s.find("]>", bracket);
            i = close == std::string_view::npos ? s.size() : close + 1;
        } else if (rest.starts_with("</")) {
            size_t close = s.find('>', i);
            if (close == std::string_view::npos || open.empty()) {
                why = "the file does not read as XML";
                return std::nullopt;
            }
            // Tested before the pop: at depth 2 the element being closed is voice_overs itself,
            // while its entries close at depth 3.
            if (open.size() == 2 && in_voice_overs) in_voice_overs = false;
            open.pop_back();
            i = close + 1;
        } else {
            std::optional<StartTag> tag = read_start_tag(s, i);
            if (!tag) {
                why = "the file does not read as XML";
                return std::nullopt;
            }
            // Even an empty <voice_overs/> counts as the first one, so entries in a later
            // voice_overs are not considered.
            if (open.size() == 1 && tag->name == "voice_overs" && !seen_voice_overs) {
                seen_voice_overs = true;
                in_voice_overs = !tag->self_closing;
            } else if (open.size() == 2 && in_voice_overs && tag->name == "voice_over") {
                if (count++ == index) return tag;
            }
            // A self-closing tag has no end tag to pop it, so pushing it would shift every depth
            // after it.
            if (!tag->self_closing) open.push_back(tag->name);
            i = tag->end;
        }
    }
    why = count == 0 ? "it has no voice_over entries"
                     : "it has " + std::to_string(count) + " voice_over entr" + (count == 1 ? "y" : "ies") +
                           ", none numbered " + std::to_string(index) + " (they count from 0)";
    return std::nullopt;
}

// Escapes a value for the quote that surrounds it: a"b becomes a&quot;b between double quotes and
// stays as it is between single ones. Newline and tab become character references because an XML
// parser turns the bare characters in an attribute into spaces.
std::string escaped(std::string_view value, char quote) {
    std::string out;
    for (char c : value) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '"':
                out += quote == '"' ? "&quot;" : "\"";
                break;
            case '\'':
                out += quote == '\'' ? "&apos;" : "'";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\t':
                out += "&#9;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

Result<std::string> replace_highlight_stamps(std::string_view xml, size_t index, std::string_view stamps) {
    using R = Result<std::string>;
    std::string why;
    std::optional<StartTag> tag = find_voice_over(xml, index, why);
    if (!tag) return R::failure(why);

    // The offsets in the tag were measured on xml and fit this copy until its first change, so
    // just one splice is made.
    std::string out(xml);
    const StartTag::Attribute* existing = nullptr;
    for (const auto& a : tag->attributes)
        if (a.name == "highlight_stamps") existing = &a;
    // An existing value keeps its author's quotes, so the escaping follows them; a new attribute
    // brings its own leading space and double quotes.
    if (existing) {
        out.replace(existing->value_begin, existing->value_end - existing->value_begin,
                    escaped(stamps, existing->quote));
    } else {
        out.insert(tag->after_last_attribute, " highlight_stamps=\"" + escaped(stamps, '"') + "\"");
    }

    // Read back with the player's own reader: the entry must carry the new times and every
    // other entry and text must read as before.
    book::PageDescription before = book::PageDescription::parse(xml, "before", false);
    book::PageDescription after = book::PageDescription::parse(out, "after", false);
    // The sizes and the index are checked first, since the subscripts here and in the loops below
    // rely on them.
    bool same = after.voice_overs().size() == before.voice_overs().size() &&
                after.texts().size() == before.texts().size() && index < after.voice_overs().size() &&
                after.voice_overs()[index].highlight_stamps == stamps;
    // The edited entry is excused from the stamps comparison only; its object_path must still
    // match.
    for (size_t k = 0; same && k < before.voice_overs().size(); ++k) {
        same = after.voice_overs()[k].object_path == before.voice_overs()[k].object_path &&
               (k == index ||
                after.voice_overs()[k].highlight_stamps == before.voice_overs()[k].highlight_stamps);
    }
    for (size_t k = 0; same && k < before.texts().size(); ++k)
        same = after.texts()[k].text == before.texts()[k].text;
    if (!same)
        return R::failure("the entry could not be rewritten in place without changing how the file reads");
    return out;
}

Result<Done> write_file_atomically(const std::string& given, std::string_view text) {
    using R = Result<Done>;
    // A link is followed, so the file it names is replaced and the link stays.
    std::error_code ec;
    std::filesystem::path real = std::filesystem::canonical(given, ec);
    // canonical fails for a file that does not exist yet; the path as given then serves to create
    // it.
    const std::string path = ec ? given : real.string();
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    // The temporary file shares the target's directory because rename cannot cross file systems.
    // mkstemp fills in the X's in place, so temp then holds the real name.
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return R::failure("cannot write beside " + path + ": " + std::strerror(errno));
    auto fail = [&](const std::string& what) {
        // Saved first, since close and unlink may overwrite errno.
        int e = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return R::failure(what + " " + path + ": " + std::strerror(e));
    };
    size_t written = 0;
    // write may take only part of the data, so the loop goes on from what was accepted; an
    // interrupted call is simply repeated.
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("cannot write");
        written += size_t(n);
    }
    // mkstemp creates the file readable and writable by its owner alone, so an existing file's
    // mode has to be copied over. A new file keeps the narrow mode.
    if (exists && ::fchmod(fd, st.st_mode & 07777) != 0) return fail("cannot keep the permissions of");
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete contents.
    if (::fsync(fd) != 0) return fail("cannot flush");
    // Does not go through fail, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        ::unlink(temp.c_str());
        return R::failure("cannot write " + path);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int e = errno;
        ::unlink(temp.c_str());
        return R::failure("cannot replace " + path + ": " + std::strerror(e));
    }
    return Done{};
}

}  // namespace llyfr::align
