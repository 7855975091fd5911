#include "app/bot/autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/camera/camera_rig.h"
#include "platform/scene/engine.h"
#include "platform/scene/reflection.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/input.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_elements.h"
#include "player/player_chooser.h"
#include "sites/construction.h"

namespace tt::bot {
namespace {

constexpr float kPadRadius = 0.35f;     // close enough to a pad's middle
constexpr float kStockRadius = 0.2f;    // close enough to the middle of a stock
constexpr float kSiteRadius = 0.45f;    // close enough to a site's middle
constexpr double kClickGap = 0.25;      // seconds between two touches, as a thumb needs
constexpr double kWalkGiveUp = 45.0;    // seconds of walking before a place counts as blocked
constexpr double kIdleGiveUp = 4.0;     // seconds of nothing happening before moving on
constexpr double kStuckAfter = 0.8;     // seconds of no headway before stepping aside
constexpr float kStuckDistance = 0.5f;  // headway in that time that counts
constexpr float kCornerReached = 0.3f;  // a corner this near is passed, not a way on

float FlatLength(Vec3 v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

// Does the flat segment a-b pass through the rectangle [lo, hi] (x and z)?
bool SegmentHitsBox(Vec3 a, Vec3 b, Vec3 lo, Vec3 hi) {
    float t0 = 0, t1 = 1;
    const float d[2] = {b.x - a.x, b.z - a.z};
    const float p[2] = {a.x, a.z};
    const float mn[2] = {lo.x, lo.z};
    const float mx[2] = {hi.x, hi.z};
    for (int k = 0; k < 2; ++k) {
        if (std::fabs(d[k]) < 1e-6f) {
            if (p[k] < mn[k] || p[k] > mx[k]) return false;
            continue;
        }
        float u0 = (mn[k] - p[k]) / d[k], u1 = (mx[k] - p[k]) / d[k];
        if (u0 > u1) std::swap(u0, u1);
        t0 = std::max(t0, u0);
        t1 = std::min(t1, u1);
        if (t0 > t1) return false;
    }
    return true;
}

bool InsideBox(Vec3 p, Vec3 lo, Vec3 hi) {
    return p.x >= lo.x && p.x <= hi.x && p.z >= lo.z && p.z <= hi.z;
}

}  // namespace

Autopilot::Autopilot(Engine& engine, AutopilotOptions options)
    : engine_(engine), options_(options) {}

double Autopilot::Now() const {
    return engine_.time().time();
}

double Autopilot::TimeOf(std::string_view prefix) const {
    for (const Milestone& m : milestones_)
        if (std::string_view(m.what).starts_with(prefix)) return m.seconds;
    return -1;
}

void Autopilot::Note(std::string what) {
    milestones_.push_back({Now() - startedAt_, std::move(what)});
    if (listener_) listener_(milestones_.back());
}

void Autopilot::Tick() {
    view_ = sight_.Look(engine_);
    axes_ = {};
    if (!view_.inGame) {
        activity_ = "waiting for the game";
        engine_.input().SetJoystickAxes({});
        return;
    }
    Observe();
    house_.AddPadsToAvoid(engine_, view_.obstacles);
    if (view_.choosing) {
        activity_ = "choosing a character";
        const size_t i = static_cast<size_t>(std::max(0, options_.characterIndex));
        if (i < view_.characterButtons.size()) Click(view_.characterButtons[i].get());
        engine_.input().SetJoystickAxes({});
        return;
    }
    const GuideLook guide = guide_.Look(engine_);
    if (!guide.explained.empty())
        Note("guide explained task " + std::to_string(guide.taskIndex) + ": " + guide.explained);
    if (guide.touchDue) TouchJoystick();  // the guide let go: a touch gives the joystick back
    if (guide.leads) {
        activity_ = "following the guide";
        task_ = Task::None;  // the character ends up elsewhere: choose afresh afterwards
        engine_.input().SetJoystickAxes({});
        return;
    }
    if (view_.cameraShot) {
        activity_ = "watching a camera shot";
        engine_.input().SetJoystickAxes({});
        return;
    }
    if (guide.pointsAt) {
        task_ = Task::Visit;
        goal_ = guide.point;
        arrivedAt_ = -1;
        taskStarted_ = lastProgressAt_ = Now();
        activity_ = "going where the guide pointed";
    }
    // A thumb on the joystick: the first touch also clears the "drag to move" hint.
    if (view_.dragHintShown) TouchJoystick();
    if (task_ != Task::None && TaskDone()) {
        // A spawner that keeps nothing ready: sell what is on the back meanwhile.
        gatherGaveUp_ = task_ == Task::Gather && view_.carried < view_.capacity;
        // A pad fires when it is stepped on; one that stayed quiet (it was
        // entered on the way, or while busy) needs stepping off and on again.
        stepOff_ = (task_ == Task::Upgrade && !view_.upgradePanelOpen && arrivedAt_ >= 0) ||
                   (task_ == Task::Deliver && view_.carried > 0 && arrivedAt_ >= 0);
        task_ = Task::None;
    }
    if (task_ == Task::None) {
        const std::string before = activity_;
        Choose();
        // A person takes a moment to see what to do next before the thumb
        // moves; going on with the same thing needs no new look.
        if (activity_ != before) reactUntil_ = Now() + options_.reactionSeconds;
    }
    if (task_ != Task::None && Now() < reactUntil_)
        Hold();
    else if (task_ != Task::None)
        Work();
    // A gentler thumb pushes less far, but never under what the stick needs to move at all.
    if (const float push = axes_.Length(); push > options_.stick && push > 1e-6f)
        axes_ = axes_ * (options_.stick / push);
    engine_.input().SetJoystickAxes(axes_);
}

// --- milestones ----------------------------------------------------------------

void Autopilot::Observe() {
    const WorldView& v = view_;
    std::vector<std::string> open;
    for (const SiteSight& s : v.openSites) open.push_back(s.name);
    std::vector<int> bought;
    for (const UpgradeSight& u : v.upgrades) bought.push_back(u.bought);

    // The first look after the level has run a frame (every start has restored
    // its saved state by then): what is there was restored, not achieved.
    if (!baseline_) {
        const uint64_t frame = engine_.time().frameCount();
        if (inGameSince_ == kNever) inGameSince_ = frame;
        if (frame < inGameSince_ + 2) return;
        baseline_ = true;
        startedAt_ = Now();
        chosen_ = !v.choosing;
        builtSeen_ = v.sitesBuilt;
        boughtSeen_ = bought;
        openSeen_ = open;
        tutorialSeen_ = v.tutorialStep;
        firstItem_ = firstFull_ = firstSale_ = firstMoney_ = v.money > 0 || v.sitesBuilt > 0;
        return;
    }

    if (!chosen_ && !v.choosing) {
        chosen_ = true;
        std::string name = std::to_string(options_.characterIndex);
        if (const PlayerChooser* chooser = PlayerChooser::instance.get()) {
            const size_t i = static_cast<size_t>(std::max(0, chooser->characterIndex));
            if (i < chooser->players.size() && chooser->players[i])
                name = chooser->players[i]->name();
        }
        Note("picked the " + name);
    }
    if (!firstItem_ && v.carried > 0) {
        firstItem_ = true;
        Note("first item on the back");
    }
    if (!firstFull_ && v.carried > 0 && v.carried >= v.capacity) {
        firstFull_ = true;
        Note("back stack full (" + std::to_string(v.carried) + " items)");
    }
    if (!firstSale_ && v.pile > 0) {
        firstSale_ = true;
        Note("first sale: money on the pile");
    }
    if (!firstMoney_ && v.money > 0) {
        firstMoney_ = true;
        Note("first money collected");
    }
    if (v.sitesBuilt > builtSeen_) {
        for (const std::string& name : openSeen_)
            if (std::find(open.begin(), open.end(), name) == open.end())
                Note("built site \"" + name + "\" (" + std::to_string(v.sitesBuilt) + "/" +
                     std::to_string(v.sitesTotal) + ")");
        builtSeen_ = v.sitesBuilt;
    }
    openSeen_ = open;
    for (size_t i = 0; i < bought.size() && i < boughtSeen_.size(); ++i)
        if (bought[i] > boughtSeen_[i])
            Note("upgrade " + v.upgrades[i].name + " level " + std::to_string(bought[i]) + "/" +
                 std::to_string(v.upgrades[i].levels));
    boughtSeen_ = bought;
    for (std::string& news : plots_.News(engine_)) Note(std::move(news));
    if (v.tutorialStep != tutorialSeen_) {
        Note("tutorial step " + std::to_string(v.tutorialStep));
        tutorialSeen_ = v.tutorialStep;
    }
}

// --- deciding --------------------------------------------------------------------

void Autopilot::Choose() {
    const WorldView& v = view_;
    upgradeIndex_ = -1;
    site_ = nullptr;
    arrivedAt_ = -1;
    taskStarted_ = lastProgressAt_ = Now();

    // What costs least next: an open site (its missing money) or an upgrade level.
    int cheapest = std::numeric_limits<int>::max();
    const SiteSight* site = nullptr;
    const UpgradeSight* upgrade = nullptr;
    for (const UpgradeSight& u : v.upgrades)
        if (u.reachable && u.nextPrice >= 0 && u.nextPrice < cheapest) {
            cheapest = u.nextPrice;
            upgrade = &u;
        }
    for (const SiteSight& s : v.openSites)
        if (s.remaining < cheapest) {
            cheapest = s.remaining;
            site = &s;
            upgrade = nullptr;
        }
    const bool anything = site || upgrade;
    finished_ = !anything && !house_.PlotsLeft(engine_);

    if (stepOff_) {
        stepOff_ = false;
        task_ = Task::StepOff;
        goal_ = v.player + Vec3(0, 0, -2.6f);
        activity_ = "stepping off the pad";
        return;
    }
    // Finished houses come first: stepping off shows them done, tenants pay rent.
    if (house_.Choose(engine_, v, Now(), anything ? cheapest : 0, goal_, houseRadius_, activity_)) {
        task_ = Task::House;
        finished_ = false;
        return;
    }
    // Open furniture places come first: the money goes on boxes before the next site.
    if (furniture_.Choose(engine_, v, Now(), goal_, furnishRadius_, activity_)) {
        task_ = Task::Furnish;
        finished_ = false;
        return;
    }
    if (plots_.Choose(engine_, v, Now(), goal_, buildRadius_, activity_)) {
        task_ = Task::Build;
        finished_ = false;
        return;
    }

    if (anything && v.money >= cheapest) {
        if (site) {
            task_ = Task::Pay;
            goal_ = site->at;
            site_ = site->site;
            activity_ = "paying for " + site->name;
        } else {
            task_ = Task::Upgrade;
            goal_ = upgrade->padAt;
            upgradeIndex_ = upgrade->statsIndex;
            activity_ = "buying " + upgrade->name + " level " + std::to_string(upgrade->bought + 1);
        }
        return;
    }
    if (v.hasExchange && v.pile > 0 && (!anything || v.money + v.pile >= cheapest)) {
        task_ = Task::Collect;
        goal_ = v.pickUpPad;
        activity_ = "collecting the money pile";
        return;
    }
    if (v.hasExchange && v.carried > 0 &&
        (v.carried >= v.capacity || v.spawners.empty() || gatherGaveUp_)) {
        gatherGaveUp_ = false;
        task_ = Task::Deliver;
        goal_ = v.deliveryPad;
        activity_ = "selling " + std::to_string(v.carried) + " items";
        return;
    }
    if (v.spawners.empty()) {
        task_ = Task::None;
        activity_ = "nothing to gather";
        return;
    }
    // The spawner whose load is worth most for the way there.
    const SpawnerSight* best = nullptr;
    float bestScore = -1;
    const int room = std::max(1, v.capacity - v.carried);
    for (const SpawnerSight& s : v.spawners) {
        const float ready = static_cast<float>(std::min(room, s.stock));
        const float waitForRest = static_cast<float>(room) - ready;
        const float seconds =
            FlatLength(s.standAt - v.player) / 5.0f + waitForRest * s.spawnDelay + 1.0f;
        const float score = static_cast<float>(s.price * room) / seconds;
        if (score > bestScore) {
            bestScore = score;
            best = &s;
        }
    }
    task_ = Task::Gather;
    goal_ = best->standAt;
    lastCount_ = v.carried;
    activity_ = std::string("gathering ") + best->kind;
}

bool Autopilot::TaskDone() const {
    const WorldView& v = view_;
    const double now = Now();
    // A place not reached in this long is blocked for now: choose afresh.
    if (task_ != Task::None && arrivedAt_ < 0 && now - taskStarted_ > kWalkGiveUp) return true;
    switch (task_) {
        case Task::None:
            return true;
        case Task::Gather:
            return v.carried >= v.capacity ||
                   (arrivedAt_ >= 0 && v.carried > 0 && now - lastProgressAt_ > kIdleGiveUp);
        case Task::Deliver:
            return arrivedAt_ >= 0 && (v.carried == 0 || now - lastProgressAt_ > kIdleGiveUp * 2);
        case Task::Collect:
            // The bundles fly on without the player; wait until the pile is empty so
            // that the money is counted before the next choice.
            return !v.hasExchange || (v.pile == 0 && !v.pickUpRunning) ||
                   (arrivedAt_ >= 0 && now - lastProgressAt_ > kIdleGiveUp);
        case Task::Pay: {
            const Construction* site = site_.get();
            if (!site || site->constructionHaveItems >= site->constructionPrice) return true;
            return arrivedAt_ >= 0 && v.money == 0 && now - lastProgressAt_ > 0.5;
        }
        case Task::StepOff:
            return arrivedAt_ >= 0 || now - taskStarted_ > 2;
        case Task::Furnish:
            return furniture_.Done(engine_, v, now, arrivedAt_);
        case Task::Build:
            return plots_.Done(engine_, v, now, arrivedAt_);
        case Task::House:
            return house_.Done(engine_, v, now, arrivedAt_);
        case Task::Visit:  // a moment there, so that a pad on the spot fires
            return (arrivedAt_ >= 0 && now - arrivedAt_ > 1.5) || now - taskStarted_ > 15;
        case Task::Upgrade: {
            if (upgradeIndex_ < 0 || upgradeIndex_ >= static_cast<int>(v.upgrades.size()))
                return true;
            const UpgradeSight& u = v.upgrades[static_cast<size_t>(upgradeIndex_)];
            if (u.bought > lastCount_ || u.nextPrice < 0 || v.money < u.nextPrice) return true;
            return arrivedAt_ >= 0 && now - arrivedAt_ > (v.upgradePanelOpen ? kIdleGiveUp : 1.0);
        }
    }
    return true;
}

// --- doing -----------------------------------------------------------------------

void Autopilot::Work() {
    const WorldView& v = view_;
    const double now = Now();
    float radius = kPadRadius;
    if (task_ == Task::Gather) radius = kStockRadius;
    if (task_ == Task::Pay) radius = kSiteRadius;
    if (task_ == Task::Furnish) radius = furnishRadius_;
    if (task_ == Task::Build) radius = buildRadius_;
    if (task_ == Task::House) radius = houseRadius_;
    if (task_ == Task::Upgrade && arrivedAt_ < 0) {
        const UpgradeSight& u = v.upgrades[static_cast<size_t>(upgradeIndex_)];
        lastCount_ = u.bought;
    }

    // A goal on another storey than the character is reached by the block's
    // elevator or a jump-down pad first; in the air the joystick rests.
    const Vec3 step = house_.Route(engine_, v, goal_);
    const Vec3 way = bridges_.Route(engine_, v.player, step);
    if (std::string ride = house_.TakeRideNote(); !ride.empty()) Note(ride);
    const bool sameLevel = std::fabs(v.player.y - house_.LevelOf(engine_, goal_)) < 1.5f;
    const bool there = sameLevel && FlatLength(goal_ - v.player) <= radius + 0.05f;
    if (arrivedAt_ < 0 && there) {
        arrivedAt_ = now;
        lastProgressAt_ = now;
    }
    if (view_.jumping) {
        Hold();
    } else if (house_.riding() || FlatLength(way - step) > 0.01f) {
        Steer(way, kPadRadius);
    } else if (arrivedAt_ < 0 || !there) {
        Steer(goal_, radius);
    } else {
        Hold();
    }
    if (arrivedAt_ < 0) return;

    switch (task_) {
        case Task::Gather:
        case Task::Deliver:
            if (v.carried != lastCount_) {
                lastCount_ = v.carried;
                lastProgressAt_ = now;
            }
            break;
        case Task::Collect:
            if (v.pile != lastCount_) {
                lastCount_ = v.pile;
                lastProgressAt_ = now;
            }
            break;
        case Task::Pay:
            if (v.money != lastCount_) {
                lastCount_ = v.money;
                lastProgressAt_ = now;
            }
            break;
        case Task::Upgrade:
            if (v.upgradePanelOpen && upgradeIndex_ < static_cast<int>(v.upgradeButtons.size()))
                Click(v.upgradeButtons[static_cast<size_t>(upgradeIndex_)].get());
            break;
        case Task::Build:
            if (SceneObject* button = plots_.ButtonToPress(engine_, v)) Click(button);
            break;
        case Task::House:
            house_.Work(engine_, v, [this](SceneObject* button) { return Click(button); });
            break;
        case Task::StepOff:
        case Task::Furnish:
        case Task::Visit:
        case Task::None:
            break;
    }
}

void Autopilot::Steer(Vec3 target, float arriveRadius) {
    const WorldView& v = view_;
    const double now = Now();
    const float distance = FlatLength(target - v.player);
    if (distance <= arriveRadius) {
        Hold();
        return;
    }
    // No headway for a while: something is in the way that the detour did not
    // see (another volume, the edge of the ground); step aside for a moment.
    // Standing still on purpose in between does not count.
    // Headway is counted over the whole window: a fast character pushed back
    // by a wall every frame moves a lot and gets nowhere.
    const bool resumed = now - lastSteerAt_ > 0.1;
    lastSteerAt_ = now;
    if (resumed) {
        stuckFrom_ = v.player;
        stuckSince_ = now;
    } else if (now - stuckSince_ > kStuckAfter &&
               FlatLength(v.player - stuckFrom_) > kStuckDistance) {
        stuckFrom_ = v.player;
        stuckSince_ = now;
    } else if (now - stuckSince_ > kStuckAfter && now >= sidestepUntil_) {
        const Vec3 toward = target - v.player;
        const float side = (static_cast<int>(now * 7) % 2) ? 1.0f : -1.0f;
        sidestep_ = Vec3{-toward.z * side, 0, toward.x * side} * (1.0f / std::max(distance, 1e-3f));
        sidestepUntil_ = now + 0.5;
        stuckSince_ = now;
        stuckFrom_ = v.player;
    }
    Vec3 direction;
    if (now < sidestepUntil_) {
        direction = sidestep_;
    } else {
        const Vec3 next = Waypoint(target);
        direction = next - v.player;
        direction.y = 0;
    }
    Vec2 axes = AxesToward(direction);
    // Ease off close to the spot so as not to overshoot a small pad.
    const float ease = std::clamp(distance / 1.2f, 0.35f, 1.0f);
    axes_ = axes * ease;
}

Vec3 Autopilot::Waypoint(Vec3 target) const {
    const WorldView& v = view_;
    const float grow = v.radius + 0.2f;
    const Vec3 from = v.player;
    float nearest = std::numeric_limits<float>::max();
    const Aabb* block = nullptr;
    for (const Aabb& box : v.obstacles) {
        const Vec3 lo = box.min - Vec3(grow, 0, grow), hi = box.max + Vec3(grow, 0, grow);
        if (InsideBox(from, lo, hi) || InsideBox(target, lo, hi)) continue;
        if (!SegmentHitsBox(from, target, lo, hi)) continue;
        const Vec3 centre = (box.min + box.max) * 0.5f;
        const float d = FlatLength(centre - from);
        if (d < nearest) {
            nearest = d;
            block = &box;
        }
    }
    if (!block) return target;
    // Round the obstacle by the corner that makes the shorter way. A corner
    // from which the target is still behind the box costs the way on to the
    // next corner; one already reached is no way on (heading back to it would
    // rock the character about that corner for good).
    const float corner = grow + 0.25f;
    const Vec3 lo = block->min - Vec3(corner, 0, corner), hi = block->max + Vec3(corner, 0, corner);
    const Vec3 inner = Vec3(0.05f, 0, 0.05f);
    const Vec3 solidLo = block->min - Vec3(grow, 0, grow) + inner;
    const Vec3 solidHi = block->max + Vec3(grow, 0, grow) - inner;
    const auto blocked = [&](Vec3 a, Vec3 b) { return SegmentHitsBox(a, b, solidLo, solidHi); };
    const Vec3 corners[4] = {{lo.x, 0, lo.z}, {lo.x, 0, hi.z}, {hi.x, 0, lo.z}, {hi.x, 0, hi.z}};
    const float never = std::numeric_limits<float>::max();
    const auto onFrom = [&](const Vec3& c) {
        if (!blocked(c, target)) return FlatLength(target - c);
        float rest = never;
        for (const Vec3& next : corners)
            if (!blocked(c, next) && !blocked(next, target))
                rest = std::min(rest, FlatLength(next - c) + FlatLength(target - next));
        return rest;
    };
    Vec3 best = target;
    float bestLength = never;
    for (const Vec3& c : corners) {
        if (FlatLength(c - from) < kCornerReached || blocked(from, c)) continue;
        const float rest = onFrom(c);
        if (rest == never) continue;
        const float length = FlatLength(c - from) + rest;
        if (length < bestLength) {
            bestLength = length;
            best = c;
        }
    }
    if (bestLength == never) {
        // No corner in sight (we are hugging the box): the nearest one not yet reached.
        for (const Vec3& c : corners) {
            const float length = FlatLength(c - from);
            if (length >= kCornerReached && length < bestLength) {
                bestLength = length;
                best = c;
            }
        }
    }
    return best;
}

// The joystick deflection whose travel direction, as the game turns the axes
// through the camera (forward times vertical plus right times horizontal),
// points along `direction`.
Vec2 Autopilot::AxesToward(Vec3 direction) const {
    const CameraRig& rig = engine_.cameraRig();
    const Vec3 f = rig.forward(), r = rig.right();
    const float det = f.x * r.z - r.x * f.z;
    if (std::fabs(det) < 1e-4f || FlatLength(direction) < 1e-4f) return {};
    const float vertical = (direction.x * r.z - r.x * direction.z) / det;
    const float horizontal = (f.x * direction.z - f.z * direction.x) / det;
    Vec2 axes{horizontal, vertical};
    const float length = axes.Length();
    return length > 1e-6f ? axes * (1.0f / length) : Vec2{};
}

void Autopilot::TouchJoystick() {
    const double now = engine_.time().realtime();
    if (now < nextClickAt_) return;
    const Vec2 screen = engine_.input().screenSize();
    engine_.input().Touch({screen.x * 0.5f, screen.y * 0.8f});
    nextClickAt_ = now + kClickGap;
}

bool Autopilot::Click(SceneObject* button) {
    const double now = engine_.time().realtime();
    if (!button || now < nextClickAt_) return false;
    if (!button->activeInHierarchy()) return false;
    Button* target = button->GetComponent<Button>();
    if (!target || !target->enabled()) return false;
    // Where a thumb would press: the middle of the button as laid out on screen,
    // and only if the press would reach this button and nothing in front of it.
    UiSystem& ui = engine_.ui();
    const UiNode* node = ui.NodeOf(*button);
    if (!node || !node->screenSpace) return false;
    const Vec2 centre = node->screenRect.center();
    if (ui.PointerTargetAt(centre) != target) return false;
    engine_.input().Touch(centre);
    nextClickAt_ = now + kClickGap;
    return true;
}

}  // namespace tt::bot
