/*
 * Checks a parsed manifest as a whole, adds what it finds to the caller's problem list and fills
 * m.order. Name lookups come first, and the same pass over the layers collects which symbols place
 * which. Those edges then drive a sort that handles a symbol only after everything it places, so
 * depth and object counts can be built from finished children. Symbols the sort never reaches are
 * reported as cyclic. Line numbers are looked up last, in one go, for the problems added here.
 */
#include <map>
#include <set>

#include "platform/bundle/JsonLines.hpp"
#include "platform/bundle/Manifest.hpp"
#include "platform/bundle/ManifestProblems.hpp"

// The checks that need the whole manifest once it has been parsed: references between
// symbols, leaves, layers and files, cycles, nesting depth and the objects one instance makes.

namespace llyfr {

void check_manifest(Manifest& m, std::string_view json,
                    const std::function<bool(const std::string&)>& file_exists,
                    std::vector<ManifestProblem>& problems) {
    ManifestProblems r(problems);

    // An empty root passes here; only a name that matches no symbol is reported.
    if (!m.root.empty() && !m.symbol(m.root))
        r.fail("/root", "root symbol \"" + m.root + "\" is not defined");
    std::set<std::string> export_names;
    for (size_t i = 0; i < m.exports.size(); ++i) {
        auto& [name, sym] = m.exports[i];
        if (!export_names.insert(name).second) r.fail("/exports", "\"" + name + "\" is exported twice");
        if (!m.symbol(sym)) r.fail("/exports", "exported symbol \"" + sym + "\" is not defined");
    }
    // An empty std::function skips the file checks, so a caller without access to the bundle's
    // files can still run the rest.
    if (file_exists) {
        for (auto& leaf : m.leaves)
            if ((leaf.kind == LeafDef::Image || leaf.kind == LeafDef::Svg) && !leaf.file.empty() &&
                !file_exists(leaf.file))
                r.fail(json_pointer_append(leaf.pointer, leaf.kind == LeafDef::Image ? "image" : "svg"),
                       "file " + leaf.file + " is not in the bundle");
        for (auto& [name, file] : m.sounds)
            if (!file_exists(file))
                r.fail(json_pointer_append("/sounds", name), "file " + file + " is not in the bundle");
    }

    // Edges: symbol -> the symbols its keyframes place.
    size_t n = m.symbols.size();
    // Holds indices into m.symbols. A child placed by several keys appears several times.
    std::vector<std::vector<int>> places(n);
    for (size_t s = 0; s < n; ++s) {
        const SymbolDef& sym = m.symbols[s];
        // Filled before any masked_by is looked up, so a layer may name a mask that comes later in
        // the list. With duplicate names emplace keeps the first layer, and masked_by refers to
        // that one.
        std::map<std::string, const LayerDef*> named;
        for (auto& layer : sym.layers) {
            if (layer.name.empty()) continue;
            if (!named.emplace(layer.name, &layer).second)
                r.fail(json_pointer_append(layer.pointer, "name"),
                       "two layers of \"" + sym.name + "\" are named \"" + layer.name + "\"");
        }
        for (auto& layer : sym.layers) {
            if (!layer.masked_by.empty()) {
                auto it = named.find(layer.masked_by);
                if (it == named.end())
                    r.fail(json_pointer_append(layer.pointer, "masked_by"),
                           "no layer \"" + layer.masked_by + "\" in \"" + sym.name + "\"");
                else if (!it->second->mask)
                    r.fail(json_pointer_append(layer.pointer, "masked_by"),
                           "layer \"" + layer.masked_by + "\" is not a mask layer");
                else if (it->second == &layer)
                    r.fail(json_pointer_append(layer.pointer, "masked_by"), "a layer cannot mask itself");
            }
            if (layer.mask && !layer.masked_by.empty())
                r.fail(json_pointer_append(layer.pointer, "masked_by"),
                       "a mask layer cannot itself be masked");
            for (auto& key : layer.keys) {
                if (key.frame > sym.frames) continue;  // reported by the parser
                if (key.child == KeyDef::Symbol) {
                    auto it = m.symbol_index.find(key.symbol);
                    if (it == m.symbol_index.end())
                        r.fail(json_pointer_append(key.pointer, "symbol"),
                               "symbol \"" + key.symbol + "\" is not defined");
                    else
                        places[s].push_back(it->second);
                }
            }
        }
        for (size_t i = 0; i < sym.stops.size(); ++i)
            if (sym.stops[i] > sym.frames)
                r.fail(json_pointer_append(json_pointer_append(sym.pointer, "stops"), std::to_string(i)),
                       "stop at frame " + std::to_string(sym.stops[i]) + " is past the last frame " +
                           std::to_string(sym.frames));
    }

    // Children before parents (Kahn's algorithm, no recursion: nesting may be deep), measuring
    // nesting depth and the objects one instance makes on the way.
    std::vector<int> pending(n, 0);
    // The reverse edges, repeats included. If A places B twice, pending[A] is 2 and placed_by[B]
    // holds A twice, so finishing B brings A down to exactly 0.
    std::vector<std::vector<int>> placed_by(n);
    for (size_t s = 0; s < n; ++s)
        for (int c : places[s]) {
            ++pending[s];
            placed_by[static_cast<size_t>(c)].push_back(static_cast<int>(s));
        }
    std::vector<int> ready, order;
    // Symbols that place no other symbol start the sort.
    for (size_t s = 0; s < n; ++s)
        if (pending[s] == 0) ready.push_back(static_cast<int>(s));
    std::vector<int> depth(n, 1);
    std::vector<long long> objects(n, 1);
    while (!ready.empty()) {
        int s = ready.back();
        ready.pop_back();
        order.push_back(s);
        const SymbolDef& sym = m.symbols[static_cast<size_t>(s)];
        // Starts at 1 for the instance itself. Each layer then adds its largest key, not the sum
        // of its keys: a layer with a leaf key and a key for a symbol of 5 objects adds 5, and a
        // second layer holding one leaf brings the total to 7.
        long long count = 1;
        for (auto& layer : sym.layers) {
            long long most = 0;
            for (auto& key : layer.keys) {
                long long here = 0;
                if (key.child == KeyDef::Leaf)
                    here = 1;
                else if (key.child == KeyDef::Symbol) {
                    auto it = m.symbol_index.find(key.symbol);
                    // An undefined symbol was already reported above and counts as no objects.
                    if (it != m.symbol_index.end()) {
                        here = objects[static_cast<size_t>(it->second)];
                        // A symbol that places only leaves keeps depth 1, and one that places it
                        // gets 2.
                        depth[static_cast<size_t>(s)] = std::max(depth[static_cast<size_t>(s)],
                                                                 depth[static_cast<size_t>(it->second)] + 1);
                    }
                }
                most = std::max(most, here);
            }
            // Capped one past the limit: still recognisably too many, yet nesting that multiplies
            // the count at every level cannot overflow.
            count = std::min(count + most, ManifestLimits::MAX_OBJECTS + 1);
        }
        objects[static_cast<size_t>(s)] = count;
        for (int parent : placed_by[static_cast<size_t>(s)])
            if (--pending[static_cast<size_t>(parent)] == 0) ready.push_back(parent);
    }
    for (size_t s = 0; s < n; ++s) {
        const SymbolDef& sym = m.symbols[s];
        // Never became ready, so it is on a cycle or places a symbol that is. Its depth and
        // objects still have their starting value of 1 and mean nothing, hence the continue.
        if (pending[s] > 0) {
            r.fail(sym.pointer,
                   "symbol \"" + sym.name +
                       "\" places itself, directly or through other symbols, or places such a symbol");
            continue;
        }
        if (depth[s] > ManifestLimits::MAX_NESTING)
            r.fail(sym.pointer, "symbol \"" + sym.name + "\" nests symbols " + std::to_string(depth[s]) +
                                    " deep, more than the limit of " +
                                    std::to_string(ManifestLimits::MAX_NESTING));
        else if (objects[s] > ManifestLimits::MAX_OBJECTS)
            r.fail(sym.pointer, "one instance of symbol \"" + sym.name + "\" would make more than " +
                                    std::to_string(ManifestLimits::MAX_OBJECTS) + " objects");
    }
    // Children stand before the symbols that place them; symbols caught in a cycle are absent.
    m.order = std::move(order);
    r.find_lines(json);
}

}  // namespace llyfr
