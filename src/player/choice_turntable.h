// ChoiceTurntable: while the character choice is open, copies of the
// selectable figures stand in a row in front of the main camera and turn
// slowly, so the player picks from the characters themselves. The copies are
// made once, live outside the player, and are hidden as soon as the choice
// closes.
#pragma once

#include <vector>

#include "platform/base/handle.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class ChoiceTurntable : public ComponentOf<ChoiceTurntable> {
public:
    TT_COMPONENT(ChoiceTurntable);

    Handle<SceneObject> panel;                 // the choice screen; figures show while it is active
    Handle<SceneObject> viewCamera;            // the main camera they stand in front of
    std::vector<Handle<SceneObject>> figures;  // the looks to copy, left to right
    float distance = 6;                        // from the camera along its view
    float spread = 0.95f;     // between neighbours; narrow enough for a portrait phone
    float wideSpread = 1.9f;  // on a screen wider than tall, where the cards stand further apart
    float lift = -0.2f;       // the figures' middle above (or below) the view's centre
    float midHeight = 0.85f;  // a figure's middle above its feet
    float turnSpeed = 45;     // degrees per second about each figure's own vertical axis

    void Reflect(FieldVisitor& v) override;
    void LateUpdate() override;
    void OnDestroy() override;

    bool showing() const { return showing_; }
    const std::vector<Handle<SceneObject>>& previews() const { return previews_; }

private:
    void MakePreviews();
    void SetShown(bool shown);

    std::vector<Handle<SceneObject>> previews_;
    float angle_ = 0;
    bool showing_ = false;
};

}  // namespace tt
