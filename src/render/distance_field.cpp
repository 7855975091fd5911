#include "render/distance_field.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tt::render {
namespace {

constexpr float kFar = 1e20f;

// Scratch rows reused across the rows of one transform.
struct Envelope {
    std::vector<int> roots;    // sample positions whose parabolas form the lower envelope
    std::vector<float> edges;  // where each of them starts to be the lowest
    std::vector<float> row;
};

// One row: `f` holds each sample's squared distance along the columns (kFar
// when its column has no set pixel); on return, squared distances in the
// plane at samples first, first + step, ... (the others are left as they
// were). The lower envelope of the parabolas rooted at the finite samples.
void TransformRow(float* f, int n, int first, int step, Envelope& e) {
    e.roots.resize(static_cast<size_t>(n));
    e.edges.resize(static_cast<size_t>(n) + 1);
    int k = -1;
    for (int q = 0; q < n; ++q) {
        if (f[q] >= kFar) continue;
        const float fq = f[q] + static_cast<float>(q) * static_cast<float>(q);
        float s = -std::numeric_limits<float>::infinity();
        while (k >= 0) {
            const int p = e.roots[static_cast<size_t>(k)];
            const float fp = f[p] + static_cast<float>(p) * static_cast<float>(p);
            s = (fq - fp) / (2.0f * static_cast<float>(q - p));
            if (s > e.edges[static_cast<size_t>(k)]) break;
            s = -std::numeric_limits<float>::infinity();
            --k;
        }
        ++k;
        e.roots[static_cast<size_t>(k)] = q;
        e.edges[static_cast<size_t>(k)] = s;
    }
    if (k < 0) return;  // nothing set in the whole row's reach: all stay far
    e.edges[static_cast<size_t>(k) + 1] = std::numeric_limits<float>::infinity();
    e.row.resize(static_cast<size_t>(n));
    int j = 0;
    for (int q = first; q < n; q += step) {
        while (e.edges[static_cast<size_t>(j) + 1] < static_cast<float>(q)) ++j;
        const int p = e.roots[static_cast<size_t>(j)];
        const float dq = static_cast<float>(q - p);
        e.row[static_cast<size_t>(q)] = dq * dq + f[p];
    }
    for (int q = first; q < n; q += step) f[q] = e.row[static_cast<size_t>(q)];
}

// Squared distances from the pixels of rows first, first + step, ... to the
// nearest pixel for which `set(index)` holds, one row of `width` per such row.
template <class Set>
std::vector<float> SquaredDistances(int width, int height, int first, int step, Set set) {
    const size_t w = static_cast<size_t>(width);
    const int rows = first < height ? (height - first + step - 1) / step : 0;
    std::vector<float> f(w * static_cast<size_t>(rows));
    // Along the columns the distance to the nearest set pixel is two scans
    // over every row; only the kept rows are written.
    std::vector<int> gap(w, -1);  // rows since the last set pixel, -1: none yet
    for (int y = 0; y < height; ++y) {
        const size_t base = static_cast<size_t>(y) * w;
        for (size_t x = 0; x < w; ++x) gap[x] = set(base + x) ? 0 : gap[x] < 0 ? -1 : gap[x] + 1;
        if (y < first || (y - first) % step != 0) continue;
        float* row = &f[static_cast<size_t>((y - first) / step) * w];
        for (size_t x = 0; x < w; ++x) row[x] = gap[x] < 0 ? kFar : static_cast<float>(gap[x]);
    }
    std::fill(gap.begin(), gap.end(), -1);
    for (int y = height - 1; y >= first; --y) {
        const size_t base = static_cast<size_t>(y) * w;
        for (size_t x = 0; x < w; ++x) gap[x] = set(base + x) ? 0 : gap[x] < 0 ? -1 : gap[x] + 1;
        if ((y - first) % step != 0) continue;
        float* row = &f[static_cast<size_t>((y - first) / step) * w];
        for (size_t x = 0; x < w; ++x)
            if (gap[x] >= 0 && static_cast<float>(gap[x]) < row[x])
                row[x] = static_cast<float>(gap[x]);
    }
    for (float& v : f)
        if (v < kFar) v *= v;
    Envelope e;
    for (int r = 0; r < rows; ++r) TransformRow(&f[static_cast<size_t>(r) * w], width, 0, 1, e);
    return f;
}

}  // namespace

std::vector<float> SquaredDistanceToSet(const std::vector<uint8_t>& mask, int width, int height) {
    return SquaredDistances(width, height, 0, 1, [&](size_t i) { return mask[i] != 0; });
}

std::vector<float> SignedDistance(const std::vector<uint8_t>& coverage, int width, int height,
                                  int step) {
    const int first = step / 2;
    const size_t w = static_cast<size_t>(width);
    const int columns = first < width ? (width - first + step - 1) / step : 0;
    const int rows = first < height ? (height - first + step - 1) / step : 0;
    // Along the columns, rows to the nearest inside and outside pixel, for
    // both at once in two scans over every row; only the kept rows are written.
    constexpr uint16_t kNone = 0x7FFF;
    std::vector<uint16_t> gapIn(w, kNone), gapOut(w, kNone);
    std::vector<float> toInside(w * static_cast<size_t>(rows)), toOutside(toInside.size());
    auto scan = [&](int y) {
        const uint8_t* c = &coverage[static_cast<size_t>(y) * w];
        uint16_t* in = gapIn.data();
        uint16_t* out = gapOut.data();
        // Branch-free so that it runs many columns at a time.
        for (size_t x = 0; x < w; ++x) {
            const uint16_t inside = c[x] >> 7;  // 1 when the pixel is inside
            const uint16_t nextIn = static_cast<uint16_t>(in[x] + (in[x] < kNone));
            const uint16_t nextOut = static_cast<uint16_t>(out[x] + (out[x] < kNone));
            in[x] = static_cast<uint16_t>(nextIn * (1 - inside));
            out[x] = static_cast<uint16_t>(nextOut * inside);
        }
    };
    auto squared = [&](uint16_t gap) {
        return gap >= kNone ? kFar : static_cast<float>(gap) * static_cast<float>(gap);
    };
    for (int y = 0; y < height; ++y) {
        scan(y);
        if (y < first || (y - first) % step != 0) continue;
        const size_t row = static_cast<size_t>((y - first) / step) * w;
        for (size_t x = 0; x < w; ++x) {
            toInside[row + x] = squared(gapIn[x]);
            toOutside[row + x] = squared(gapOut[x]);
        }
    }
    std::fill(gapIn.begin(), gapIn.end(), kNone);
    std::fill(gapOut.begin(), gapOut.end(), kNone);
    for (int y = height - 1; y >= first; --y) {
        scan(y);
        if ((y - first) % step != 0) continue;
        const size_t row = static_cast<size_t>((y - first) / step) * w;
        for (size_t x = 0; x < w; ++x) {
            toInside[row + x] = std::min(toInside[row + x], squared(gapIn[x]));
            toOutside[row + x] = std::min(toOutside[row + x], squared(gapOut[x]));
        }
    }
    Envelope e;
    for (int r = 0; r < rows; ++r) {
        TransformRow(&toInside[static_cast<size_t>(r) * w], width, first, step, e);
        TransformRow(&toOutside[static_cast<size_t>(r) * w], width, first, step, e);
    }
    std::vector<float> result(static_cast<size_t>(columns) * rows);
    // The outline runs half a pixel from the centres of the pixels on either side of it.
    for (int r = 0; r < rows; ++r) {
        const size_t y = static_cast<size_t>(first + r * step);
        for (int c = 0; c < columns; ++c) {
            const size_t x = static_cast<size_t>(first + c * step);
            const size_t from = static_cast<size_t>(r) * w + x;
            result[static_cast<size_t>(r) * columns + c] =
                coverage[y * w + x] >= 128 ? std::sqrt(toOutside[from]) - 0.5f
                                           : -(std::sqrt(toInside[from]) - 0.5f);
        }
    }
    return result;
}

}  // namespace tt::render
