// Particle effects drawn as soft, camera-facing discs. Every particle's place,
// size and alpha are worked out afresh each frame from the effect's elapsed time
// and the particle's index, so nothing is kept per particle and a replay draws
// the same picture.
#pragma once

#include <string>
#include <vector>

#include "platform/base/math.h"
#include "render/gl.h"
#include "render/shader.h"

namespace tt {
class Scene;
class ParticleEffect;
}  // namespace tt

namespace tt::render {

// As the particle vertex shader reads it per instance.
struct Particle {
    float centre[3];
    float size;  // diameter in metres
    float color[4];
};

constexpr int kMaxParticlesPerEffect = 64;  // a level asking for more gets this many

// Appends the particles of one effect emitted from `origin`; none when it is
// not playing. Non-looping effects burst outwards once; looping ones emit
// their particles in a steady stream across each period.
void LayOutParticles(const ParticleEffect& effect, Vec3 origin, std::vector<Particle>& out);

// Where an effect's particles come from: the top of its object's shape when it
// has one (smoke leaves a chimney at its mouth), else the object's position.
Vec3 EmitterOrigin(const ParticleEffect& effect);

// Particles of every playing effect on an object active in the hierarchy.
void GatherParticles(const Scene& scene, std::vector<Particle>& out);

struct ParticleLook {
    Vec3 cameraPosition, cameraForward, cameraRight, cameraUp;
    Color fogColor;
    float fogStart = 90, fogEnd = 300;
};

class ParticlePass {
public:
    ParticlePass() = default;
    ~ParticlePass() { Unload(); }
    ParticlePass(const ParticlePass&) = delete;
    ParticlePass& operator=(const ParticlePass&) = delete;

    bool Load(std::string* error);  // compiles the shader and makes the quad
    void Unload();

    // Draws the scene's particles far to near over what is already drawn,
    // tested against its depth but not writing it; returns the draw calls made.
    int Draw(const Scene& scene, const Mat4& viewProjection, const ParticleLook& look);
    int drawn() const { return drawn_; }  // particles in the last Draw

private:
    ShaderProgram program_;
    GLuint vao_ = 0, cornerBuffer_ = 0, instanceBuffer_ = 0;
    std::vector<Particle> particles_;
    int drawn_ = 0;
};

}  // namespace tt::render
