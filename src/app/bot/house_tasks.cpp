/*
 * Picks one walking step at a time around houses, says when it is over, and bends walks through
 * the pads that lead up to and down from raised storeys. Choose stores the step with its start
 * time and what it is about; Done and Work read that state, so they mean something only after
 * Choose. The searches run over handle lists that Survey refreshes after 120 frames, and Done and
 * Work take those lists as they are. Route sets riding_ and AddPadsToAvoid reads it, so Route has
 * to run first when a walk is planned.
 */
#include "app/bot/house_tasks.h"

#include <algorithm>
#include <cmath>

#include "app/bot/world_view.h"
#include "houses/building_controller.h"
#include "houses/customer_btn.h"
#include "houses/customer_controller.h"
#include "houses/customer_panel.h"
#include "houses/korpus_controller.h"
#include "platform/physics/character_mover.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "player/player_controller.h"
#include "player/player_movement.h"

namespace tt::bot {
namespace {

// Lists taken at frame 300 serve through frame 419; the first refreshing call at frame 420 or
// later takes new ones.
constexpr uint64_t kSurveyFrames = 120;
constexpr float kPadRadius = 0.35f;
constexpr float kPadHalf = 1.1f;               // a pad fires while the character touches its square
constexpr float kRaised = 1.0f;                // a storey this high up is reached by the elevator
constexpr float kDeckX = 4.4f, kDeckZ = 3.7f;  // half the walkable deck of a raised storey
constexpr float kStepOffDistance = 4.2f;       // from the house's middle, clear of its floor
constexpr int kRentWorthAWalk = 40;            // money on a rent pile worth fetching anyway
constexpr double kGiveUp = 12;                 // seconds at a step's place before moving on
constexpr double kWalkGiveUp = 60;             // seconds for any step, the walk there included
constexpr int kRideUpStep = 17, kRideDownStep = 18;  // the tutorial's steps on the block

// A missing player or movement reads as off the floor: Choose then offers no stepping off, and
// Done ends such a step on arrival.
bool OnFloor() {
    const PlayerController* player = PlayerController::instance.get();
    const PlayerMovement* movement = player ? player->playerMovement.get() : nullptr;
    return movement && movement->IsOnFloor();
}

bool Jumping() {
    const PlayerController* player = PlayerController::instance.get();
    return player && player->jumping;
}

// A panel on screen holds the character: its choice comes first.
bool HeldByAPanel() {
    // A ride is ruled out first, so a movement switched off while jumping is not taken for a
    // panel.
    const PlayerController* player = PlayerController::instance.get();
    if (!player || player->jumping) return false;
    const PlayerMovement* movement = player->playerMovement.get();
    if (!movement) return false;
    const CharacterMover* mover = movement->characterController.get();
    return !movement->enabled() || (mover && !mover->enabled());
}

bool Shown(const SceneObject* o) {
    return o && o->activeInHierarchy();
}

bool Raised(const BuildingController& house) {
    return house.object().position().y > kRaised;
}

// Height is not compared, because many goals are flattened to y 0; StoreyUnder checks it by
// itself. A storey at x 10 covers x from 5.6 to 14.4, edges excluded.
bool OnDeck(const BuildingController& house, Vec3 p) {
    const Vec3 at = house.object().position();
    return std::fabs(p.x - at.x) < kDeckX && std::fabs(p.z - at.z) < kDeckZ;
}

// The house's completion is still to come: finished, its rent area not yet out.
bool CompletionPending(const BuildingController& house) {
    // activeSelf asks for the rent area's own switch, so a switched-off parent does not make a
    // finished house look pending. A house with no rent area is not pending at all.
    return house.houseBuilt && house.rentArea && !house.rentArea->activeSelf();
}

SceneObject* RentPad(const BuildingController& house) {
    SceneObject* area = house.rentArea.get();
    return area ? area->child(1) : nullptr;
}

Vec3 Flat(Vec3 v) {
    return {v.x, 0, v.z};
}

}  // namespace

void HouseTasks::Survey(Engine& engine) {
    surveyed_ = true;
    surveyedAt_ = engine.time().frameCount();
    // Raw pointers live only in this call; the members keep handles, and their readers check each
    // get() for null because an object may go away between two surveys.
    std::vector<BuildingController*> houses;
    std::vector<CustomerController*> customers;
    std::vector<CustomerPanel*> panels;
    std::vector<KorpusController*> blocks;
    const Scene& scene = engine.scene();
    CollectAll(scene, houses);
    CollectAll(scene, customers);
    CollectAll(scene, panels);
    CollectAll(scene, blocks);
    houses_.assign(houses.begin(), houses.end());
    customers_.assign(customers.begin(), customers.end());
    panels_.assign(panels.begin(), panels.end());
    blocks_.assign(blocks.begin(), blocks.end());
}

CustomerPanel* HouseTasks::OpenCustomerPanel() const {
    for (const auto& p : panels_)
        if (CustomerPanel* panel = p.get(); panel && panel->object().activeInHierarchy())
            return panel;
    return nullptr;
}

BuildingController* HouseTasks::StoreyUnder(Vec3 player) const {
    for (const auto& h : houses_) {
        BuildingController* house = h.get();
        if (!house || !Raised(*house) || !house->object().activeInHierarchy()) continue;
        const float y = house->object().position().y;
        // The band is uneven around the floor height: for a storey at y 3 the player's y must lie
        // between 2.2 and 4.5. The first match in survey order wins.
        if (player.y > y - 0.8f && player.y < y + 1.5f && OnDeck(*house, player)) return house;
    }
    return nullptr;
}

BuildingController* HouseTasks::StoreyAt(Vec3 goal) const {
    for (const auto& b : blocks_) {
        const KorpusController* block = b.get();
        BuildingController* storey = block ? block->currentBuilding.get() : nullptr;
        if (!storey || !Raised(*storey) || storey->houseBuilt) continue;
        if (storey->object().activeInHierarchy() && OnDeck(*storey, goal)) return storey;
    }
    return nullptr;
}

float HouseTasks::LevelOf(Engine& engine, Vec3 goal) {
    if (!surveyed_ || engine.time().frameCount() >= surveyedAt_ + kSurveyFrames) Survey(engine);
    const PlayerController* player = PlayerController::instance.get();
    // The storey stood on is tried first, since StoreyAt passes over finished storeys and would
    // put a goal on a finished deck at height 0.
    if (player)
        if (const BuildingController* up = StoreyUnder(player->object().position());
            up && OnDeck(*up, goal))
            return up->object().position().y;
    const BuildingController* storey = StoreyAt(goal);
    return storey ? storey->object().position().y : 0.0f;
}

Vec3 HouseTasks::Route(Engine& engine, const WorldView& view, Vec3 goal) {
    if (!surveyed_ || engine.time().frameCount() >= surveyedAt_ + kSurveyFrames) Survey(engine);
    BuildingController* up = StoreyUnder(view.player);
    const bool isUp = up != nullptr;
    // wasUp_ changes only after the jump has ended, so each crossing writes one note and a
    // character in mid-air writes none.
    if (isUp != wasUp_ && !Jumping()) {
        rideNote_ =
            isUp ? "rode the elevator up to " + up->object().name() : "jumped down to the ground";
        wasUp_ = isUp;
    }
    // Cleared on each call, so that riding_ stays set only for the two returns that lead to a pad.
    riding_ = false;
    if (up) {
        if (OnDeck(*up, goal)) return goal;
        if (SceneObject* pad = up->jumpDownTrigger.get(); Shown(pad)) {
            riding_ = true;
            return Flat(pad->position());
        }
        return goal;
    }
    if (BuildingController* storey = StoreyAt(goal)) {
        const KorpusController* block = storey->korpusi.get();
        if (block && Shown(block->jumpPoint.get())) {
            riding_ = true;
            return Flat(block->jumpPoint->position());
        }
    }
    return goal;
}

void HouseTasks::AddPadsToAvoid(Engine& engine, std::vector<Aabb>& obstacles) {
    if (!surveyed_ || engine.time().frameCount() >= surveyedAt_ + kSurveyFrames) Survey(engine);
    // The pad would block its own approach if it were added while Route is leading the character
    // to it.
    if (riding_) return;
    auto avoid = [&](const SceneObject* pad) {
        if (!Shown(pad)) return;
        const Vec3 at = pad->position();
        // The box is the square on which the pad fires, one unit high: a pad at x 5, z 2 blocks x
        // 3.9 to 6.1 and z 0.9 to 3.1.
        obstacles.push_back({at - Vec3(kPadHalf, 0, kPadHalf), at + Vec3(kPadHalf, 1, kPadHalf)});
    };
    for (const auto& b : blocks_)
        if (const KorpusController* block = b.get()) avoid(block->jumpPoint.get());
    for (const auto& h : houses_)
        if (const BuildingController* house = h.get()) avoid(house->jumpDownTrigger.get());
}

bool HouseTasks::PlotsLeft(Engine& engine) {
    if (!surveyed_ || engine.time().frameCount() >= surveyedAt_ + kSurveyFrames) Survey(engine);
    for (const auto& h : houses_)
        if (const BuildingController* house = h.get();
            house && house->object().activeInHierarchy() && !house->houseBuilt)
            return true;
    return false;
}

std::string HouseTasks::TakeRideNote() {
    std::string note;
    // The swap empties rideNote_, so a note is handed out once; a second ride before the call
    // overwrites the first.
    note.swap(rideNote_);
    return note;
}

// Tries the steps in a fixed order, the first that fits winning: open panel, finished house,
// waiting tenants, tutorial ride, rent. goal and activity are set only when it returns true, but
// radius, step_ and startedAt_ are reset on every call, so after a failed choice Done returns true
// at once.
bool HouseTasks::Choose(Engine& engine, const WorldView& view, double now, int moneyWanted,
                        Vec3& goal, float& radius, std::string& activity) {
    if (!surveyed_ || engine.time().frameCount() >= surveyedAt_ + kSurveyFrames) Survey(engine);
    step_ = Step::None;
    startedAt_ = now;
    radius = kPadRadius;
    // The tenants' pad may open its panel before the character is on its
    // middle (a gentle thumb stops short); the panel then holds it where it is.
    if (CustomerPanel* panel = OpenCustomerPanel()) {
        CustomerController* tenants = panel->customerControllerOwner.get();
        const BuildingController* house = tenants ? tenants->houseToBuy.get() : nullptr;
        if (house) {
            step_ = Step::Tenant;
            tenants_ = tenants;
            house_ = nullptr;
            goal = Flat(view.player);
            radius = 1;
            activity = "choosing a tenant for " + house->object().name();
            return true;
        }
    }
    // A held character cannot walk, so no step is offered until the panel lets go.
    if (HeldByAPanel()) return false;
    BuildingController* up = StoreyUnder(view.player);

    // A finished house shows as done once the character is off it; a storey
    // of a block, once the character rides away from it.
    for (const auto& h : houses_) {
        BuildingController* house = h.get();
        if (!house || !house->object().activeInHierarchy() || !CompletionPending(*house)) continue;
        // With ertSartuliani unset the step goes by the jump-down pad, and only for the storey the
        // character stands on; another pending house must not draw it there.
        if (!house->ertSartuliani) {
            SceneObject* pad = house->jumpDownTrigger.get();
            if (up != house || !Shown(pad)) continue;
            step_ = Step::RideDown;
            house_ = house;
            goal = Flat(pad->position());
            activity = "jumping down from " + house->object().name();
            return true;
        }
        if (!OnFloor()) continue;
        step_ = Step::StepOff;
        house_ = house;
        goal = Flat(house->object().position()) + Vec3(0, 0, -kStepOffDistance);
        radius = 0.6f;
        activity = "stepping off the finished " + house->object().name();
        return true;
    }

    // Tenants waiting: the panel's pad opens the choice.
    for (const auto& c : customers_) {
        CustomerController* tenants = c.get();
        const BuildingController* house = tenants ? tenants->houseToBuy.get() : nullptr;
        if (!house || house->chosenCustomerForHouse || !Shown(tenants->customerPanel.get()))
            continue;
        step_ = Step::Tenant;
        tenants_ = tenants;
        house_ = nullptr;
        goal = Flat(tenants->customerPanel->position());
        activity = "choosing a tenant for " + house->object().name();
        return true;
    }

    // The tutorial's arrow on the block: up with the elevator, then down again.
    if (!up && view.tutorialStep == kRideUpStep)
        for (const auto& b : blocks_) {
            const KorpusController* block = b.get();
            const BuildingController* storey = block ? block->currentBuilding.get() : nullptr;
            if (!storey || !Shown(block->jumpPoint.get()) ||
                !storey->object().activeInHierarchy() || !storey->elevatorPoint ||
                storey->houseBuilt)
                continue;
            step_ = Step::RideUp;
            // The goal is the point up on the storey; Route can swap it for the block's elevator
            // pad while the character is on the ground.
            goal = Flat(storey->elevatorPoint->position());
            radius = 0.8f;
            activity = "riding the elevator up to " + storey->object().name();
            return true;
        }
    if (up && view.tutorialStep == kRideDownStep && Shown(up->jumpDownTrigger.get())) {
        step_ = Step::GoDown;
        house_ = up;
        goal = Flat(up->jumpDownTrigger->position());
        activity = "jumping down from " + up->object().name();
        return true;
    }

    // Rent: when the money falls short of the next purchase, or a pile is worth the walk.
    BuildingController* best = nullptr;
    // Starting at 0 with a strict comparison keeps empty piles out, and of two equal piles the
    // first surveyed stays.
    int bestValue = 0;
    for (const auto& h : houses_) {
        BuildingController* house = h.get();
        if (!house || house->rentPrice <= 0 || !house->moneyGetRoutineFinished) continue;
        if (!Shown(house->rentArea.get()) || !Shown(RentPad(*house))) continue;
        const int value = house->rentBundles() * house->rentPrice;
        if (value > bestValue) {
            bestValue = value;
            best = house;
        }
    }
    const bool short_ = moneyWanted > view.money;
    // Five bundles at 6 make 30: fetched with 20 in hand and 50 wanted, left alone when nothing is
    // wanted. At 40 or more the pile is fetched either way.
    if (best && ((short_ && bestValue > 0) || bestValue >= kRentWorthAWalk)) {
        step_ = Step::Rent;
        house_ = best;
        startBundles_ = best->rentBundles();
        goal = Flat(RentPad(*best)->position());
        activity = "collecting the rent of " + best->object().name();
        return true;
    }
    return false;
}

bool HouseTasks::Done(Engine& engine, const WorldView& view, double now, double arrivedAt) {
    (void)engine;
    const bool there = arrivedAt >= 0;
    const BuildingController* house = house_.get();
    if (now - startedAt_ > kWalkGiveUp) return true;  // the way there is blocked: choose afresh
    switch (step_) {
        case Step::None:
            return true;
        case Step::StepOff:
            // Arriving is not enough: the floor must no longer be under the character. The limit
            // is 24 seconds from the choice.
            return !house || (there && !OnFloor()) || now - startedAt_ > kGiveUp * 2;
        case Step::RideUp:
            return (!Jumping() && StoreyUnder(view.player)) || now - startedAt_ > kGiveUp * 3;
        // Both need a landing, not just the absence of a storey below, which is also true in
        // mid-air. The half second keeps the step from ending in the moment it was chosen.
        case Step::GoDown:
        case Step::RideDown:
            // Done once the ride has brought the character down.
            return !house || (!Jumping() && !StoreyUnder(view.player) && now - startedAt_ > 0.5) ||
                   now - startedAt_ > kGiveUp * 2;
        case Step::Tenant: {
            const CustomerController* tenants = tenants_.get();
            const BuildingController* rented = tenants ? tenants->houseToBuy.get() : nullptr;
            // A panel that opened on the way: choose afresh from where the character stands.
            return !rented || rented->chosenCustomerForHouse || (!there && OpenCustomerPanel()) ||
                   (there && now - arrivedAt > kGiveUp);
        }
        case Step::Rent:
            // An empty pile counts only once the pickup routine has finished too. The 12-second
            // limit starts on arrival, not at the choice.
            return !house || (house->rentBundles() == 0 && house->moneyGetRoutineFinished) ||
                   (there && now - arrivedAt > kGiveUp);
    }
    return true;
}

void HouseTasks::Work(Engine& engine, const WorldView& view,
                      const std::function<bool(SceneObject*)>& click) {
    (void)engine;
    (void)view;
    if (step_ != Step::Tenant) return;
    const CustomerController* tenants = tenants_.get();
    if (!tenants) return;
    for (const auto& p : panels_) {
        CustomerPanel* panel = p.get();
        if (!panel || panel->customerControllerOwner.get() != tenants) continue;
        if (!panel->object().activeInHierarchy()) return;
        // The best rent on offer, as the buttons show it.
        std::vector<CustomerBtn*> buttons;
        panel->object().GetComponentsInChildren(buttons);
        // Buttons that do not react are left out, and of equal rents the first in child order
        // wins.
        CustomerBtn* best = nullptr;
        for (CustomerBtn* b : buttons)
            if (b->object().activeInHierarchy() && b->reacts() &&
                (!best || b->rentPrice > best->rentPrice))
                best = b;
        if (best) click(&best->object());
        return;
    }
}

}  // namespace tt::bot
