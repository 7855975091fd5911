// A place that hands the character a new item onto its back stack, one per
// call (level data binds GiveItem to its pad's entry list). The item counts as
// carried like any picked-up one: it joins the ledger's carried list of its
// kind and, on landing, its HUD count, so a tile can build with it.
#pragma once

#include "platform/base/handle.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class ItemGiver : public ComponentOf<ItemGiver> {
public:
    TT_COMPONENT(ItemGiver);

    Handle<SceneObject> itemTemplate;     // the item handed out (a Resource with a solid box)
    Handle<SceneObject> itemSpawnPoint;   // where the item is made
    float jumpPower = 2;                  // height of the jump to the character
    float jumpTime = 0.4f;                // seconds of the jump and of the scale change
    Handle<SceneObject> triggerCollider;  // holds the pad's volumes, off for a moment per gift

    void Reflect(FieldVisitor& v) override;

    // One item, when the back stack holds at most 3 (items still flying to
    // it are not counted).
    void GiveItem();

private:
    void SetPadVolumes(bool enabled);
    Routine PadResetRoutine();
};

}  // namespace tt
