// Volumes: the boxes, spheres and capsules on scene objects that physics sees.
// A volume is solid (the character mover collides with it) or a trigger
// (passable; reports enter and exit). Its layer and tag are its object's.
//
// A volume takes part in physics while it is active and enabled: disabling it
// or deactivating its object ends its contacts silently (no exit call), and
// enabling it again where it still overlaps gives a fresh enter.
//
// Shapes sit in the object's frame: `center` is a local point, sizes scale with
// the object's world scale (a sphere by the largest axis, a capsule's radius by
// the larger of x and z and its height by y). A capsule's axis is the object's y.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/physics/collision_shapes.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class PhysicsWorld;

// Layer masks are bit masks over SceneObject::layer() (0..31).
constexpr int kAllLayers = -1;
constexpr int LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? int(1u << layer) : 0;
}
constexpr bool MaskHasLayer(int mask, int layer) {
    return (mask & LayerBit(layer)) != 0;
}

class Volume : public Component {
public:
    ~Volume() override;

    bool isTrigger = false;  // passable and reporting; may be switched both ways at run time
    Vec3 center;             // in the object's frame

    virtual ShapeKind shape() const = 0;
    WorldShape worldShape() const;  // where the volume is now, from its object's transform
    Aabb bounds() const;            // of worldShape()

    const std::string& tag() const;  // its object's tag
    bool CompareTag(std::string_view tag) const;
    int layer() const;                                      // its object's layer
    void SetTrigger(bool trigger) { isTrigger = trigger; }  // for action lists
    bool simulated() const { return world_ != nullptr; }    // active, enabled, seen by physics

    void Reflect(FieldVisitor& v) override;
    void OnEnable() override;  // derived volumes that override these must call them
    void OnDisable() override;

protected:
    Volume() : Component(EngineKind::Volume) {}
    Volume(const Volume& other);  // copies the fields, never the place in the world

    // The shape for a given world pose of the object.
    virtual WorldShape ShapeAt(Vec3 position, Quat rotation, Vec3 scale) const = 0;
    // The shape's size fields, so that the world notices when code changes them.
    virtual Vec3 sizeKey() const = 0;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;  // set while simulated
    uint32_t slot_ = 0;              // the world's record of this volume
};

// Gives a volume type its Clone and type name (see ComponentOf).
template <class T>
using VolumeOf = ComponentOf<T, Volume>;

class BoxVolume : public VolumeOf<BoxVolume> {
public:
    TT_COMPONENT(BoxVolume);
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // in the object's frame

    ShapeKind shape() const override { return ShapeKind::Box; }
    void Reflect(FieldVisitor& v) override;

protected:
    WorldShape ShapeAt(Vec3 position, Quat rotation, Vec3 scale) const override;
    Vec3 sizeKey() const override { return halfExtents; }
};

class SphereVolume : public VolumeOf<SphereVolume> {
public:
    TT_COMPONENT(SphereVolume);
    float radius = 0.5f;

    ShapeKind shape() const override { return ShapeKind::Sphere; }
    void Reflect(FieldVisitor& v) override;

protected:
    WorldShape ShapeAt(Vec3 position, Quat rotation, Vec3 scale) const override;
    Vec3 sizeKey() const override { return {radius, 0, 0}; }
};

class CapsuleVolume : public VolumeOf<CapsuleVolume> {
public:
    TT_COMPONENT(CapsuleVolume);
    float radius = 0.5f;
    float height = 2.0f;  // whole length along the object's y axis, caps included

    ShapeKind shape() const override { return ShapeKind::Capsule; }
    void Reflect(FieldVisitor& v) override;

protected:
    WorldShape ShapeAt(Vec3 position, Quat rotation, Vec3 scale) const override;
    Vec3 sizeKey() const override { return {radius, height, 0}; }
};

// The capsule of a CapsuleVolume or a character mover placed at a world pose.
WorldShape CapsuleAt(Vec3 center, float radius, float height, Vec3 position, Quat rotation,
                     Vec3 scale);

}  // namespace tt
