#pragma once
// The small HTML subset of text fields: <b>, <i>, <u>, <br>, <p>, <font color size face>,
// entities (&amp; &lt; &gt; &quot; &apos; &nbsp; &#N; &#xN;), comments and CDATA sections.
// Parsing is tolerant: whatever cannot be read is dropped, the text around it is kept, and
// the problems are listed for one log line. Tags left open at the end close silently.
//
// Line breaks: <br> gives "\n"; paragraphs are separated by one "\n" (none before the first
// or after the last). Line breaks in the text itself count too. So the plain text has one
// character per line break, and the runs cover the plain text exactly.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Geometry.hpp"

namespace llyfr {

// What the markup says about a stretch of text; anything unset takes the field's format.
struct TextStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<Color> color;  // opaque
    // An absolute size in pixels, or, without one, pixels added to the field's size.
    std::optional<double> size;
    double size_delta = 0;
    std::string face;  // empty: the field's face
    bool operator==(const TextStyle&) const = default;
    // The size this style gives text in a field whose size is `base`, in pixels.
    double size_in(double base) const { return size ? *size : base + size_delta; }
};

struct TextRun {
    std::string text;  // clean UTF-8 (see utf8::clean)
    TextStyle style;
    bool operator==(const TextRun&) const = default;
};

struct HtmlParse {
    // No run is empty; neighbours differ in style.
    std::vector<TextRun> runs;
    // What could not be read, each once, in the order met ("unknown tag <span>").
    std::vector<std::string> problems;
};

class HtmlText {
public:
    static HtmlParse parse(std::string_view html);
    // HTML of the subset that parses back to the same runs.
    static std::string write(const std::vector<TextRun>& runs);
    static std::string plain(const std::vector<TextRun>& runs);
    // Adds text to the end of `runs`, joining the last run when the style is the same.
    static void append(std::vector<TextRun>& runs, std::string_view text, const TextStyle& style);
};

}  // namespace llyfr
