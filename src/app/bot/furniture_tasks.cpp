/*
 * Decides the next walk in supplying furniture places with boxes, and when that walk has served
 * its purpose. Choose takes a fresh sight of cart, workshop and open places, picks one step and
 * notes the starting counts; Done takes another sight and compares it with them. Both go through
 * Look, which reads live state from objects that Survey finds again every so often. Done judges
 * the step of the latest Choose, so the two have to be called in that order.
 */
#include "app/bot/furniture_tasks.h"

#include <algorithm>
#include <cmath>

#include "app/bot/world_view.h"
#include "carrying/item_receiver.h"
#include "carrying/stacker.h"
#include "core/game_manager.h"
#include "houses/furniture_spawner_controller.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "player/player_controller.h"
#include "sites/trigger_point.h"

namespace tt::bot {
namespace {

constexpr uint64_t kSurveyFrames = 120;  // the places change only with the house's stages
constexpr float kPadRadius = 0.35f;
constexpr float kStockRadius = 0.3f;
constexpr double kPayGiveUp = 40;   // seconds at the workshop before trying something else
constexpr double kFetchGiveUp = 6;  // seconds over the boxes before moving on
constexpr double kFillGiveUp = 4;   // seconds on a place's pad before moving on

// The target is compared by identity, so a pad wired to another object's operation of the same
// name does not match.
bool Calls(const ActionList& list, const SceneObject& target, std::string_view operation) {
    return std::any_of(list.calls.begin(), list.calls.end(), [&](const ActionCall& c) {
        return c.operation == operation && c.target.get() == &target;
    });
}

// Boxes are counted as children of the stack's collector object; a missing stack or collector
// counts as empty.
int CountOn(const Stacker* s) {
    return s && s->collector ? static_cast<int>(s->collector->childCount()) : 0;
}

float Flat(Vec3 v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

}  // namespace

void FurnitureTasks::Survey(Engine& engine) {
    surveyed_ = true;
    surveyedAt_ = engine.time().frameCount();
    const Scene& scene = engine.scene();
    std::vector<FurnitureSpawnerController*> workshops;
    std::vector<ItemReceiver*> places;
    std::vector<TriggerPoint*> pads;
    CollectAll(scene, workshops, false);
    CollectAll(scene, places, false);
    CollectAll(scene, pads, false);
    workshop_ = workshops.empty() ? nullptr : workshops.front();
    // Cleared first so that a pad from an earlier survey cannot outlive its workshop. The pad is
    // recognised by its actions: one that calls ReceiveItem on the workshop, on stopping or on
    // entering.
    workshopPad_ = nullptr;
    if (FurnitureSpawnerController* w = workshop_.get())
        for (TriggerPoint* pad : pads)
            if (Calls(pad->actionAfter_StopOnTrigger, w->object(), "ReceiveItem") ||
                Calls(pad->actionAfter_EnterOnTrigger, w->object(), "ReceiveItem"))
                workshopPad_ = &pad->object();
    places_.assign(places.begin(), places.end());
}

FurnitureSight FurnitureTasks::Look(Engine& engine) {
    if (!surveyed_ || engine.time().frameCount() >= surveyedAt_ + kSurveyFrames) Survey(engine);
    FurnitureSight s;
    const PlayerController* player = PlayerController::instance.get();
    s.cart = player ? CountOn(player->furnitureStacker.get()) : 0;
    if (const GameManager* gm = GameManager::instance.get())
        s.cartCapacity = gm->resourcesManager.furnitureCapacity;
    const FurnitureSpawnerController* w = workshop_.get();
    if (w && workshopPad_ && w->object().activeInHierarchy()) {
        s.hasWorkshop = true;
        s.workshopPad = workshopPad_->position();
        const Stacker* out = w->stacker.get();
        s.waiting = CountOn(out);
        if (out && out->collector) {
            // The average of the collector's own position and those of its boxes. With the
            // collector at x 0 and boxes at 1 and 2 the goal is x 1. Counting the collector keeps
            // the divisor at least 1 when the stack is empty.
            Vec3 sum = out->collector->position();
            for (const auto& box : out->collector->children()) sum = sum + box->position();
            s.output = sum * (1.0f / static_cast<float>(s.waiting + 1));
        }
        // Enough wood for a box counts as busy even before production starts, so the bot does not
        // leave a box that is already paid for.
        s.busy = w->producing() || w->woodReceived >= w->unitsPerBox();
    }
    for (const Handle<ItemReceiver>& h : places_) {
        const ItemReceiver* place = h.get();
        // A place that is already receiving is left out, or the bot would fetch a second box for
        // it.
        if (!place || place->isBuilt || place->receiving() || !place->object().activeInHierarchy())
            continue;
        const SceneObject* pad = place->trigger.get();
        if (!pad || !pad->activeInHierarchy()) continue;
        s.openPlaces.push_back(pad->position());
    }
    return s;
}

int FurnitureTasks::Wanted(const FurnitureSight& s) const {
    // Capacity 3 with 5 open places gives 3, with 2 open places 2. A capacity of 0 is treated as 1
    // so that one box is still worth having.
    return std::min(std::max(s.cartCapacity, 1), static_cast<int>(s.openPlaces.size()));
}

bool FurnitureTasks::Choose(Engine& engine, const WorldView& view, double now, Vec3& goal,
                            float& radius, std::string& activity) {
    // Each return of false below leaves the step at None, which Done reports as over.
    step_ = Step::None;
    const FurnitureSight s = Look(engine);
    if (s.openPlaces.empty()) return false;
    // The time and counts that Done measures progress against.
    startedAt_ = now;
    startCart_ = s.cart;
    startPlaces_ = s.openPlaces.size();
    const int wanted = Wanted(s);
    // Full enough, or nothing more is coming: take the boxes to the places.
    const bool moreComing = s.hasWorkshop && (s.waiting > 0 || s.busy || view.money > 0);
    if (s.cart > 0 && (s.cart >= wanted || !moreComing)) {
        step_ = Step::Fill;
        // The nearest pad on the ground plane; the early return above guarantees there is at least
        // one.
        goal = *std::min_element(s.openPlaces.begin(), s.openPlaces.end(), [&](Vec3 a, Vec3 b) {
            return Flat(a - view.player) < Flat(b - view.player);
        });
        radius = kPadRadius;
        activity = "filling a furniture place";
        return true;
    }
    if (!s.hasWorkshop) return false;
    // Finished boxes are loaded before more are bought, as long as the cart has room.
    if (s.waiting > 0 && s.cart < s.cartCapacity) {
        step_ = Step::Fetch;
        goal = s.output;
        radius = kStockRadius;
        activity = "loading boxes into the cart";
        return true;
    }
    if (view.money > 0 && s.waiting + s.cart < wanted) {
        step_ = Step::Pay;
        goal = s.workshopPad;
        radius = kPadRadius;
        activity = "buying furniture boxes";
        return true;
    }
    return false;
}

bool FurnitureTasks::Done(Engine& engine, const WorldView& view, double now, double arrivedAt) {
    const FurnitureSight s = Look(engine);
    // A negative arrivedAt means still walking, so the limits on fetching and filling start on
    // arrival, while the one on paying runs from Choose and includes the walk.
    const bool there = arrivedAt >= 0;
    switch (step_) {
        case Step::None:
            return true;
        case Step::Pay:
            // Running out of money does not end the step while the workshop is busy, since a paid
            // box is still to come.
            return s.openPlaces.empty() || s.waiting + s.cart >= Wanted(s) ||
                   (there && view.money == 0 && !s.busy) || now - startedAt_ > kPayGiveUp;
        case Step::Fetch:
            return s.waiting == 0 || s.cart >= s.cartCapacity || s.cart >= Wanted(s) ||
                   (there && now - arrivedAt > kFetchGiveUp);
        case Step::Fill:
            // One box gone from the cart or one place fewer open is success; the next Choose then
            // picks the next place.
            return s.cart < startCart_ || s.openPlaces.size() < startPlaces_ ||
                   (there && now - arrivedAt > kFillGiveUp);
    }
    return true;
}

}  // namespace tt::bot
