// Arranges carried or stored items: the children of `collector`, in order, are
// the stack (child 0 the bottom, the last child the top). Every item gets a
// slot from its index on a grid of rows and columns, layer on layer, and goes
// there at once or with a short jump. In wobble mode the stack is detached
// from its carrier and every landed item follows `followStartPoint` through
// its Wobblinger, so a tall stack sways behind a moving character.
//
// The stack keeps no count of its own: others read collector->childCount(),
// take child 0 or the last child directly, and add through ReceiveItem.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

// Axis of the random turn of a placed item.
enum class RotationAxisType : int {
    x = 0,  // about the local right axis
    y = 1,  // about the up axis
    z = 2,  // about the forward axis
};

// What Fill makes when there is no test template.
enum class TestPrimitiveType : int { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

class Stacker : public ComponentOf<Stacker> {
public:
    TT_COMPONENT(Stacker);

    Handle<SceneObject> collector;         // parent of the items; its children are the stack
    Handle<SceneObject> tempCollector;     // jump targets are its world position + slot offset
    bool alwaysSetUp = false;              // re-place every item at once, every frame
    float receiveTime = 0.3f;              // seconds of an arriving item's jump, turn and scale
    bool haveWobblinger = false;           // wobble mode
    Handle<SceneObject> followStartPoint;  // what every wobbling item follows
    int maxCountOf_Z = 1;                  // columns in a row (at least 1)
    int maxCountOf_X = 1;                  // rows in a layer (at least 1)
    float distanceEachBox_X = 1;           // spacing between rows
    float distanceEachBox_Y = 1;           // spacing between layers; the wobble's height step
    float distanceEachBox_Z = 1;           // spacing between columns
    int xDir = 1;                          // growth sign along x: -1, 0 or 1
    int yDir = 1;                          // growth sign along y
    int zDir = 1;                          // growth sign along z
    Vec3 scaleValue = Vec3::One();         // local scale every item is given
    bool randomRotation = false;           // give every placed item a random turn
    RotationAxisType rotationAxis = RotationAxisType::x;
    int minRotation = 0;                     // degrees, inclusive
    int maxRotation = 0;                     // degrees, exclusive
    int testObjectsCount = 10;               // testing tools: how many objects Fill makes
    Handle<SceneObject> testObjectTemplate;  // testing tools: what Fill copies
    TestPrimitiveType testObjectType = TestPrimitiveType::Cube;  // made when there is no template
    std::vector<Handle<SceneObject>> testSpawnedObjectsList;     // testing tools: what Fill made

    void Start() override;
    void Update() override;
    void Reflect(FieldVisitor& v) override;

    // Makes `item` the top of the stack (keeping its world pose), then SetUpStacker.
    void ReceiveItem(SceneObject* item, bool withTweening);
    // Places every item that is neither tweening nor wobbling in its slot.
    void SetUpStacker(bool withTweening);
    // The top item. The stack must not be empty (callers test the child count);
    // answers null when it is, or when there is no collector.
    SceneObject* GetLastObjectTrans() const;

    // Local offset of the slot of item `index` from the grid settings.
    Vec3 SlotOffset(int index) const;
    // Power of a jump that arrives while the collector holds `childCount` items.
    float JumpPower(int childCount) const;
    int columns() const;       // maxCountOf_Z, at least 1
    int rows() const;          // maxCountOf_X, at least 1
    int64_t perLayer() const;  // rows() * columns()

    // Testing tools, bound to buttons in the level tools.
    void Fill();        // makes test objects under the collector up to testObjectsCount
    void ClearAdded();  // destroys what Fill made
    void ClearAll();    // destroys every item of the stack
    void Test();        // SetUpStacker(false)

private:
    void WarnBadGridOnce() const;
    Vec3 DrawRotation() const;
    void Arrive(SceneObject& item);

    mutable bool gridWarned_ = false;
    mutable bool tempCollectorWarned_ = false;
};

}  // namespace tt
