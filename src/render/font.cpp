#include "render/font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tt::render {
namespace {

constexpr float kBakeSize = 40.0f;  // pixels per em in the atlas
constexpr int kPadding = 6;         // texels of distance field around each glyph
constexpr int kEdge = 150;          // byte value on the outline
constexpr float kPerTexel = 18.0f;  // byte change per texel of distance

std::vector<uint32_t> BakedCodepoints() {
    std::vector<uint32_t> set;
    for (uint32_t c = 32; c < 127; ++c) set.push_back(c);
    for (uint32_t c : {0xD7u, 0xB0u, 0x20ACu, 0x2022u, 0x2026u, 0xFFFDu}) set.push_back(c);
    return set;
}

}  // namespace

uint32_t NextCodepoint(std::string_view text, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    uint8_t b0 = byte(i++);
    if (b0 < 0x80) return b0;
    int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    uint32_t cp = b0 & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

bool Font::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot open the font file";
        return false;
    }
    fileData_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (fileData_.empty() || !stbtt_InitFont(&info, fileData_.data(),
                                             stbtt_GetFontOffsetForIndex(fileData_.data(), 0))) {
        if (error) *error = path + ": not a TrueType font";
        fileData_.clear();
        return false;
    }
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
    // Metrics in em, where one em is the baked pixel height.
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    ascent_ = static_cast<float>(asc) * scale / kBakeSize;
    descent_ = static_cast<float>(-desc) * scale / kBakeSize;
    lineGap_ = static_cast<float>(gap) * scale / kBakeSize;

    struct Baked {
        uint32_t codepoint;
        unsigned char* bitmap;
        int w, h, xoff, yoff;
        float advance;
    };
    std::vector<Baked> baked;
    for (uint32_t cp : BakedCodepoints()) {
        int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        if (glyph == 0 && cp != '?') continue;
        Baked b{cp, nullptr, 0, 0, 0, 0, 0};
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, glyph, &adv, &lsb);
        b.advance = static_cast<float>(adv) * scale / kBakeSize;
        b.bitmap = stbtt_GetGlyphSDF(&info, scale, glyph, kPadding, kEdge, kPerTexel, &b.w, &b.h,
                                     &b.xoff, &b.yoff);
        baked.push_back(b);
    }

    // Shelf packing into a square atlas; the first cell is solid for flat quads.
    atlasWidth_ = 512;
    int x = 4, y = 0, shelf = 4;
    std::vector<std::pair<int, int>> places;
    for (const Baked& b : baked) {
        if (x + b.w + 1 > atlasWidth_) {
            x = 0;
            y += shelf + 1;
            shelf = 0;
        }
        places.push_back({x, y});
        x += b.w + 1;
        shelf = std::max(shelf, b.h);
    }
    atlasHeight_ = 1;
    while (atlasHeight_ < y + shelf + 1) atlasHeight_ *= 2;
    atlas_.assign(static_cast<size_t>(atlasWidth_) * atlasHeight_, 0);
    for (int yy = 0; yy < 3; ++yy)
        for (int xx = 0; xx < 3; ++xx) atlas_[static_cast<size_t>(yy) * atlasWidth_ + xx] = 255;
    solidUv_ = {1.5f / static_cast<float>(atlasWidth_), 1.5f / static_cast<float>(atlasHeight_)};

    const float iw = 1.0f / static_cast<float>(atlasWidth_);
    const float ih = 1.0f / static_cast<float>(atlasHeight_);
    for (size_t k = 0; k < baked.size(); ++k) {
        const Baked& b = baked[k];
        auto [px, py] = places[k];
        for (int row = 0; row < b.h; ++row)
            std::memcpy(&atlas_[static_cast<size_t>(py + row) * atlasWidth_ + px],
                        b.bitmap + static_cast<size_t>(row) * b.w, static_cast<size_t>(b.w));
        Glyph g;
        g.u0 = static_cast<float>(px) * iw;
        g.v0 = static_cast<float>(py) * ih;
        g.u1 = static_cast<float>(px + b.w) * iw;
        g.v1 = static_cast<float>(py + b.h) * ih;
        g.x0 = static_cast<float>(b.xoff) / kBakeSize;
        g.y0 = static_cast<float>(b.yoff) / kBakeSize;
        g.x1 = static_cast<float>(b.xoff + b.w) / kBakeSize;
        g.y1 = static_cast<float>(b.yoff + b.h) / kBakeSize;
        g.advance = b.advance;
        glyphs_[b.codepoint] = g;
        if (b.bitmap) stbtt_FreeSDF(b.bitmap, nullptr);
    }
    fallback_ = glyphs_.count('?') ? glyphs_['?'] : Glyph{};
    edge_ = static_cast<float>(kEdge) / 255.0f;
    distanceScale_ = kPerTexel / 255.0f;
    texelsPerEm_ = kBakeSize;
    return true;
}

const Glyph& Font::Find(uint32_t codepoint) const {
    auto it = glyphs_.find(codepoint);
    return it != glyphs_.end() ? it->second : fallback_;
}

float Font::Width(std::string_view utf8, float pixelSize) const {
    float widest = 0, line = 0;
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = NextCodepoint(utf8, i);
        if (cp == '\n') {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        line += Find(cp).advance;
    }
    return std::max(widest, line) * pixelSize;
}

}  // namespace tt::render
