/*
 * Climbs from the volume's object through its parents and returns the first component that casts
 * to ConstructionEntry, so the nearest site wins.
 */
#include "player/construction_entry.h"

#include "platform/scene/scene_object.h"

namespace tt {

ConstructionEntry* FindConstructionEntry(SceneObject& volumeObject) {
    for (SceneObject* o = &volumeObject; o; o = o->parent())
        for (auto& c : o->components())
            if (auto* entry = dynamic_cast<ConstructionEntry*>(c.get())) return entry;
    return nullptr;
}

}  // namespace tt
