#pragma once
// Read-along helps a book may turn on in its configuration file, beyond the plain stepping
// and marking of the blocks:
//
//   <read_along word_tap="yes" read_to_me="yes" duck="yes"/>
//   <highlight colour="#FFC107" alpha="0.75" style="box" radius="6"/>
//
// - word_tap: a tap on a word of the current block plays that word from the narration;
// - read_to_me: with the store's `auto_read` on, blocks and pages step on by themselves after
//   each narration (the title's "listen" turns it on, "read" off);
// - duck: page music is turned down while a voice speaks;
// - highlight: how the marked word looks. Without the element the marks are the plain ones
//   (translucent yellow behind each character).
//
// A book without these elements plays exactly as before. An attribute is on only when it reads
// exactly "yes". A `highlight` with any value that does not read falls back to the plain
// marks, with one warning naming what was wrong.
//
// `ReadAlong` is the one object of a run that carries these options to the pages, with what
// the pages cannot see for themselves: whether a menu of the toolbar is open.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Event.hpp"
#include "platform/xml/Xml.hpp"

namespace llyfr::book {

struct HighlightLook {
    enum class Style { Box, Underline };
    // 0xRRGGBB; 0 (invisible) to 1.
    uint32_t colour = 0xFFFF00;
    double alpha = 0.3;
    // Box: one rectangle per line of the word over its characters' boxes, with corners of
    // `radius` pixels. Underline: a bar UNDERLINE_PIXELS tall under the same span.
    Style style = Style::Box;
    double radius = 0;

    static constexpr double UNDERLINE_PIXELS = 5;
    // Corners rounder than this are a mistake, not a look.
    static constexpr double MAX_RADIUS = 100;
};

struct ReadAlongOptions {
    bool word_tap = false;
    bool read_to_me = false;
    bool duck = false;
    // None: the plain marks.
    std::optional<HighlightLook> highlight;
};

struct ReadAlongFinding {
    int line = 0;
    std::string message;
};

struct ReadAlongReading {
    ReadAlongOptions options;
    // For authors (llyfr-check) and, once each, for the run's log.
    std::vector<ReadAlongFinding> warnings;
};

// Reads the two elements from a parsed configuration file (its root's children).
ReadAlongReading read_read_along(const XmlDocument& settings);

// "#RRGGBB" as 0xRRGGBB; nothing for anything else.
std::optional<uint32_t> parse_colour(const std::string& text);

class ReadAlong : public EventDispatcher {
public:
    // Raised (no payload) when a menu of the toolbar opens or closes.
    static constexpr const char* MENU_CHANGE = "menu_change";

    explicit ReadAlong(ReadAlongOptions options = {}) : _options(std::move(options)) {}

    const ReadAlongOptions& options() const { return _options; }
    // Is a menu (the settings screen among them) open over the page?
    bool menu_open() const { return _menu_open; }
    void set_menu_open(bool open);

private:
    ReadAlongOptions _options;
    bool _menu_open = false;
};

}  // namespace llyfr::book
