#pragma once
// Makes the leaves that keyframes place: bitmaps, SVG pictures, vector shapes and text fields.
// Leaves are made new for every placement; what they show (decoded pixels, parsed SVG) is
// decoded once per bundle and shared.

#include <memory>
#include <string>

#include "platform/bundle/Manifest.hpp"
#include "platform/display/Image.hpp"
#include "platform/display/Timeline.hpp"

namespace llyfr {

class SvgDocument;

// What a leaf needs from the bundle's files, decoded off the main thread. Null members mean the
// file could not be used (already logged): such a leaf shows nothing.
struct LeafAssets {
    std::shared_ptr<Image> image;
    std::shared_ptr<const SvgDocument> svg;
    // Where the leaf is defined, for messages ("swf/story/story_1.llb bundle.json /leaves/3").
    std::string where;
};

std::shared_ptr<const ChildFactory> make_leaf_factory(const LeafDef& leaf, LeafAssets assets);

}  // namespace llyfr
