#pragma once
// The manifest of a bundle (bundle.json) as data: symbols with their layers and keyframes,
// leaves, exports and sounds. Parsing and checking are pure (no files are read, nothing is
// drawn), so the runtime, llyfr-pack and the fuzz target share them. The format is written up
// in docs/bundle-format.md.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/bundle/JsonLines.hpp"
#include "platform/core/Geometry.hpp"
#include "platform/display/DisplayObject.hpp"
#include "platform/display/Shape.hpp"
#include "platform/display/Timeline.hpp"
#include "platform/tween/Easing.hpp"

namespace llyfr {

struct ManifestLimits {
    static constexpr int FORMAT = 1;  // the newest format this program reads
    static constexpr size_t MAX_MANIFEST_BYTES = size_t{8} << 20;
    static constexpr int MAX_JSON_DEPTH = JSON_MAX_SCAN_DEPTH;
    static constexpr int MAX_FRAMES = 10000;
    static constexpr int MAX_LAYERS = 1000;
    static constexpr size_t MAX_KEYS = 200000;  // keyframes of the whole manifest
    static constexpr int MAX_NESTING = 64;
    static constexpr long long MAX_OBJECTS = 100000;
    static constexpr int MAX_INSTANCE_ID = 1000000;
    static constexpr size_t MAX_PROBLEMS = 100;  // past this, hostile input gets no more lines
};

struct ManifestProblem {
    std::string pointer;  // JSON pointer of the value at fault ("/symbols/Page/layers/0")
    int line = 0;         // 1-based line in bundle.json; 0 when not known
    std::string message;
};

struct ShapeItemDef {
    enum Geometry { Rect, Ellipse, Circle, Path } geometry = Rect;
    double v[4] = {0, 0, 0, 0};  // rect/ellipse: x y w h; circle: cx cy r
    double radius = 0;           // rounded rectangle corners
    std::vector<PathCommand> path;
    std::optional<Color> fill;
    std::optional<LineStyle> stroke;
};

struct TextLeafDef {
    std::string text;
    std::string face;  // empty: the default faces
    double size = 24;
    Color color = Color::black();
    std::string align = "left";  // left, center, right, justify
    double width = 100, height = 30;
    bool multiline = false, bold = false, html = false, input = false, digits = false;
    int max_chars = 0;
};

struct LeafDef {
    enum Kind { Image, Svg, Shape, Text } kind = Shape;
    std::string file;  // image and svg: normalised path in the bundle
    bool smoothing = true;
    std::vector<ShapeItemDef> shape;
    TextLeafDef text;
    std::string pointer;
};

struct KeyDef {
    int frame = 1;
    enum Child { None, Symbol, Leaf } child = None;  // None: the layer is empty over the span
    std::string symbol;
    int leaf = -1;  // index into Manifest::leaves
    std::string name;
    ChildState state;
    bool tween = false;
    Ease ease = Ease::Linear;
    int instance = 0;  // > 0 whenever there is a child; equal ids keep one object
    std::string pointer;
};

struct LayerDef {
    std::string name;
    std::vector<KeyDef> keys;
    bool mask = false;
    std::string masked_by;
    std::string pointer;
};

struct SymbolDef {
    std::string name;
    int frames = 1;
    std::vector<FrameLabel> labels;
    std::vector<int> stops;
    std::vector<FrameSound> frame_sounds;
    std::vector<LayerDef> layers;
    std::string pointer;
};

struct Manifest {
    int format = ManifestLimits::FORMAT;
    std::string root;
    std::vector<std::pair<std::string, std::string>> exports;  // export name, symbol
    std::vector<std::pair<std::string, std::string>> sounds;   // sound name, file
    std::vector<LeafDef> leaves;                               // named ones and those written in place
    std::map<std::string, int> leaf_names;
    std::vector<SymbolDef> symbols;
    std::map<std::string, int> symbol_index;
    // Set by check_manifest: symbol indices with every symbol after the ones it places.
    std::vector<int> order;

    const SymbolDef* symbol(const std::string& name) const {
        auto it = symbol_index.find(name);
        return it == symbol_index.end() ? nullptr : &symbols[static_cast<size_t>(it->second)];
    }
    // Every file the manifest names (images, SVGs, sounds), normalised, without repeats.
    std::vector<std::string> files() const;
};

// Parses bundle.json. Problems found are appended, each with its line; the manifest may be
// used only when none were found.
Manifest parse_manifest(std::string_view json, std::vector<ManifestProblem>& problems);

// Checks what needs the whole manifest: references between symbols, leaves and layers, the
// bundle's files (`file_exists`), cycles, nesting depth and size. Fills `order`.
void check_manifest(Manifest& manifest, std::string_view json,
                    const std::function<bool(const std::string&)>& file_exists,
                    std::vector<ManifestProblem>& problems);

// "file:line: message" (or "file: message" without a line).
std::string format_problem(const std::string& file, const ManifestProblem& p);

// The easing curve of a keyframe, as the timeline uses it.
SpanEase span_ease(Ease e);

}  // namespace llyfr
