#include "render/shaders.h"

#include <string>

namespace tt::render::shaders {
namespace {

// The instance's world matrix as the instance buffer lays it out (see
// scene_gather.h); the lit and the shadow programs must read it alike.
#define TT_INSTANCE_MODEL                                    \
    "layout(location = 2) in vec4 aModel0;\n"                \
    "layout(location = 3) in vec4 aModel1;\n"                \
    "layout(location = 4) in vec4 aModel2;\n"                \
    "layout(location = 5) in vec4 aModel3;\n"                \
    "mat4 InstanceModel() {\n"                               \
    "    return mat4(aModel0, aModel1, aModel2, aModel3);\n" \
    "}\n"

// Per instance: the world matrix in attributes 2-9 (see scene_gather.h).
// Lighting and fog are worked out per vertex, which low-poly shapes do not
// show, so that each pixel pays only for its shadow tap: a software
// rasteriser spends most of a frame in the fragment stage, and every varying
// costs it set-up per triangle and interpolation per pixel.
//   colour = base + tint * (direct * shadow), with fog folded into both
// terms, and the fade of shadows towards the edge of the light's box folded
// in too (a fully faded vertex moves its direct light into the base term).
// The direct light is the instance's colour in the light's (the same at
// every vertex, so passed flat, which costs a pixel nothing) times a share
// that varies. Opaque pixels write alpha 1, so only the see-through variant
// carries vAlpha.
const char* const kLitVertexBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
)" TT_INSTANCE_MODEL R"(
layout(location = 6) in vec4 aNormal0;
layout(location = 7) in vec4 aNormal1;
layout(location = 8) in vec4 aNormal2;
layout(location = 9) in vec4 aColor;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uNormalOffset;
uniform vec3 uCameraPosition;
uniform vec2 uFogRange;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uFogColor;
out vec3 vBase;
flat out vec3 vTint;
out float vDirect;
out vec3 vShadow;
#ifdef TT_SEE_THROUGH
flat out float vAlpha;
#endif
void main() {
    vec4 world = InstanceModel() * vec4(aPosition, 1.0);
    vec3 n = mat3(aNormal0.xyz, aNormal1.xyz, aNormal2.xyz) * aNormal;
    n = n / max(length(n), 1e-6);
    float ndl = dot(n, uToLight);
    float halfLambert = ndl * 0.5 + 0.5;
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 base = aColor.rgb * (ambient + uLightColor * 0.3 * halfLambert * halfLambert);
    vec3 tint = aColor.rgb * uLightColor;
    float unlit = aNormal0.w;
    float direct = 0.7 * max(ndl, 0.0) * (1.0 - unlit);
    base = mix(base, aColor.rgb, unlit);
    float fog = smoothstep(uFogRange.x, uFogRange.y, distance(world.xyz, uCameraPosition));
    base = mix(base, uFogColor, fog);
    direct *= 1.0 - fog;
    vec4 shadow = uLightViewProjection * vec4(world.xyz + n * uNormalOffset, 1.0);
    vShadow = shadow.xyz * 0.5 + 0.5;
    // Shadows thin out towards the edge of the light's box instead of stopping.
    float fade = smoothstep(0.75, 0.98, max(abs(shadow.x), abs(shadow.y)));
    vBase = base + tint * (direct * fade);
    vTint = tint;
    vDirect = direct * (1.0 - fade);
#ifdef TT_SEE_THROUGH
    vAlpha = aColor.a;
#endif
    gl_Position = uViewProjection * world;
}
)";

// The one shadow tap needs no tests around it: the map's outermost texels
// are never drawn into, so lookups beyond the light's box (clamped to the
// edge) and depths beyond its far side (clamped to 1) both read as lit. With
// shadows off the renderer binds a one-texel map that is all lit.
const char* const kLitFragmentBody = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vBase;
flat in vec3 vTint;
in float vDirect;
in vec3 vShadow;
#ifdef TT_SEE_THROUGH
flat in float vAlpha;
#endif
uniform sampler2DShadow uShadowMap;
out vec4 fragColor;
void main() {
    // One filtered tap (four comparisons blended) gives a soft enough edge.
    vec3 colour = vBase + vTint * (vDirect * texture(uShadowMap, vShadow));
#ifdef TT_SEE_THROUGH
    fragColor = vec4(colour, vAlpha);
#else
    fragColor = vec4(colour, 1.0);
#endif
}
)";

std::string LitSource(const char* body, bool seeThrough) {
    return std::string("#version 300 es\n") + (seeThrough ? "#define TT_SEE_THROUGH\n" : "") + body;
}

}  // namespace

const char* const kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
)" TT_INSTANCE_MODEL R"(
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * (InstanceModel() * vec4(aPosition, 1.0));
}
)";

const char* const kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// The sea is a grid shaded per vertex (waves, sky reflection, sun glints,
// fog). It covers much of the screen, so its pixels do no work at all: not
// even a shadow tap, which would double its cost on a software rasteriser
// for the few shadows that reach past the shore.
const char* const kWaterVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProjection;
uniform vec3 uCentre;
uniform float uExtent;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uCameraPosition;
uniform vec3 uWaterColor;
uniform vec3 uSkyColor;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform float uTime;
out vec3 vColor;
void main() {
    // Grid lines bunch up near the centre, where the camera is.
    vec2 g = aPosition.xz * 2.0;
    vec2 stretched = sign(g) * g * g * 0.5;
    vec3 world = uCentre + vec3(stretched.x * uExtent, 0.0, stretched.y * uExtent);
    vec2 p = world.xz;
    vec3 n = normalize(vec3(0.06 * sin(p.x * 0.7 + uTime * 1.3) + 0.04 * sin(p.y * 1.3 - uTime),
                            1.0,
                            0.06 * sin(p.y * 0.8 + uTime * 1.1) + 0.04 * sin(p.x * 1.2 + uTime * 0.7)));
    vec3 toEye = normalize(uCameraPosition - world);
    float fresnel = pow(1.0 - max(dot(n, toEye), 0.0), 3.0);
    vec3 color = mix(uWaterColor, uSkyColor, 0.5 * fresnel);
    float spec = pow(max(dot(reflect(-toEye, n), uToLight), 0.0), 40.0);
    float fog = smoothstep(uFogRange.x, uFogRange.y, distance(world, uCameraPosition));
    vColor = mix(color + uLightColor * spec * 0.3, uFogColor, fog);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* const kWaterFragment = R"(#version 300 es
precision mediump float;
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";
const char* const kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aRamp;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vRamp;
void main() {
    vUv = aUv;
    vColor = aColor;
    vRamp = aRamp;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Shapes carry their coverage in the vertex colour (feathered rims).
const char* const kUiSolidFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

// Distance-field text: coverage rises linearly across the outline (vRamp.x)
// at the steepness of one screen pixel (vRamp.y).
const char* const kUiTextFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in vec2 vRamp;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    float d = texture(uAtlas, vUv).r;
    fragColor = vec4(vColor.rgb, vColor.a * clamp((d - vRamp.x) * vRamp.y + 0.5, 0.0, 1.0));
}
)";

#undef TT_INSTANCE_MODEL

std::string LitVertex(bool seeThrough) {
    return LitSource(kLitVertexBody, seeThrough);
}
std::string LitFragment(bool seeThrough) {
    return LitSource(kLitFragmentBody, seeThrough);
}

}  // namespace tt::render::shaders
