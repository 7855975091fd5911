/*
 * Runs a small state machine that rides the car from stop to stop, one phase step per Tick, with a
 * change of phase taking effect on the next Tick. Each Tick looks at the world, gives way to menus
 * and the guide, lets the current phase set axes_ through Walk or Drive, and ends by sending axes_
 * to the joystick. The phases learn of progress by watching the game: who is being controlled,
 * whether the character is active, how much money a pile holds.
 */
#include "app/bot/car_rider.h"

#include <cmath>
#include <limits>
#include <vector>

#include "camera/car_controller.h"
#include "camera/car_stop_point.h"
#include "carrying/money_pile.h"
#include "core/game_controller.h"
#include "platform/camera/camera_rig.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/input.h"
#include "player/player_controller.h"
#include "sites/trigger_point.h"

namespace tt::bot {

namespace {

constexpr float kArrive = 0.5f;      // how near the character walks to a point
constexpr float kStopArrive = 0.6f;  // how near the stop's middle the car is held
constexpr double kTouchGap = 0.25;   // seconds between two touches, as a thumb needs
constexpr double kPileTimeout = 6;   // game seconds to reach a pile before giving up

float Flat(Vec3 v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

template <class T>
std::vector<T*> Every(Scene& scene) {
    std::vector<T*> out;
    CollectAll(scene, out);
    return out;
}

}  // namespace

CarRider::CarRider(Engine& engine) : engine_(engine) {}

double CarRider::Now() const {
    return engine_.time().time();
}

Vec2 CarRider::AxesToward(Vec3 direction) const {
    // The game turns the axes through the camera (forward times vertical plus
    // right times horizontal); this solves that for the wanted direction.
    const CameraRig& rig = engine_.cameraRig();
    const Vec3 f = rig.forward(), r = rig.right();
    // Cramer's rule on the ground plane. With forward (0, 0, 1) and right (1, 0, 0) det is -1, and
    // a wanted direction of (1, 0, 0) gives axes (1, 0), pure right. A camera looking straight
    // down has no forward on the ground, so det is near zero and the joystick stays centred rather
    // than dividing by it.
    const float det = f.x * r.z - r.x * f.z;
    if (std::fabs(det) < 1e-4f || Flat(direction) < 1e-4f) return {};
    Vec2 axes{(f.x * direction.z - f.z * direction.x) / det,
              (direction.x * r.z - r.x * direction.z) / det};
    // The stick is pushed fully whatever the distance; without this a far target would give axes
    // far longer than 1.
    const float length = axes.Length();
    return length > 1e-6f ? axes * (1.0f / length) : Vec2{};
}

void CarRider::Touch() {
    // Real time, not game time, spaces the touches; calls inside the gap are dropped, so Tick may
    // ask every frame.
    const double now = engine_.time().realtime();
    if (now < nextTouchAt_) return;
    const Vec2 screen = engine_.input().screenSize();
    engine_.input().Touch({screen.x * 0.5f, screen.y * 0.8f});
    nextTouchAt_ = now + kTouchGap;
}

void CarRider::Walk(Vec3 target) {
    const PlayerController* pc = PlayerController::instance.get();
    if (!pc) return;
    const Vec3 d = target - pc->object().position();
    // Within kArrive axes_ keeps the zero that Tick gave it, so the character stands still instead
    // of jittering around the point.
    if (Flat(d) > kArrive) axes_ = AxesToward(d);
}

void CarRider::Drive(Vec3 target) {
    const CarController* car = CarController::instance.get();
    if (!car) return;
    const Vec3 d = target - car->object().position();
    // Inside this radius the car gets no input, which holds it at the stop until the game ends the
    // drive.
    if (Flat(d) > kStopArrive) axes_ = AxesToward(d);
}

CarStopPoint* CarRider::NextStop() const {
    const CarController* car = CarController::instance.get();
    if (!car) return nullptr;
    // The farthest stop: the one the car stands at is the nearest.
    CarStopPoint* best = nullptr;
    // Below any real distance, so a lone stop is still chosen when the car stands exactly on it.
    // Null comes back when there are no stops.
    float bestDistance = -1;
    for (CarStopPoint* stop : Every<CarStopPoint>(engine_.scene())) {
        const float d = Flat(stop->object().position() - car->object().position());
        if (d > bestDistance) {
            bestDistance = d;
            best = stop;
        }
    }
    return best;
}

MoneyPile* CarRider::PileBy(const CarStopPoint& stop) const {
    MoneyPile* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (MoneyPile* pile : Every<MoneyPile>(engine_.scene())) {
        if (!pile->enabled() || !pile->object().activeInHierarchy()) continue;  // pictures
        const float d = Flat(pile->object().position() - stop.object().position());
        if (d < bestDistance) {
            bestDistance = d;
            best = pile;
        }
    }
    // A pile 6 units away or more belongs to some other place. With no piles at all the distance
    // is still the float maximum, so this gives null too.
    return bestDistance < 6 ? best : nullptr;
}

void CarRider::Tick() {
    // Phases that merely wait never set the axes, so last frame's push has to be cleared here or
    // the character would keep walking.
    axes_ = {};
    const WorldView view = sight_.Look(engine_);
    CarController* car = CarController::instance.get();
    const GameController* gc = GameController::instance.get();
    // The early returns leave phase_ as it is, so the ride resumes where it stopped; phaseSince_
    // is not moved, so the waiting counts towards the phase's time.
    if (!view.inGame || !car || !gc || !PlayerController::instance) {
        activity_ = "waiting for a level with a car";
        engine_.input().SetJoystickAxes({});
        return;
    }
    if (view.choosing) {
        activity_ = "waiting for a character to be chosen";
        engine_.input().SetJoystickAxes({});
        return;
    }
    const GuideLook guide = guide_.Look(engine_);
    // Comes before the guide's return below, because a touch can be due while the guide still
    // leads.
    if (guide.touchDue || view.dragHintShown) Touch();
    if (guide.leads) {
        activity_ = "following the guide";
        engine_.input().SetJoystickAxes({});
        return;
    }

    const bool driving = gc->activePlayerIndex == car->carIndex();
    SceneObject& walker = PlayerController::instance->object();
    switch (phase_) {
        case Phase::ToDoor: {
            activity_ = "walking to the car";
            if (driving) {
                phase_ = Phase::Boarding;
                phaseSince_ = Now();
                break;
            }
            TriggerPoint* door = nullptr;
            // With several active pads the last in the list is taken.
            for (const Handle<TriggerPoint>& pad : car->doorTriggerPoints)
                if (pad && pad->object().activeInHierarchy()) door = pad.get();
            if (!door) break;
            if (viaSpawn_ && car->playerSpawnPoint) {
                const Vec3 spawn = car->playerSpawnPoint->position();
                // Once the character is near the spawn point, the next Tick heads for the door
                // pad. A car without a spawn point is approached directly.
                if (Flat(spawn - walker.position()) <= kArrive) viaSpawn_ = false;
                Walk(spawn);
            } else {
                Walk(door->object().position());
            }
            break;
        }
        case Phase::Boarding:
            activity_ = "getting into the car";
            if (Now() - phaseSince_ > 0.6) {
                // Chosen once and kept for the whole drive: NextStop picks the farthest stop, and
                // past halfway that would become the one just left.
                target_ = NextStop();
                phase_ = Phase::Driving;
            }
            break;
        case Phase::Driving:
            if (!target_) {
                activity_ = "no stop to drive to";
                break;
            }
            activity_ = "driving to " + target_->object().name();
            // Control leaving the car is the sign that the drive is over, so the ride is counted
            // here and not on reaching the stop's middle.
            if (!driving) {
                ++rides_;
                phase_ = Phase::GettingOut;
                phaseSince_ = Now();
                break;
            }
            Drive(target_->object().position());
            break;
        case Phase::GettingOut:
            activity_ = "getting out";
            if (walker.activeInHierarchy() && Now() - phaseSince_ > 0.4) {
                // With no target or no pile near it this is null, and ToPile turns back to the
                // door on its first Tick.
                pile_ = target_ ? PileBy(*target_) : nullptr;
                phase_ = Phase::ToPile;
                phaseSince_ = Now();
            }
            break;
        case Phase::ToPile: {
            MoneyPile* pile = pile_.get();
            // A missing pile, an empty one and a timeout all lead back to the door, but just the
            // empty one adds to piles_.
            if (!pile || pile->moneyInStack == 0 || Now() - phaseSince_ > kPileTimeout) {
                if (pile && pile->moneyInStack == 0) ++piles_;
                phase_ = Phase::ToDoor;
                viaSpawn_ = true;
                break;
            }
            activity_ = "collecting " + pile->object().name();
            Walk(pile->object().position());
            break;
        }
    }
    engine_.input().SetJoystickAxes(axes_);
}

}  // namespace tt::bot
