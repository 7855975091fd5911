#include "render/font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "render/distance_field.h"

namespace tt::render {
namespace {

constexpr float kBakeSize = 40.0f;  // pixels per em in the atlas
constexpr int kPadding = 6;         // texels of distance field around each glyph
constexpr int kEdge = 150;          // byte value on the outline
constexpr float kPerTexel = 18.0f;  // byte change per texel of distance
constexpr int kOversample = 5;      // coverage is drawn this many times finer (odd: see BakeField)

struct Baked {
    uint32_t codepoint = 0;
    std::vector<uint8_t> field;  // w x h distance values, rows top first
    int w = 0, h = 0, xoff = 0, yoff = 0;
    float advance = 0;
};

// The glyph's distance field on the glyph's pixel box at `scale`, grown by
// kPadding texels on every side; empty (w = h = 0) for a glyph with no outline.
// Coverage drawn kOversample times finer gives exact distances to its pixel
// edges, measured from the fine pixel at the centre of each texel's block:
// within a tenth of a texel of the true outline.
void BakeField(const stbtt_fontinfo& info, int glyph, float scale, Baked& b) {
    int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    stbtt_GetGlyphBitmapBox(&info, glyph, scale, scale, &ix0, &iy0, &ix1, &iy1);
    if (ix0 >= ix1 || iy0 >= iy1) return;
    b.w = ix1 - ix0 + 2 * kPadding;
    b.h = iy1 - iy0 + 2 * kPadding;
    b.xoff = ix0 - kPadding;
    b.yoff = iy0 - kPadding;

    constexpr int k = kOversample;
    const int fineW = b.w * k, fineH = b.h * k;
    const float fineScale = scale * static_cast<float>(k);
    int fx0 = 0, fy0 = 0, fx1 = 0, fy1 = 0;
    stbtt_GetGlyphBitmapBox(&info, glyph, fineScale, fineScale, &fx0, &fy0, &fx1, &fy1);
    const int drawnW = fx1 - fx0, drawnH = fy1 - fy0;
    std::vector<uint8_t> drawn(static_cast<size_t>(std::max(drawnW, 0)) * std::max(drawnH, 0));
    if (!drawn.empty())
        stbtt_MakeGlyphBitmap(&info, drawn.data(), drawnW, drawnH, drawnW, fineScale, fineScale,
                              glyph);
    // Place the fine drawing in the fine grid; rounding may push an edge row
    // out by one, which is then left off.
    std::vector<uint8_t> coverage(static_cast<size_t>(fineW) * fineH, 0);
    const int ox = fx0 - k * b.xoff, oy = fy0 - k * b.yoff;
    for (int y = 0; y < drawnH; ++y) {
        const int gy = oy + y;
        if (gy < 0 || gy >= fineH) continue;
        for (int x = 0; x < drawnW; ++x) {
            const int gx = ox + x;
            if (gx >= 0 && gx < fineW)
                coverage[static_cast<size_t>(gy) * fineW + gx] =
                    drawn[static_cast<size_t>(y) * drawnW + x];
        }
    }
    const std::vector<float> distance = SignedDistance(coverage, fineW, fineH, k);
    b.field.resize(distance.size());
    const float perFinePixel = kPerTexel / static_cast<float>(k);
    for (size_t i = 0; i < distance.size(); ++i) {
        const float value = static_cast<float>(kEdge) + distance[i] * perFinePixel;
        b.field[i] = static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
    }
}

uint32_t BigEndian(const std::vector<uint8_t>& d, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | d[at + static_cast<size_t>(i)];
    return v;
}

// Where the first font's table directory starts, or -1 when the file is not
// a TrueType or OpenType font whose tables all lie inside it. The font reader
// trusts those offsets, so a short or foreign file must not reach it.
int TableDirectoryOffset(const std::vector<uint8_t>& d) {
    if (d.size() < 12 || d.size() > 0x7FFFFFFF) return -1;
    size_t at = 0;
    const uint32_t tag = BigEndian(d, 0, 4);
    if (tag == 0x74746366u) {  // 'ttcf', a collection: its first font
        if (d.size() < 16) return -1;
        at = BigEndian(d, 12, 4);
    }
    if (at > d.size() - 12) return -1;
    const uint32_t version = BigEndian(d, at, 4);
    if (version != 0x00010000u && version != 0x74727565u /* 'true' */ &&
        version != 0x4F54544Fu /* 'OTTO' */)
        return -1;
    const size_t tables = BigEndian(d, at + 4, 2);
    if (tables == 0 || at + 12 + tables * 16 > d.size()) return -1;
    for (size_t t = 0; t < tables; ++t) {
        const size_t record = at + 12 + t * 16;
        const uint64_t start = BigEndian(d, record + 8, 4), length = BigEndian(d, record + 12, 4);
        if (start + length > d.size()) return -1;
    }
    return static_cast<int>(at);
}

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
    *this = Font();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        if (error) *error = path + ": cannot open the font file";
        return false;
    }
    std::vector<uint8_t> data(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()))) {
        if (error) *error = path + ": cannot read the font file";
        return false;
    }
    const int offset = TableDirectoryOffset(data);
    stbtt_fontinfo info;
    if (offset < 0 || !stbtt_InitFont(&info, data.data(), offset)) {
        if (error) *error = path + ": not a TrueType font";
        return false;
    }
    const float scale = stbtt_ScaleForPixelHeight(&info, kBakeSize);
    // Metrics in em, where one em is the baked pixel height.
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    ascent_ = static_cast<float>(asc) * scale / kBakeSize;
    descent_ = static_cast<float>(-desc) * scale / kBakeSize;
    lineGap_ = static_cast<float>(gap) * scale / kBakeSize;

    std::vector<Baked> baked;
    for (uint32_t cp : BakedCodepoints()) {
        int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        if (glyph == 0 && cp != '?') continue;
        Baked b;
        b.codepoint = cp;
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, glyph, &adv, &lsb);
        b.advance = static_cast<float>(adv) * scale / kBakeSize;
        BakeField(info, glyph, scale, b);
        baked.push_back(std::move(b));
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
                        b.field.data() + static_cast<size_t>(row) * b.w, static_cast<size_t>(b.w));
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
    }
    fallback_ = glyphs_.count('?') ? glyphs_['?'] : Glyph{};
    edge_ = static_cast<float>(kEdge) / 255.0f;
    distanceScale_ = kPerTexel / 255.0f;
    texelsPerEm_ = kBakeSize;
    paddingTexels_ = static_cast<float>(kPadding);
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
