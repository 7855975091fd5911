/*
 * Finds an effect by its exact name and instantiates its template in the current engine's scene.
 * The first entry with the name decides, even when its template is missing, so a later duplicate
 * is not tried. Failures log a warning and return null, which callers must expect.
 */
#include "feedback/vfx_manager.h"

#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace tt {

void VFX::Reflect(FieldVisitor& v) {
    Field(v, "name", name);
    Field(v, "vfx", vfx);
}

void VFX_Manager::Reflect(FieldVisitor& v) {
    Field(v, "VFX_Effects", VFX_Effects);
}

SceneObject* VFX_Manager::SpawnVfx(const std::string& vfxName, Vec3 spawnPosition) {
    return SpawnVfx(vfxName, spawnPosition, Vec3{0, 0, 0});
}

SceneObject* VFX_Manager::SpawnVfx(const std::string& vfxName, Vec3 spawnPosition,
                                   Vec3 spawnRotation) {
    for (const VFX& effect : VFX_Effects) {
        if (effect.name != vfxName) continue;
        // This struct is not a component and has no scene of its own, so it goes through the
        // current engine; having none counts as a failure.
        Engine* engine = Engine::Current();
        if (!effect.vfx || !engine) {
            log::Warning("Fvx not attached on " + vfxName);
            return nullptr;
        }
        return engine->scene().Instantiate(*effect.vfx, spawnPosition,
                                           Quat::FromEuler(spawnRotation));
    }
    log::Warning("Vfx " + vfxName + " Not Found!");
    return nullptr;
}

bool VFX_Manager::Has(const std::string& vfxName) const {
    for (const VFX& v : VFX_Effects)
        if (v.name == vfxName) return true;
    return false;
}

}  // namespace tt
