// GLSL ES 3.00 sources of the renderer's programs (the same text runs on
// Mesa and in WebGL 2).
#pragma once

#include <string>

namespace tt::render::shaders {

// Instanced primitives, lit and shadowed; `seeThrough` adds the instance's
// alpha for the blended pass (opaque pixels write 1).
std::string LitVertex(bool seeThrough);
std::string LitFragment(bool seeThrough);
extern const char* const kDepthVertex;  // instanced primitives into the shadow map
extern const char* const kDepthFragment;
extern const char* const kWaterVertex;  // the sea around the islands
extern const char* const kWaterFragment;
extern const char* const kUiVertex;  // 2D shapes and distance-field text
extern const char* const kUiSolidFragment;
extern const char* const kUiTextFragment;

}  // namespace tt::render::shaders
