#pragma once
// Parsed XML documents for the book's data files (configuration, language files, page
// descriptions, app lists). Elements and attributes are looked up by name; every element
// knows the line it starts on, so messages to authors can say "file:line".
// A document is a cheap shared handle; nodes stay valid while any handle to it lives.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Result.hpp"

namespace llyfr {

class XmlDocument;

class XmlNode {
public:
    XmlNode() = default;
    bool valid() const { return _node != nullptr; }
    explicit operator bool() const { return valid(); }

    // Element name; empty for an invalid node.
    std::string name() const;
    // The attribute's text; empty when absent.
    std::string attribute(std::string_view name) const;
    std::optional<std::string> attribute_if(std::string_view name) const;
    bool has_attribute(std::string_view name) const;
    std::vector<std::pair<std::string, std::string>> attributes() const;

    // The first child element of that name (an invalid node when none).
    XmlNode child(std::string_view name) const;
    // Child elements, all or those of one name, in document order.
    std::vector<XmlNode> children(std::string_view name = {}) const;
    // The first element of that name anywhere below this one, depth first.
    XmlNode descendant(std::string_view name) const;
    // Every element of that name below this one, in document order, at most `limit` of them.
    // Walks without recursion, so any nesting depth is safe.
    std::vector<XmlNode> descendants(std::string_view name, size_t limit = SIZE_MAX) const;
    XmlNode parent() const;

    // Text of the element: its text and CDATA children joined, markup inside CDATA kept.
    std::string text() const;
    // 1-based line where the element starts in its source; 0 for an invalid node.
    int line() const;
    // "file:line" for messages.
    std::string where() const;
    const std::string& source_name() const;

private:
    friend class XmlDocument;
    struct Doc;
    XmlNode(std::shared_ptr<const Doc> doc, void* node) : _doc(std::move(doc)), _node(node) {}
    std::shared_ptr<const Doc> _doc;
    void* _node = nullptr;
};

struct XmlError {
    std::string message;  // the parser's description
    int line = 0;
    std::string where() const;  // "file:line: message"
    std::string source_name;
};

class XmlDocument {
public:
    XmlDocument() = default;
    // `source_name` is used in messages (a path relative to the book, for authors). Fails with
    // the parser's line and message when the text is not well-formed or holds no element.
    static Result<XmlDocument, XmlError> parse(std::string_view text, std::string source_name);
    bool valid() const { return _doc != nullptr; }
    explicit operator bool() const { return valid(); }
    // The document element.
    XmlNode root() const;
    const std::string& source_name() const;

private:
    std::shared_ptr<const XmlNode::Doc> _doc;
};

}  // namespace llyfr
