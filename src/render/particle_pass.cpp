/*
 * Turns the playing effects of a scene into a list of soft discs and draws that list in one
 * instanced call. Draw walks the object tree, lays out each effect from its elapsed time, sorts
 * the discs far to near, uploads them and draws them. The variation between particles comes from
 * hashing the object's name with the particle's index and a draw number, so no particle state
 * passes from frame to frame. Load has to succeed first: without its vertex array Draw returns 0.
 */
#include "render/particle_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/devices/particles.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/visual.h"

namespace tt::render {
namespace {

// A corner of the unit quad per vertex; the centre, size and colour per instance.
const char* const kParticleVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentreSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uCameraPosition;
uniform vec2 uFogRange;
uniform vec3 uFogColor;
out vec2 vCorner;
out vec4 vColor;
void main() {
    float half_size = aCentreSize.w * 0.5;
    vec3 world = aCentreSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * half_size;
    float fog = clamp((distance(world, uCameraPosition) - uFogRange.x) /
                      max(uFogRange.y - uFogRange.x, 1e-3), 0.0, 1.0);
    vColor = vec4(mix(aColor.rgb, uFogColor, fog), aColor.a);
    vCorner = aCorner;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// A disc that thins out towards its rim, so overlapping puffs read as one cloud.
const char* const kParticleFragment = R"(#version 300 es
precision mediump float;
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float r2 = dot(vCorner, vCorner);
    if (r2 >= 1.0) discard;
    float soft = 1.0 - r2;
    fragColor = vec4(vColor.rgb, vColor.a * min(1.0, soft * 1.6));
}
)";

// Each step can be undone (a shifted copy folded in, or an odd factor modulo 2^32), so different
// inputs never give the same output. Zero stays zero.
uint32_t Mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// A number in [0, 1) that depends only on the seed, the particle and which draw it is.
float Unit(uint32_t seed, int index, int draw) {
    // Hashing the index and draw number before the seed joins in keeps neighbouring particles from
    // getting related numbers.
    uint32_t h = Mix(seed ^ Mix(static_cast<uint32_t>(index) * 0x9e3779b9U +
                                static_cast<uint32_t>(draw) * 0x85ebca6bU));
    // The top 24 bits fit a float exactly, so the largest result is 16777215 / 16777216 and
    // nothing rounds up to 1.
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

// Effects on objects of one name (every footstep puff) share a look; effects
// on different objects do not fly out the same way.
uint32_t SeedOf(std::string_view name) {
    // FNV-1a over the bytes of the name; the cast in the loop gives the same hash whether char is
    // signed or not.
    uint32_t h = 2166136261U;
    for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619U;
    return h;
}

void GatherObject(const SceneObject& object, std::vector<Particle>& out) {
    // Returning here skips the children too, so an inactive object silences its whole subtree.
    if (!object.activeInHierarchy()) return;
    for (const auto& component : object.components())
        if (const auto* effect = dynamic_cast<const ParticleEffect*>(component.get());
            effect && effect->isPlaying() && effect->enabled())
            LayOutParticles(*effect, EmitterOrigin(*effect), out);
    for (const auto& child : object.children()) GatherObject(*child, out);
}

}  // namespace

void LayOutParticles(const ParticleEffect& effect, Vec3 origin, std::vector<Particle>& out) {
    if (!effect.isPlaying()) return;
    const int count = std::clamp(effect.particleCount, 0, kMaxParticlesPerEffect);
    // Keeps the divisors below away from zero: a burst particle lives at least 0.75 * 0.05 =
    // 0.0375 s.
    const float duration = std::max(effect.duration, 0.05f);
    const float t = effect.time();
    // Draw numbers 0 to 4 each feed one property below. A new property needs a number of its own,
    // or it varies in step with an old one.
    const uint32_t seed = SeedOf(effect.object().name());
    constexpr float kDrag = 3.0f;  // per second: puffs slow down as they spread
    constexpr float kRise = 1.0f;  // metres per second that warm air lifts them
    for (int i = 0; i < count; ++i) {
        float age, life;
        if (effect.loop) {
            // Evenly staggered, so a looping stream never empties at the wrap.
            life = duration;
            // With 4 particles over 2 s, each has a 0.5 s slot and a random place inside it.
            age = std::fmod(t + duration * (static_cast<float>(i) + Unit(seed, i, 0)) /
                                    static_cast<float>(std::max(count, 1)),
                            duration);
        } else {
            // A burst leaves over its first quarter, each particle ending with the effect.
            const float delay = 0.25f * duration * Unit(seed, i, 0);
            // In a 2 s burst a particle held back 0.4 s lives 1.6 s; until its delay has passed
            // its age is negative and it is left out.
            life = duration - delay;
            age = t - delay;
            if (age < 0) continue;
        }
        const float x = std::clamp(age / life, 0.0f, 1.0f);

        const float azimuth = 6.2831853f * Unit(seed, i, 1);
        // At least 0.35 upwards, so nothing leaves level or downwards. The flat part completes a
        // unit vector: 0.6 up goes with 0.8 across.
        const float up = 0.35f + 0.65f * Unit(seed, i, 2);
        const float flat = std::sqrt(std::max(0.0f, 1.0f - up * up));
        const Vec3 direction{std::cos(azimuth) * flat, up, std::sin(azimuth) * flat};
        const float speed = std::max(effect.startSpeed, 0.0f) * (0.6f + 0.4f * Unit(seed, i, 3));
        // The distance covered while the speed decays as exp(-kDrag * age). It levels off at speed
        // / kDrag: at 3 m/s a particle has gone 0.95 m after 1 s and never passes 1 m.
        const float travelled = speed * (1.0f - std::exp(-kDrag * age)) / kDrag;
        const Vec3 at = origin + direction * travelled + Vec3::Up() * (kRise * age);

        const float size =
            std::max(effect.startSize, 0.0f) * (0.7f + 0.4f * Unit(seed, i, 4)) * (1.0f + 1.5f * x);
        // Full after the first tenth of the life. At half the life fadeOut is still 0.75, and at
        // both ends of the life alpha is 0.
        const float fadeIn = std::min(1.0f, x * 10.0f);
        const float fadeOut = 1.0f - x * x;  // holds its body, then thins away at the end
        const float alpha = std::clamp(effect.color.a, 0.0f, 1.0f) * fadeIn * fadeOut;
        if (alpha <= 0.004f || size <= 0.0f) continue;
        out.push_back(
            {{at.x, at.y, at.z}, size, {effect.color.r, effect.color.g, effect.color.b, alpha}});
    }
}

Vec3 EmitterOrigin(const ParticleEffect& effect) {
    const SceneObject& object = effect.object();
    const Mat4 world = object.worldMatrix();
    const Visual* visual = object.visual();
    if (!visual || visual->shape == Shape::None) return world.TransformPoint(Vec3::Zero());
    // Worked out in local space, so the object's transform carries the point along: an offset of y
    // = 1 and a height of 2 give local y = 2.
    return world.TransformPoint(visual->offset + Vec3::Up() * (0.5f * visual->size.y));
}

void GatherParticles(const Scene& scene, std::vector<Particle>& out) {
    for (const auto& root : scene.roots()) GatherObject(*root, out);
}

bool ParticlePass::Load(std::string* error) {
    if (!program_.Load("particles", kParticleVertex, kParticleFragment, error)) return false;
    // Two triangles from -1 to 1, so the radius 1 disc kept by the fragment shader just touches
    // the quad's edges.
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &cornerBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &instanceBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Only a first allotment. Draw gives the same buffer new storage, and the pointers set below
    // stay valid because they name the buffer, not its memory.
    glBufferData(GL_ARRAY_BUFFER, sizeof(Particle) * 64, nullptr, GL_STREAM_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(Particle));
    glEnableVertexAttribArray(1);
    // One vec4 takes in centre and size, so size must stay directly behind centre in Particle.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
    // Steps once per instance, so the six corners of a quad share one particle.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Particle, color)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    return true;
}

void ParticlePass::Unload() {
    // The destructor comes through here even when Load never ran, and zeroed handles make a second
    // call harmless.
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (cornerBuffer_) glDeleteBuffers(1, &cornerBuffer_);
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
    vao_ = cornerBuffer_ = instanceBuffer_ = 0;
    program_.Unload();
    particles_.clear();
    drawn_ = 0;
}

int ParticlePass::Draw(const Scene& scene, const Mat4& viewProjection, const ParticleLook& look) {
    drawn_ = 0;
    if (!vao_) return 0;
    particles_.clear();
    GatherParticles(scene, particles_);
    if (particles_.empty()) return 0;
    const Vec3 eye = look.cameraPosition;
    const Vec3 forward = look.cameraForward;
    auto depth = [&](const Particle& p) {
        return Dot(Vec3{p.centre[0], p.centre[1], p.centre[2]} - eye, forward);
    };
    // Blending depends on order and the discs write no depth, so the farthest go first. Depth is
    // measured along the view direction, not as distance from the eye.
    std::sort(particles_.begin(), particles_.end(),
              [&](const Particle& a, const Particle& b) { return depth(a) > depth(b); });
    drawn_ = static_cast<int>(particles_.size());

    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particles_.size() * sizeof(Particle)),
                 particles_.data(), GL_STREAM_DRAW);
    program_.Use();
    glUniformMatrix4fv(program_.Uniform("uViewProjection"), 1, GL_FALSE, viewProjection.m);
    const auto vec = [&](const char* name, Vec3 v) {
        glUniform3f(program_.Uniform(name), v.x, v.y, v.z);
    };
    vec("uCameraRight", look.cameraRight);
    vec("uCameraUp", look.cameraUp);
    vec("uCameraPosition", eye);
    glUniform3f(program_.Uniform("uFogColor"), look.fogColor.r, look.fogColor.g, look.fogColor.b);
    glUniform2f(program_.Uniform("uFogRange"), look.fogStart, look.fogEnd);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao_);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(particles_.size()));
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    // Put back because glClear also obeys the depth mask.
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    return 1;
}

}  // namespace tt::render
