// Named particle effects, spawned from their templates at a position. Held by
// GameManager. Spawned effects remove themselves (their template says how).
#pragma once

#include <string>
#include <vector>

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/scene/reflection.h"

namespace tt {

class SceneObject;

struct VFX {
    std::string name;         // lookup name
    Handle<SceneObject> vfx;  // the effect's template

    void Reflect(FieldVisitor& v);
};

struct VFX_Manager {
    std::vector<VFX> VFX_Effects;

    // The new effect object (owned by the scene), or null with a warning when
    // the name has no entry or the entry no template.
    SceneObject* SpawnVfx(const std::string& vfxName, Vec3 spawnPosition);
    SceneObject* SpawnVfx(const std::string& vfxName, Vec3 spawnPosition,
                          Vec3 spawnRotation);  // Euler degrees

    bool Has(const std::string& vfxName) const;  // an entry by that name, with or without template

    void Reflect(FieldVisitor& v);
};

}  // namespace tt
