#include "render/shaders.h"

namespace tt::render::shaders {

// Per instance: the world matrix in attributes 2-5, the normal matrix in 6-8
// (attribute 6's w is 1 for unlit objects), the colour in 9.
const char* const kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aNormal0;
layout(location = 7) in vec4 aNormal1;
layout(location = 8) in vec4 aNormal2;
layout(location = 9) in vec4 aColor;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uNormalOffset;
uniform vec3 uCameraPosition;
uniform vec2 uFogRange;
out vec3 vNormal;
out vec4 vColor;
out vec3 vShadow;
out float vUnlit;
out float vFog;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vec3 n = mat3(aNormal0.xyz, aNormal1.xyz, aNormal2.xyz) * aNormal;
    n = n / max(length(n), 1e-6);
    vNormal = n;
    vColor = aColor;
    vFog = smoothstep(uFogRange.x, uFogRange.y, distance(world.xyz, uCameraPosition));
    vUnlit = aNormal0.w;
    vec4 shadow = uLightViewProjection * vec4(world.xyz + n * uNormalOffset, 1.0);
    vShadow = shadow.xyz * 0.5 + 0.5;
    gl_Position = uViewProjection * world;
}
)";

const char* const kLitFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vNormal;
in vec4 vColor;
in vec3 vShadow;
in float vUnlit;
in float vFog;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uFogColor;
uniform sampler2DShadow uShadowMap;
uniform float uShadowsOn;
out vec4 fragColor;

float Shadow(vec3 p) {
    if (uShadowsOn < 0.5 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0)
        return 1.0;
    // One filtered tap (four comparisons blended): soft enough at this map
    // size, and software rasterisers pay for every extra tap on every pixel.
    return texture(uShadowMap, p);
}

void main() {
    vec3 n = normalize(vNormal);
    float ndl = dot(n, uToLight);
    float halfLambert = ndl * 0.5 + 0.5;
    float direct = max(ndl, 0.0) * Shadow(vShadow);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 lit = vColor.rgb * (ambient + uLightColor * (0.3 * halfLambert * halfLambert + 0.7 * direct));
    vec3 color = mix(lit, vColor.rgb, vUnlit);
    fragColor = vec4(mix(color, uFogColor, vFog), vColor.a);
}
)";

const char* const kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uLightViewProjection;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    gl_Position = uLightViewProjection * (model * vec4(aPosition, 1.0));
}
)";

const char* const kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// The sea is a grid shaded per vertex (waves, sky reflection, sun glints,
// fog); the fragments only add the shadow. It covers much of the screen, so
// its per-pixel work is kept to one texture tap.
const char* const kWaterVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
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
out vec3 vShadow;
out float vFade;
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
    vFade = smoothstep(uFogRange.x, uFogRange.y, distance(world, uCameraPosition));
    vColor = mix(color + uLightColor * spec * 0.3, uFogColor, vFade);
    vec4 shadow = uLightViewProjection * vec4(world, 1.0);
    vShadow = shadow.xyz * 0.5 + 0.5;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* const kWaterFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vColor;
in vec3 vShadow;
in float vFade;
uniform sampler2DShadow uShadowMap;
uniform float uShadowsOn;
out vec4 fragColor;
void main() {
    float shadow = 1.0;
    if (uShadowsOn > 0.5 && vShadow.x > 0.0 && vShadow.x < 1.0 && vShadow.y > 0.0 &&
        vShadow.y < 1.0 && vShadow.z < 1.0)
        shadow = texture(uShadowMap, vShadow);
    fragColor = vec4(vColor * mix(0.72 + 0.28 * shadow, 1.0, vFade), 1.0);
}
)";

const char* const kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Modes (vShape.w): 0 atlas coverage, 1 distance-field text with its edge in
// vShape.x, 2 rounded rectangle (vUv is the offset from its centre).
const char* const kUiFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    float a;
    if (vShape.w < 0.5) {
        a = texture(uAtlas, vUv).r;
    } else if (vShape.w < 1.5) {
        float d = texture(uAtlas, vUv).r;
        float w = max(fwidth(d) * 0.7, 0.004);
        a = smoothstep(vShape.x - w, vShape.x + w, d);
    } else {
        vec2 q = abs(vUv) - (vShape.xy - vec2(vShape.z));
        float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
        a = clamp(0.5 - dist, 0.0, 1.0);
    }
    fragColor = vec4(vColor.rgb, vColor.a * a);
}
)";

}  // namespace tt::render::shaders
