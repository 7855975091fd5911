// GLSL ES 3.00 sources of the renderer's programs (the same text runs on
// Mesa and in WebGL 2).
#pragma once

namespace tt::render::shaders {

extern const char* const kLitVertex;  // instanced primitives, lit and shadowed
extern const char* const kLitFragment;
extern const char* const kDepthVertex;  // instanced primitives into the shadow map
extern const char* const kDepthFragment;
extern const char* const kWaterVertex;  // the sea around the islands
extern const char* const kWaterFragment;
extern const char* const kUiVertex;  // 2D shapes and distance-field text
extern const char* const kUiSolidFragment;
extern const char* const kUiTextFragment;

}  // namespace tt::render::shaders
