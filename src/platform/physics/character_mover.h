// CharacterMover: moves its object by a vector with collision against solid
// volumes on its collision mask, sliding along them. A move longer than half
// the radius is cut into shorter steps, so nothing is passed through at the
// game's speeds.
//
// The mover is itself a capsule volume (solid by default) and a moving body:
// triggers it walks into report it, with its object's tag. Disabled, it does
// not move and does not count as a body until enabled again. Code may still
// place its object directly (teleports): every move starts from the current
// transform, and a move that starts inside a solid first pushes out of it.
#pragma once

#include <vector>

#include "platform/physics/physics.h"
#include "platform/physics/volume.h"

namespace tt {

class CharacterMover : public VolumeOf<CharacterMover> {
public:
    TT_COMPONENT(CharacterMover);

    float radius = 0.5f;
    float height = 2.0f;             // whole length along the object's y axis, caps included
    int collisionMask = kAllLayers;  // layers of the solid volumes it runs into

    // Moves the object by `delta` world units, stopping at and sliding along
    // solids. Does nothing while the mover is not active and enabled.
    void Move(Vec3 delta);

    bool isGrounded() const { return below_; }     // the last Move pressed on something below
    bool collidedSides() const { return sides_; }  // the last Move ran into something sideways
    bool collidedAbove() const { return above_; }  // the last Move bumped into something above

    ShapeKind shape() const override { return ShapeKind::Capsule; }
    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    WorldShape ShapeAt(Vec3 position, Quat rotation, Vec3 scale) const override;
    Vec3 sizeKey() const override { return {radius, height, 0}; }

private:
    void Resolve(WorldShape& capsule);

    BodyLink link_;
    bool below_ = false;
    bool sides_ = false;
    bool above_ = false;
    bool warnedBadMove_ = false;
    std::vector<PhysicsWorld::Solid> solids_;  // scratch for one Move
    std::vector<Volume*> hit_;                 // scratch for one Move
};

}  // namespace tt
