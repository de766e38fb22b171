#pragma once
// The format a text field gives its whole text; HTML markup may change parts of it.

#include <string>

namespace llyfr {

enum class TextAlign { Left, Center, Right, Justify };

struct TextFormat {
    std::string face;  // empty: the default faces (Andika, then DejaVu Sans)
    double size = 12;  // pixels
    bool bold = false;
    bool italic = false;
    TextAlign align = TextAlign::Left;
    bool operator==(const TextFormat&) const = default;
};

}  // namespace llyfr
