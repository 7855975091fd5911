/*
 * LateUpdate drives everything here: it makes the copies on the first frame with an active panel
 * and a camera, switches them on or off when that state changes, and places them afresh from the
 * camera's pose on each open frame. The copies are made without a parent, so OnDestroy has to
 * remove them itself.
 */
#include "player/choice_turntable.h"

#include <cmath>

#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/input.h"

namespace tt {

void ChoiceTurntable::Reflect(FieldVisitor& v) {
    Field(v, "panel", panel);
    Field(v, "viewCamera", viewCamera);
    Field(v, "figures", figures);
    Field(v, "distance", distance);
    Field(v, "spread", spread);
    Field(v, "wideSpread", wideSpread);
    Field(v, "lift", lift);
    Field(v, "midHeight", midHeight);
    Field(v, "turnSpeed", turnSpeed);
}

void ChoiceTurntable::MakePreviews() {
    for (const Handle<SceneObject>& figure : figures) {
        SceneObject* copy = figure ? scene().Instantiate(*figure) : nullptr;
        if (copy) copy->SetName(figure->name() + "Preview");
        // An unset figure still adds an empty handle, so the index keeps matching the figures list
        // and the others hold their places in the row.
        previews_.emplace_back(copy);
    }
}

void ChoiceTurntable::SetShown(bool shown) {
    showing_ = shown;
    for (const Handle<SceneObject>& preview : previews_)
        if (SceneObject* p = preview.get(); p && p->activeSelf() != shown) p->SetActive(shown);
}

void ChoiceTurntable::LateUpdate() {
    const SceneObject* camera = viewCamera.get();
    const bool open = panel && panel->activeInHierarchy() && camera;
    if (!open) {
        if (showing_) SetShown(false);
        return;
    }
    // Must come before SetShown(true), which can only switch on copies that already exist.
    if (previews_.empty()) MakePreviews();
    if (!showing_) SetShown(true);

    // Wrapping at 360 keeps the float small and its steps fine however long the choice stays open.
    // At 45 degrees per second a turn takes 8 seconds, and the angle carries on from where it was
    // when the choice reopens.
    angle_ = std::fmod(angle_ + turnSpeed * engine().time().deltaTime(), 360.0f);
    const Vec3 forward = camera->forward();
    const Vec3 centre = camera->position() + forward * distance + camera->up() * lift;
    // Each figure faces the camera across the ground, whatever the camera's tilt.
    Vec3 towardCamera{-forward.x, 0, -forward.z};
    const Quat facing = Quat::LookRotation(towardCamera);
    const Vec2 screen = engine().input().screenSize();
    const float gap = screen.x > screen.y ? wideSpread : spread;
    // Centres the row: three figures give a middle of 1 and slots -1, 0 and 1, so a gap of 0.95
    // puts them at -0.95, 0 and 0.95. Two figures stand at half a gap either side.
    const float middle = (static_cast<float>(previews_.size()) - 1) * 0.5f;
    for (size_t i = 0; i < previews_.size(); ++i) {
        SceneObject* p = previews_[i].get();
        if (!p) continue;
        const float slot = static_cast<float>(i) - middle;
        // The position is at the feet, so it drops by midHeight to bring the figure's middle level
        // with the centre point.
        p->SetPosition(centre + camera->right() * (slot * gap) - Vec3::Up() * midHeight);
        // Offset starts so the three never show the same side at once.
        p->SetRotation(Quat::AngleAxis(angle_ + slot * 40, Vec3::Up()) * facing);
    }
}

void ChoiceTurntable::OnDestroy() {
    for (const Handle<SceneObject>& preview : previews_)
        if (SceneObject* p = preview.get()) scene().Destroy(p);
    previews_.clear();
}

}  // namespace tt
