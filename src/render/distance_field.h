// Signed distance fields from coverage bitmaps, by an exact two-pass
// Euclidean distance transform: much faster than measuring distances to the
// outline's curves, and exact to the bitmap's own pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace tt::render {

// For every pixel of a `width` x `height` mask, the squared distance in
// pixels to the nearest pixel whose mask byte is nonzero (0 on those pixels;
// a huge value everywhere when the mask is empty).
std::vector<float> SquaredDistanceToSet(const std::vector<uint8_t>& mask, int width, int height);

// Signed distance from pixel centres to the outline of `coverage` (a byte
// bitmap, 128 and up counts as inside), in pixels, positive inside. Only the
// centres of every `step`-th pixel are measured, those of pixels
// (step/2 + step*i, step/2 + step*j): with an odd step they are the centres
// of step x step blocks, which costs about 1/step of the whole field.
// Rows top first, ceil((width - step/2) / step) values each.
std::vector<float> SignedDistance(const std::vector<uint8_t>& coverage, int width, int height,
                                  int step = 1);

}  // namespace tt::render
