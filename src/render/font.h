// A font baked once into a signed-distance atlas, so that one texture serves
// every text size on screen and in the world, with outlines for free.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/math.h"

namespace tt::render {

struct Glyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas rectangle
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad relative to the pen on the baseline, in em
    float advance = 0;                     // in em
};

class Font {
public:
    // Reads a TrueType file and bakes the atlas; `error` names the file on
    // failure, which leaves the font unloaded.
    bool Load(const std::string& path, std::string* error);
    bool IsLoaded() const { return !atlas_.empty(); }

    const Glyph& Find(uint32_t codepoint) const;  // '?' for characters the atlas lacks
    float ascent() const { return ascent_; }      // in em, above the baseline
    float descent() const { return descent_; }    // in em, below the baseline (positive)
    float lineHeight() const { return ascent_ + descent_ + lineGap_; }
    float Width(std::string_view utf8, float pixelSize) const;  // of the widest line

    // The atlas: one byte per texel, 0.5 of the distance range sits on the outline.
    const std::vector<uint8_t>& atlas() const { return atlas_; }
    int atlasWidth() const { return atlasWidth_; }
    int atlasHeight() const { return atlasHeight_; }
    Vec2 solidTexel() const { return solidUv_; }  // a fully inside texel, for flat quads
    float edgeValue() const { return edge_; }     // distance value on the glyph outline
    float distancePerTexel() const { return distanceScale_; }  // change of value per atlas texel
    float texelsPerEm() const { return texelsPerEm_; }         // baked size of one em
    // Texels of distance field around each glyph's box, outside its outline.
    float paddingTexels() const { return paddingTexels_; }

private:
    std::vector<uint8_t> atlas_;
    int atlasWidth_ = 0, atlasHeight_ = 0;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    Glyph fallback_;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    float edge_ = 0.5f, distanceScale_ = 0, texelsPerEm_ = 1, paddingTexels_ = 0;
    Vec2 solidUv_;
};

// Decodes one UTF-8 character at `i` and moves past it; bad bytes read as U+FFFD.
uint32_t NextCodepoint(std::string_view text, size_t& i);

}  // namespace tt::render
