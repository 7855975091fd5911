/*
 * Tests a font whose glyphs are kept as distance fields in one atlas. Glyph pictures are compared
 * texel by texel with those that stb_truetype computes from the same font file, and the fallback
 * and the space are checked through Find. These tests need an installed font and are skipped
 * without it. The loading tests need none: they hand Load small broken files or a missing path and
 * expect a refusal that names the file.
 */
#include "render/font.h"

#include <gtest/gtest.h>
#include <stb/stb_truetype.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tt::render {
namespace {

const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the body can rely on a loaded
        // font.
        if (!std::filesystem::exists(kFontPath)) GTEST_SKIP() << kFontPath << " is not installed";
        std::string error;
        ASSERT_TRUE(font.Load(kFontPath, &error)) << error;
    }
    Font font;
};

// The atlas texel on the row and column of an atlas rectangle.
uint8_t AtlasAt(const Font& font, const Glyph& g, int x, int y) {
    // Texture coordinates are fractions of the atlas, and multiplying back may land just under a
    // whole number, so the result is rounded and not cut off.
    const int x0 = static_cast<int>(std::lround(g.u0 * font.atlasWidth()));
    const int y0 = static_cast<int>(std::lround(g.v0 * font.atlasHeight()));
    return font.atlas()[static_cast<size_t>(y0 + y) * font.atlasWidth() + x0 + x];
}

TEST_F(FontTest, glyph_fields_match_distances_measured_to_the_outline_curves) {
    std::ifstream in(kFontPath, std::ios::binary);
    // stb_truetype keeps a pointer into these bytes, so they have to live as long as `info` is
    // used.
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    ASSERT_TRUE(stbtt_InitFont(&info, data.data(), 0));
    const float pixels = font.texelsPerEm();
    const float scale = stbtt_ScaleForPixelHeight(&info, pixels);
    // The font gives its edge value and its step per texel on a scale of 0 to 1; the reference
    // works in bytes, hence the 255.
    const int edge = static_cast<int>(std::lround(font.edgeValue() * 255));
    const float perTexel = font.distancePerTexel() * 255;
    for (char c : std::string("AgW@e1%?")) {
        SCOPED_TRACE(std::string("glyph ") + c);
        int w = 0, h = 0, xoff = 0, yoff = 0;
        // The reference gets 6 texels of padding, and the glyph rectangles must match it exactly.
        // For a glyph without an outline the call returns null, so the string above holds visible
        // characters only.
        unsigned char* reference =
            stbtt_GetGlyphSDF(&info, scale, stbtt_FindGlyphIndex(&info, c), 6,
                              static_cast<unsigned char>(edge), perTexel, &w, &h, &xoff, &yoff);
        ASSERT_NE(reference, nullptr);
        const Glyph& g = font.Find(static_cast<uint32_t>(c));
        // Fatal on a mismatch, because the loops below use w and h to index both pictures.
        ASSERT_EQ(std::lround((g.u1 - g.u0) * font.atlasWidth()), w);
        ASSERT_EQ(std::lround((g.v1 - g.v0) * font.atlasHeight()), h);
        // Glyph offsets are stored in ems and become texels when multiplied by the size of an em.
        EXPECT_FLOAT_EQ(g.x0 * pixels, static_cast<float>(xoff));
        EXPECT_FLOAT_EQ(g.y0 * pixels, static_cast<float>(yoff));
        // Near the outline, where text is drawn, within a tenth of a texel on
        // average; everywhere within less than half; never on the wrong side.
        double nearError = 0, worst = 0;
        int nearCount = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int want = reference[y * w + x];
                const int got = AtlasAt(font, g, x, y);
                // Dividing by the byte step per texel turns a difference in values into a
                // distance, so the limits do not depend on how the field is encoded.
                worst = std::max(worst, std::abs(got - want) / static_cast<double>(perTexel));
                if (std::abs(want - edge) < 2 * perTexel) {
                    nearError += std::abs(got - want) / static_cast<double>(perTexel);
                    ++nearCount;
                }
                // Within a texel of the outline a small error may tip a value over the edge, so
                // the side is compared only further out.
                if (std::abs(want - edge) > perTexel) {
                    EXPECT_EQ(got > edge, want > edge) << x << "," << y;
                }
            }
        stbtt_FreeSDF(reference, nullptr);
        // Guards the division below and shows that the glyph had an outline to measure.
        ASSERT_GT(nearCount, 0);
        EXPECT_LT(nearError / nearCount, 0.1) << "mean error near the outline, in texels";
        EXPECT_LT(worst, 0.4) << "worst error, in texels";
    }
}

TEST_F(FontTest, a_space_has_an_advance_but_no_picture) {
    const Glyph& space = font.Find(' ');
    EXPECT_GT(space.advance, 0.1f);
    // Equal left and right coordinates make a rectangle of no width, so there is nothing to draw
    // while the advance still moves the text on.
    EXPECT_EQ(space.u0, space.u1);
}

TEST_F(FontTest, a_missing_character_falls_back_to_the_question_mark) {
    // A Chinese character, for which this font has no glyph.
    const Glyph& missing = font.Find(0x4E2D);
    const Glyph& question = font.Find('?');
    EXPECT_EQ(missing.u0, question.u0);
    EXPECT_EQ(missing.advance, question.advance);
}

// A font file with `tables` directory entries, the first pointing at
// `offset` with `length` bytes, padded to `size` bytes.
std::string FontHeader(uint32_t version, int tables, uint32_t offset, uint32_t length,
                       size_t size) {
    std::string d(std::max<size_t>(size, 12), '\0');
    // Writes big-endian, as font files require: 1 in two bytes becomes 00 01. Bytes past the end
    // are dropped, so the short files below can use the same calls.
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes && at + i < d.size(); ++i)
            d[at + i] = static_cast<char>(v >> (8 * (bytes - 1 - i)));
    };
    put(0, version, 4);
    put(4, static_cast<uint32_t>(tables), 2);
    // The file header takes 12 bytes and the first table record follows, with its offset 8 bytes
    // in and its length 12 bytes in.
    put(12 + 8, offset, 4);
    put(12 + 12, length, 4);
    // Cuts the buffer back to the wanted size: at 20 bytes the record ends just before its offset
    // field.
    d.resize(size);
    return d;
}

TEST(FontLoad, files_that_are_not_whole_fonts_are_refused_with_their_name) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The cases break different rules. In the fourth the table would end at 20 + 4000 = 4020 in a
    // file of 64 bytes, and the fifth has a valid version but an empty directory.
    const Case cases[] = {
        {"empty", ""},
        {"text", "hello"},
        {"a header cut short", FontHeader(0x00010000, 1, 0, 0, 20)},
        {"a table beyond the end", FontHeader(0x00010000, 1, 20, 4000, 64)},
        {"no tables", FontHeader(0x00010000, 0, 0, 0, 64)},
        {"another format", FontHeader(0x89504E47, 1, 28, 4, 64)},
        {"a collection pointing outside", FontHeader(0x74746366, 0, 0, 0, 16) + "\x7f\xff\xff\xff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = testing::TempDir() + "not-a-font.ttf";
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before Load reads them. Opening it also empties the file left by the previous case.
        std::ofstream(path, std::ios::binary) << c.bytes;
        Font font;
        std::string error;
        EXPECT_FALSE(font.Load(path, &error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        // A refused file must not leave a half-loaded font that claims to be usable.
        EXPECT_FALSE(font.IsLoaded());
    }
}

TEST(FontLoad, a_missing_file_is_refused_with_its_name) {
    Font font;
    std::string error;
    EXPECT_FALSE(font.Load("/nonexistent/font.ttf", &error));
    // The path has to appear in the message even though there was no file to read.
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
}

}  // namespace
}  // namespace tt::render
