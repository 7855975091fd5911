/*
 * Compares the distance transforms with distances worked out directly from the geometry.
 * SquaredDistanceToSet takes a mask and gives the squared distance from each cell to the nearest
 * set one; SignedDistance takes coverage bytes and gives distances to the outline, for the whole
 * grid or for one cell per block. Grids are stored row by row, so a cell is found at y * width +
 * x.
 */
#include "render/distance_field.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tt::render {
namespace {

TEST(DistanceField, squared_distances_to_a_set_are_exact_euclidean) {
    const int w = 9, h = 7;
    std::vector<uint8_t> mask(w * h, 0);
    mask[2 * w + 1] = 1;  // (1, 2)
    mask[5 * w + 7] = 1;  // (7, 5)
    const std::vector<float> d = SquaredDistanceToSet(mask, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With two set cells the right answer is the smaller of two distances. At (4, 2) they
            // are 9 and 9 + 9 = 18, so 9 is expected.
            const float a = static_cast<float>((x - 1) * (x - 1) + (y - 2) * (y - 2));
            const float b = static_cast<float>((x - 7) * (x - 7) + (y - 5) * (y - 5));
            EXPECT_FLOAT_EQ(d[y * w + x], std::min(a, b)) << "at " << x << "," << y;
        }
}

TEST(DistanceField, an_empty_mask_is_far_from_everything) {
    const std::vector<float> d = SquaredDistanceToSet(std::vector<uint8_t>(12, 0), 4, 3);
    // With no set cell there is no nearest one, and the result must be huge rather than 0, which
    // would mean that the cell itself is set.
    for (float v : d) EXPECT_GT(v, 1e10f);
}

TEST(DistanceField, signed_distance_is_positive_inside_and_crosses_zero_on_the_outline) {
    // A disc of radius 10 drawn with its coverage.
    const int size = 32;
    const float cx = 16, cy = 16, radius = 10;
    std::vector<uint8_t> coverage(size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distances are taken from cell centres, hence the 0.5. Coverage falls from full to
            // none across one cell: 255 at r = 9.5, 127 at r = 10 and 0 at r = 10.5.
            const float r = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            coverage[y * size + x] =
                static_cast<uint8_t>(std::clamp(radius - r + 0.5f, 0.0f, 1.0f) * 255);
        }
    const std::vector<float> d = SignedDistance(coverage, size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float truth = radius - std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // Byte coverage places the outline only roughly within a cell, so the result may be
            // off by up to three quarters of a cell.
            EXPECT_NEAR(d[y * size + x], truth, 0.75f) << "at " << x << "," << y;
        }
}

TEST(DistanceField, a_sampled_field_equals_the_whole_field_at_the_block_centres) {
    const int w = 31, h = 20, step = 3;
    std::vector<uint8_t> coverage(w * h, 0);
    // The left edge slants, from x = 7 in row 4 to x = 10 in row 14, so a mix-up of rows and
    // columns or a shifted sample changes the values.
    for (int y = 4; y < 15; ++y)
        for (int x = 6 + y / 3; x < 25; ++x) coverage[y * w + x] = 255;
    const std::vector<float> whole = SignedDistance(coverage, w, h);
    const std::vector<float> sampled = SignedDistance(coverage, w, h, step);
    // Samples sit in the middle of each block, at 1, 4, 7 and so on, and a cut-off block counts if
    // its centre is inside the grid. That gives (31 - 1 + 2) / 3 = 10 columns, the last at x = 28,
    // and (20 - 1 + 2) / 3 = 7 rows, the last at y = 19.
    const int columns = (w - step / 2 + step - 1) / step, rows = (h - step / 2 + step - 1) / step;
    ASSERT_EQ(sampled.size(), static_cast<size_t>(columns * rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            EXPECT_FLOAT_EQ(sampled[r * columns + c],
                            whole[(step / 2 + r * step) * w + step / 2 + c * step])
                << "at block " << c << "," << r;
}

}  // namespace
}  // namespace tt::render
