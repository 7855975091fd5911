/*
 * Turns the child order of the collector into positions on a grid. ReceiveItem appends an item and
 * calls SetUpStacker, which walks all children and either places each one at once or starts tweens
 * towards its slot. When a jump ends, Arrive may switch on the item's Wobblinger; from then on
 * SetUpStacker passes that item over, so only one of the two ever moves it. Slots are worked out
 * afresh from the current child index on each call, so after an item leaves, the next call moves
 * the resting ones above it down.
 */
#include "carrying/stacker.h"

#include <algorithm>
#include <memory>

#include "carrying/wobblinger.h"
#include "core/game_controller.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/visual.h"
#include "platform/tweens/tween.h"

namespace tt {
namespace {

const std::vector<std::string>& RotationAxisNames() {
    static const std::vector<std::string> names = {"x", "y", "z"};
    return names;
}

const std::vector<std::string>& TestPrimitiveNames() {
    static const std::vector<std::string> names = {"Sphere", "Capsule", "Cylinder",
                                                   "Cube",   "Plane",   "Quad"};
    return names;
}

constexpr float kMoveEpsilon = 1e-10f;  // squared distance below which an item is in place

// A wobbling item is left to its follower; the stacker never re-places it.
bool IsWobbling(const SceneObject& item) {
    // The first Wobblinger found decides. A disabled one does not count, so an item that has yet
    // to land can still be placed.
    for (const auto& c : item.components())
        if (auto* w = dynamic_cast<Wobblinger*>(c.get())) return w->enabled();
    return false;
}

std::unique_ptr<Visual> PrimitiveVisual(TestPrimitiveType type) {
    auto visual = std::make_unique<Visual>();
    switch (type) {
        case TestPrimitiveType::Sphere:
            visual->shape = Shape::Sphere;
            break;
        case TestPrimitiveType::Capsule:
            visual->shape = Shape::Capsule;
            break;
        case TestPrimitiveType::Cylinder:
            visual->shape = Shape::Cylinder;
            break;
        case TestPrimitiveType::Cube:
            visual->shape = Shape::Box;
            break;
        case TestPrimitiveType::Plane:
            visual->shape = Shape::Plane;
            break;
        case TestPrimitiveType::Quad:
            visual->shape = Shape::Plane;
            visual->size = {1, 1, 0};
            break;
    }
    return visual;
}

// Destroyed objects leave the stack now, not at the frame's end, so that a
// child count read right after a clear is already right.
void RemoveAndDestroy(SceneObject* object) {
    if (!object) return;
    object->SetParent(nullptr, true);
    object->scene().Destroy(object);
}

}  // namespace

void Stacker::Reflect(FieldVisitor& v) {
    Field(v, "collector", collector);
    Field(v, "tempCollector", tempCollector);
    Field(v, "alwaysSetUp", alwaysSetUp);
    Field(v, "receiveTime", receiveTime);
    Field(v, "haveWobblinger", haveWobblinger);
    Field(v, "followStartPoint", followStartPoint);
    Field(v, "maxCountOf_Z", maxCountOf_Z);
    Field(v, "maxCountOf_X", maxCountOf_X);
    Field(v, "distanceEachBox_X", distanceEachBox_X);
    Field(v, "distanceEachBox_Y", distanceEachBox_Y);
    Field(v, "distanceEachBox_Z", distanceEachBox_Z);
    Field(v, "xDir", xDir);
    Field(v, "yDir", yDir);
    Field(v, "zDir", zDir);
    Field(v, "scaleValue", scaleValue);
    Field(v, "randomRotation", randomRotation);
    EnumField(v, "rotationAxis", rotationAxis, RotationAxisNames());
    Field(v, "minRotation", minRotation);
    Field(v, "maxRotation", maxRotation);
    Field(v, "testObjectsCount", testObjectsCount);
    Field(v, "testObjectTemplate", testObjectTemplate);
    EnumField(v, "testObjectType", testObjectType, TestPrimitiveNames());
    Field(v, "testSpawnedObjectsList", testSpawnedObjectsList);
}

void Stacker::Start() {
    WarnBadGridOnce();
    if (haveWobblinger) {
        SceneObject* holder = nullptr;
        if (GameController* gc = GameController::instance.get())
            holder = gc->wobbleStackersCollector.get();
        // The collector keeps its world pose while it moves under the shared holder. This comes
        // before the first SetUpStacker, so the opening jumps already run under the final parent.
        if (holder && collector) {
            collector->SetParent(holder, true);
        } else if (collector) {
            log::Warning("Stacker on " + object().path() +
                         ": no GameController.wobbleStackersCollector; the wobbling stack stays "
                         "under its carrier.");
        }
    }
    SetUpStacker(true);
}

void Stacker::Update() {
    if (alwaysSetUp) SetUpStacker(false);
}

int Stacker::columns() const {
    return std::max(maxCountOf_Z, 1);
}
int Stacker::rows() const {
    return std::max(maxCountOf_X, 1);
}

void Stacker::WarnBadGridOnce() const {
    if (gridWarned_ || (maxCountOf_X >= 1 && maxCountOf_Z >= 1)) return;
    gridWarned_ = true;
    log::Warning(
        "Stacker on " + object().path() + ": maxCountOf_X = " + std::to_string(maxCountOf_X) +
        ", maxCountOf_Z = " + std::to_string(maxCountOf_Z) + "; values below 1 are treated as 1.");
}

// Level data may ask for grids whose layer does not fit in an int.
int64_t Stacker::perLayer() const {
    // The cast sits on the first factor so that the product itself is 64-bit: 100000 by 100000
    // gives 10000000000, beyond a 32-bit int. Both factors are at least 1, so callers can divide
    // by the result.
    return static_cast<int64_t>(rows()) * columns();
}

// Fills columns along z first, then rows along x, then layers along y. With 2 rows of 3 columns a
// layer holds 6, so index 10 gives layer 1, row (10 % 6) / 3 = 1 and column 10 % 3 = 1. A
// direction of 0 flattens its axis.
Vec3 Stacker::SlotOffset(int index) const {
    const int64_t perRow = columns();
    const int64_t layer = index / perLayer();
    const int64_t row = (index % perLayer()) / perRow;
    const int64_t column = index % perRow;
    return {static_cast<float>(xDir) * static_cast<float>(row) * distanceEachBox_X,
            static_cast<float>(yDir) * static_cast<float>(layer) * distanceEachBox_Y,
            static_cast<float>(zDir) * static_cast<float>(column) * distanceEachBox_Z};
}

// The division is whole-numbered, so power goes up by layer: with 6 items per layer, counts 0 to 5
// give 0.5 and 6 or more reach the cap of 1. SetUpStacker's count already includes the arriving
// item.
float Stacker::JumpPower(int childCount) const {
    return std::min(0.5f * static_cast<float>(childCount / perLayer() + 1), 1.0f);
}

Vec3 Stacker::DrawRotation() const {
    if (!randomRotation) return Vec3::Zero();
    // An empty or reversed range draws nothing and gives minRotation: 45 and 45 is a fixed turn of
    // 45 degrees, while 0 and 90 draws whole degrees from 0 to 89.
    const int a = maxRotation > minRotation
                      ? Engine::Current()->random().Range(minRotation, maxRotation)
                      : minRotation;
    const float angle = static_cast<float>(a);
    switch (rotationAxis) {
        case RotationAxisType::y:
            return {0, angle, 0};
        case RotationAxisType::z:
            return {0, 0, angle};
        case RotationAxisType::x:
            break;
    }
    return {angle, 0, 0};
}

void Stacker::ReceiveItem(SceneObject* item, bool withTweening) {
    if (!item) return;
    if (!collector) {
        log::Warning("Stacker on " + object().path() + " has no collector; " + item->name() +
                     " was not stacked.");
        return;
    }
    // Parenting comes first because SetUpStacker sees only the collector's children. Keeping the
    // world pose lets the jump start from where the item was.
    item->SetParent(collector.get(), true);
    SetUpStacker(withTweening);
}

void Stacker::SetUpStacker(bool withTweening) {
    SceneObject* parent = collector.get();
    if (!parent) return;
    WarnBadGridOnce();
    TweenManager& tweens = engine().tweens();
    const int count = static_cast<int>(parent->childCount());
    Vec3 jumpBase;
    if (withTweening) {
        if (SceneObject* temp = tempCollector.get()) {
            jumpBase = temp->position();
        } else {
            if (!tempCollectorWarned_) {
                tempCollectorWarned_ = true;
                log::Warning("Stacker on " + object().path() +
                             " has no tempCollector; items jump towards the collector instead.");
            }
            jumpBase = parent->position();
        }
    }
    const float power = JumpPower(count);
    for (int k = 0; k < count; ++k) {
        SceneObject* item = parent->child(static_cast<size_t>(k));
        // An item in flight is left alone, so a second arrival does not restart its jump. Skipped
        // items still use up their index, which keeps the slots of the others unchanged.
        if (!item || tweens.IsTweening(*item) || IsWobbling(*item)) continue;
        // Drawn for every item that gets this far, not just the new one. Immediate placement
        // therefore turns resting items afresh, while the tweened path uses the angles only for
        // items that must also move.
        const Vec3 angles = DrawRotation();
        const Vec3 slot = SlotOffset(k);
        if (!withTweening) {
            item->SetLocalPosition(slot);
            item->SetLocalEulerAngles(angles);
            item->SetLocalScale(scaleValue);
            continue;
        }
        // Compared in the collector's space, whereas the jump target is a world position. Items
        // within 0.00001 units of their slot stay put.
        if ((item->localPosition() - slot).SquaredLength() >= kMoveEpsilon) {
            // The callback holds handles because the stacker or the item may be destroyed during
            // the flight.
            Handle<Stacker> self = this;
            Handle<SceneObject> moved = item;
            tweens.Jump(*item, jumpBase + slot, power, 1, receiveTime)
                .SetEase(Ease::Linear)
                .OnComplete([self, moved] {
                    if (self && moved) self->Arrive(*moved);
                });
            tweens.LocalRotate(*item, angles, receiveTime);
        }
        // Tested apart from the position, so an item already in its slot still gets its size
        // corrected.
        if ((item->localScale() - scaleValue).SquaredLength() >= kMoveEpsilon)
            tweens.Scale(*item, scaleValue, receiveTime);
    }
}

void Stacker::Arrive(SceneObject& item) {
    // An item taken elsewhere while it flew is no longer ours to start following.
    if (!haveWobblinger || item.parent() != collector.get()) return;
    auto* wobble = item.GetComponent<Wobblinger>();
    if (!wobble) return;
    // Enabling it also makes IsWobbling true, which ends placement by SetUpStacker. The follower's
    // height is child index times distanceEachBox_Y, so index 3 at a spacing of 0.5 rides 1.5
    // above the follow point, whatever the grid's rows and columns.
    wobble->SetEnabled(true);
    wobble->SetUpWobblinger(followStartPoint.get(), distanceEachBox_Y);
}

SceneObject* Stacker::GetLastObjectTrans() const {
    SceneObject* parent = collector.get();
    if (!parent || parent->childCount() == 0) return nullptr;
    return parent->child(parent->childCount() - 1);
}

// --- testing tools -------------------------------------------------------------

void Stacker::Fill() {
    SceneObject* parent = collector.get();
    if (!parent) return;
    Scene& s = scene();
    // Counts what Fill itself made, not the collector's children: with 4 listed and a target of 10
    // it makes 6 more. They are not placed in slots here; that takes a SetUpStacker call, such as
    // Test.
    while (static_cast<int>(testSpawnedObjectsList.size()) < testObjectsCount) {
        SceneObject* made = nullptr;
        if (SceneObject* original = testObjectTemplate.get()) {
            made = s.Instantiate(*original, parent);
        } else {
            made = s.CreateObject("TestObject" + std::to_string(testSpawnedObjectsList.size()),
                                  parent);
            made->SetVisual(PrimitiveVisual(testObjectType));
        }
        // Without this exit a failed copy would loop forever, as the list would not grow.
        if (!made) break;
        testSpawnedObjectsList.push_back(made);
    }
}

void Stacker::ClearAdded() {
    for (auto& h : testSpawnedObjectsList) RemoveAndDestroy(h.get());
    testSpawnedObjectsList.clear();
}

void Stacker::ClearAll() {
    if (SceneObject* parent = collector.get()) {
        // Copied first, because detaching an item changes the child list being walked.
        std::vector<SceneObject*> items;
        for (const auto& c : parent->children()) items.push_back(c.get());
        for (SceneObject* item : items) RemoveAndDestroy(item);
    }
    testSpawnedObjectsList.clear();
}

void Stacker::Test() {
    SetUpStacker(false);
}

}  // namespace tt
