/*
 * Wraps pugixml so that callers see light node handles and plain strings. XmlDocument::parse()
 * loads the text into a shared Doc and notes where its lines begin; a node made from it carries a
 * share of that Doc plus a raw pointer into its tree. Lookups go through node_of() and return
 * copied strings or new handles, with an empty or invalid result where nothing is found. Line
 * numbers are worked out only on request, from the parser's byte offset.
 */
#include "platform/xml/Xml.hpp"

#include <algorithm>
#include <cstring>
#include <pugixml.hpp>

namespace llyfr {

struct XmlNode::Doc {
    pugi::xml_document doc;
    std::string source;
    std::vector<ptrdiff_t> line_starts;  // offset of each line's first byte

    int line_of(ptrdiff_t offset) const {
        if (offset < 0) return 0;
        auto it = std::upper_bound(line_starts.begin(), line_starts.end(), offset);
        return static_cast<int>(it - line_starts.begin());
    }
};

namespace {
// The header keeps the node as void* and so does without pugixml; this turns it back.
pugi::xml_node node_of(void* p) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(p)); }
const std::string EMPTY;
}  // namespace

std::string XmlNode::name() const { return valid() ? node_of(_node).name() : std::string(); }

std::string XmlNode::attribute(std::string_view n) const {
    if (!valid()) return {};
    // pugixml wants a terminated string, which a string_view does not promise, hence the copy here
    // and in the lookups below.
    auto a = node_of(_node).attribute(std::string(n).c_str());
    return a ? a.value() : std::string();
}

// Tells a missing attribute from one with an empty value, which attribute() does not.
std::optional<std::string> XmlNode::attribute_if(std::string_view n) const {
    if (!valid()) return std::nullopt;
    auto a = node_of(_node).attribute(std::string(n).c_str());
    if (!a) return std::nullopt;
    return std::string(a.value());
}

bool XmlNode::has_attribute(std::string_view n) const {
    return valid() && node_of(_node).attribute(std::string(n).c_str());
}

std::vector<std::pair<std::string, std::string>> XmlNode::attributes() const {
    std::vector<std::pair<std::string, std::string>> out;
    if (!valid()) return out;
    for (auto a : node_of(_node).attributes()) out.emplace_back(a.name(), a.value());
    return out;
}

XmlNode XmlNode::child(std::string_view n) const {
    if (!valid()) return {};
    auto c = node_of(_node).child(std::string(n).c_str());
    return c ? XmlNode(_doc, c.internal_object()) : XmlNode();
}

std::vector<XmlNode> XmlNode::children(std::string_view n) const {
    std::vector<XmlNode> out;
    if (!valid()) return out;
    for (auto c : node_of(_node).children()) {
        if (c.type() != pugi::node_element) continue;
        if (!n.empty() && n != c.name()) continue;
        out.push_back(XmlNode(_doc, c.internal_object()));
    }
    return out;
}

XmlNode XmlNode::descendant(std::string_view n) const {
    if (!valid()) return {};
    std::string key(n);
    auto found = node_of(_node).find_node(
        [&](pugi::xml_node x) { return x.type() == pugi::node_element && key == x.name(); });
    return found ? XmlNode(_doc, found.internal_object()) : XmlNode();
}

std::vector<XmlNode> XmlNode::descendants(std::string_view n, size_t limit) const {
    std::vector<XmlNode> out;
    if (!valid() || limit == 0) return out;
    // The climb back up stops at top, so siblings of the starting node are not visited.
    const pugi::xml_node top = node_of(_node);
    pugi::xml_node at = top.first_child();
    while (at) {
        // An empty name is compared like any other here, while in children() it stands for all
        // elements.
        if (at.type() == pugi::node_element && n == at.name()) {
            out.push_back(XmlNode(_doc, at.internal_object()));
            if (out.size() >= limit) break;
        }
        if (at.first_child()) {
            at = at.first_child();
            continue;
        }
        while (at && at != top && !at.next_sibling()) at = at.parent();
        if (!at || at == top) break;
        at = at.next_sibling();
    }
    return out;
}

XmlNode XmlNode::parent() const {
    if (!valid()) return {};
    auto p = node_of(_node).parent();
    // Above the document element lies the document node, which is no element, so the root's parent
    // is an invalid node.
    return p && p.type() == pugi::node_element ? XmlNode(_doc, p.internal_object()) : XmlNode();
}

std::string XmlNode::text() const {
    if (!valid()) return {};
    std::string out;
    // Only direct children count: text inside a nested element is left out.
    for (auto c : node_of(_node).children())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
    return out;
}

int XmlNode::line() const {
    if (!valid()) return 0;
    return _doc->line_of(node_of(_node).offset_debug());
}

const std::string& XmlNode::source_name() const { return _doc ? _doc->source : EMPTY; }

std::string XmlNode::where() const { return source_name() + ":" + std::to_string(line()); }

std::string XmlError::where() const { return source_name + ":" + std::to_string(line) + ": " + message; }

Result<XmlDocument, XmlError> XmlDocument::parse(std::string_view text, std::string source_name) {
    auto d = std::make_shared<XmlNode::Doc>();
    d->source = std::move(source_name);
    d->line_starts.push_back(0);
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') d->line_starts.push_back(static_cast<ptrdiff_t>(i + 1));
    // load_buffer copies the text, so the view need not outlive this call. With
    // parse_ws_pcdata_single, text made only of blanks is kept where it is the sole child of its
    // element.
    auto result = d->doc.load_buffer(text.data(), text.size(),
                                     pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
    if (!result || !d->doc.document_element()) {
        XmlError error;
        error.source_name = d->source;
        error.message = result ? "the file holds no element" : result.description();
        error.line = result ? 1 : d->line_of(result.offset);
        return Result<XmlDocument, XmlError>::failure(std::move(error));
    }
    XmlDocument out;
    out._doc = std::move(d);
    return out;
}

XmlNode XmlDocument::root() const {
    if (!_doc) return {};
    return XmlNode(_doc, _doc->doc.document_element().internal_object());
}

const std::string& XmlDocument::source_name() const { return _doc ? _doc->source : EMPTY; }

}  // namespace llyfr
