/*
 * Reads the running game into one WorldView, a picture of the moment that the tasks decide from.
 * Survey searches the whole scene and keeps handles to spawners, sites, pads, buttons and solid
 * volumes; Look takes a new survey when the old one no longer fits, then reads the live values
 * through those handles on each call. Pads are recognised by the operations their trigger lists
 * call and the object those calls target. Without a game manager or a player Look returns early,
 * with inGame not set.
 */
#include "app/bot/world_view.h"

#include <algorithm>

#include "camera/orbicam_controller.h"
#include "carrying/resource.h"
#include "carrying/resource_spawner_controller.h"
#include "carrying/stacker.h"
#include "core/game_manager.h"
#include "feedback/in_game_panel.h"
#include "feedback/ui_controller.h"
#include "feedback/upgrade_btn.h"
#include "feedback/upgrade_panel.h"
#include "guidance/tutorial_controller.h"
#include "platform/physics/character_mover.h"
#include "platform/physics/volume.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "player/player_chooser.h"
#include "player/player_choosing_btn.h"
#include "player/player_controller.h"
#include "player/player_movement.h"
#include "sites/construction.h"
#include "sites/exchange_building.h"
#include "sites/trigger_point.h"
#include "sites/upgrade_building.h"

namespace tt::bot {
namespace {

constexpr uint64_t kSurveyEveryFrames = 120;

bool ListCalls(const ActionList& list, std::string_view operation) {
    return std::any_of(list.calls.begin(), list.calls.end(),
                       [&](const ActionCall& c) { return c.operation == operation; });
}

// Only the first call of that name is looked at. Null means no such call or a call without a
// target, so callers compare the result with a real object.
const SceneObject* TargetOf(const ActionList& list, std::string_view operation) {
    for (const ActionCall& c : list.calls)
        if (c.operation == operation) return c.target.get();
    return nullptr;
}

bool AnyListCalls(const TriggerPoint& pad, std::string_view operation) {
    return ListCalls(pad.actionAfter_EnterOnTrigger, operation) ||
           ListCalls(pad.actionAfter_StopOnTrigger, operation);
}

Vec3 Flat(Vec3 v) {
    return {v.x, 0, v.z};
}

}  // namespace

void WorldSight::Survey(Engine& engine) {
    const Scene& scene = engine.scene();
    surveyedAt_ = engine.time().frameCount();
    surveyedScene_ = &scene;
    surveyedLevel_ = engine.currentLevel();
    // The first root object stands for the loaded level: when it goes away the handle empties and
    // Look surveys again, even if the scene and the current level read the same. A scene with no
    // roots is therefore surveyed on each Look.
    levelMarker_ = scene.roots().empty() ? nullptr : scene.roots().front().get();

    std::vector<ResourceSpawnerController*> spawners;
    std::vector<Construction*> sites;
    std::vector<UpgradeBuilding*> buildings;
    std::vector<ExchangeBuilding*> exchanges;
    std::vector<TriggerPoint*> pads;
    std::vector<PlayerChoosingBtn*> buttons;
    std::vector<BoxVolume*> boxes;
    std::vector<SphereVolume*> spheres;
    std::vector<CapsuleVolume*> capsules;
    CollectAll(scene, spawners);
    CollectAll(scene, sites);
    CollectAll(scene, buildings);
    CollectAll(scene, exchanges);
    CollectAll(scene, pads);
    CollectAll(scene, buttons);

    spawners_.assign(spawners.begin(), spawners.end());
    // A switched-off site is no site to pay: house plots keep one on their
    // floor only for its id.
    std::erase_if(sites, [](const Construction* s) { return !s->enabled(); });
    sites_.assign(sites.begin(), sites.end());
    upgradeBuildings_.assign(buildings.begin(), buildings.end());
    characterButtons_.assign(buttons.begin(), buttons.end());

    markets_.clear();
    // A market needs both pads. A pad may start its work on entering or on stopping, so both lists
    // are searched; if several pads fit, the last one found is kept.
    for (ExchangeBuilding* exchange : exchanges) {
        SceneObject* delivery = nullptr;
        SceneObject* pickUp = nullptr;
        for (TriggerPoint* pad : pads) {
            if (TargetOf(pad->actionAfter_StopOnTrigger, "StartExchanging") ==
                    &exchange->object() ||
                TargetOf(pad->actionAfter_EnterOnTrigger, "StartExchanging") == &exchange->object())
                delivery = &pad->object();
            if (TargetOf(pad->actionAfter_StopOnTrigger, "StartMoneyPickUp") ==
                    &exchange->object() ||
                TargetOf(pad->actionAfter_EnterOnTrigger, "StartMoneyPickUp") ==
                    &exchange->object())
                pickUp = &pad->object();
        }
        if (delivery && pickUp) markets_.push_back({exchange, delivery, pickUp});
    }

    // Parallel to upgradeBuildings_: Look uses one index for both, so both must be filled from the
    // same buildings in the same order. A building without a pad keeps null here.
    upgradePads_.assign(upgradeBuildings_.size(), nullptr);
    for (size_t i = 0; i < buildings.size(); ++i)
        for (TriggerPoint* pad : pads)
            if (AnyListCalls(*pad, "ShowUpgradePanel") &&
                (TargetOf(pad->actionAfter_EnterOnTrigger, "ShowUpgradePanel") ==
                     &buildings[i]->object() ||
                 TargetOf(pad->actionAfter_StopOnTrigger, "ShowUpgradePanel") ==
                     &buildings[i]->object()))
                upgradePads_[i] = &pad->object();

    // Every kind of volume but the character movers.
    CollectAll(scene, boxes);
    CollectAll(scene, spheres);
    CollectAll(scene, capsules);
    solids_.clear();
    auto addSolids = [&](const auto& volumes) {
        // Triggers are let through, since they fire but do not block; as obstacles they would
        // close off places meant to be walked into.
        for (Volume* v : volumes)
            if (!v->isTrigger) solids_.emplace_back(v);
    };
    addSolids(boxes);
    addSolids(spheres);
    addSolids(capsules);
}

WorldView WorldSight::Look(Engine& engine) {
    WorldView view;
    const uint64_t frame = engine.time().frameCount();
    // A frame count below the survey's is tested by itself, before the unsigned subtraction, where
    // 5 - 100 would wrap to a huge number. Otherwise a survey from frame 300 lasts until frame
    // 420.
    if (surveyedScene_ != &engine.scene() || surveyedLevel_ != engine.currentLevel() ||
        !levelMarker_ || frame < surveyedAt_ || frame - surveyedAt_ >= kSurveyEveryFrames)
        Survey(engine);

    GameManager* gm = GameManager::instance.get();
    PlayerController* pc = PlayerController::instance.get();
    // view.inGame is set only past this point, so readers can tell an empty view from a real one.
    if (!gm || !pc) return view;
    view.inGame = true;

    const ResourcesManager& ledger = gm->resourcesManager;
    view.player = pc->object().position();
    view.jumping = pc->jumping;
    if (const OrbicamController* cams = OrbicamController::instance.get())
        view.cameraShot = cams->ShowingShot();
    view.money = ledger.moneyCount;
    view.capacity = ledger.resourceCapacity;
    if (Stacker* back = pc->stacker.get(); back && back->collector)
        view.carried = static_cast<int>(back->collector->childCount());
    if (PlayerMovement* movement = pc->playerMovement.get()) {
        view.groundMask = movement->groundLayer;
        if (CharacterMover* mover = movement->characterController.get())
            view.radius = mover->radius;
    }

    if (PlayerChooser* chooser = PlayerChooser::instance.get()) {
        view.choosing = !chooser->characterChosen;
        for (const auto& b : characterButtons_) {
            PlayerChoosingBtn* btn = b.get();
            // A negative index would turn into a huge size_t and a huge resize below.
            if (!btn || btn->characterIndex < 0) continue;
            const size_t i = static_cast<size_t>(btn->characterIndex);
            // The list grows to fit the index: index 3 in an empty list makes four entries, and 0
            // to 2 stay empty until their buttons come up.
            if (view.characterButtons.size() <= i) view.characterButtons.resize(i + 1);
            view.characterButtons[i] = &btn->object();
        }
    }

    if (UIController* ui = UIController::instance.get())
        if (InGamePanel* hud = ui->inGamePanel.get()) {
            view.dragHintShown = hud->dragToMoveObj && hud->dragToMoveObj->activeInHierarchy();
            if (SceneObject* panelObject = hud->upgradePanel.get();
                panelObject && panelObject->activeInHierarchy())
                if (UpgradePanel* panel = panelObject->GetComponent<UpgradePanel>()) {
                    view.upgradePanelOpen = true;
                    for (const auto& handle : panel->upgradeBtnsList) {
                        UpgradeBtn* btn = handle.get();
                        if (!btn || btn->upgradeStatsIndex < 0) continue;
                        const size_t i = static_cast<size_t>(btn->upgradeStatsIndex);
                        if (view.upgradeButtons.size() <= i) view.upgradeButtons.resize(i + 1);
                        view.upgradeButtons[i] = &btn->object();
                    }
                }
        }

    for (const auto& handle : spawners_) {
        ResourceSpawnerController* spawner = handle.get();
        if (!spawner || !spawner->object().activeInHierarchy() || !spawner->stacker) continue;
        Stacker& stock = *spawner->stacker;
        SceneObject* items = stock.collector.get();
        if (!items) continue;
        SpawnerSight s;
        s.stock = static_cast<int>(items->childCount());
        s.spawnDelay = spawner->spawnDelay;
        // The middle of the stock's first layer: standing there touches every slot.
        const int rows = std::max(1, std::min(stock.maxCountOf_X, spawner->maxResourceToSpawn));
        const int cols = std::max(1, std::min(stock.maxCountOf_Z, spawner->maxResourceToSpawn));
        // Four rows 0.5 apart span 1.5, as the gaps count and not the items; half of it, 0.75, is
        // the middle in the stock's own coordinates, which TransformPoint turns into world ones.
        const Vec3 span{stock.xDir * (rows - 1) * stock.distanceEachBox_X, 0,
                        stock.zDir * (cols - 1) * stock.distanceEachBox_Z};
        s.standAt = Flat(items->TransformPoint(span * 0.5f));
        if (SceneObject* made = spawner->resourceToSpawn.get())
            if (Resource* item = made->GetComponent<Resource>()) {
                const int index = item->resourceIndex;
                // An index outside the ledger's list leaves the price unset, but kind is still
                // filled in.
                if (index >= 0 && index < static_cast<int>(ledger.resourcesList.size()))
                    s.price = ledger.resourcesList[static_cast<size_t>(index)].perResourcePrice;
                s.kind = index == 0 ? "wood" : index == 2 ? "brick" : "item";
            }
        view.spawners.push_back(s);
    }

    for (const auto& handle : sites_) {
        Construction* site = handle.get();
        if (!site) continue;
        ++view.sitesTotal;
        // Paid sites are counted before the checks for being active and unlocked, so sitesTotal
        // and sitesBuilt cover hidden sites too, while openSites lists only what can be paid now.
        if (site->constructionHaveItems >= site->constructionPrice) {
            ++view.sitesBuilt;
            continue;
        }
        if (!site->object().activeInHierarchy() || !site->unlocked) continue;
        // Price 30 with 12 delivered leaves 18; it is above 0 here, since full sites were passed
        // over above.
        view.openSites.push_back({handle, Flat(site->object().position()), site->islandName,
                                  site->constructionPrice - site->constructionHaveItems});
    }

    for (size_t i = 0; i < gm->upgradeStats.size(); ++i) {
        const UpgradeStats& stats = gm->upgradeStats[i];
        UpgradeSight u;
        u.statsIndex = static_cast<int>(i);
        u.name = stats.name;
        u.levels = stats.levelCount();
        // upgradeIndex -1 means none bought and gives 0; index 2 gives 3. The clamp keeps an index
        // beyond the last level from exceeding levels.
        u.bought = std::clamp(stats.upgradeIndex + 1, 0, u.levels);
        if (stats.hasNextLevel()) u.nextPrice = stats.nextPrice();
        for (size_t b = 0; b < upgradeBuildings_.size(); ++b) {
            UpgradeBuilding* building = upgradeBuildings_[b].get();
            SceneObject* pad = upgradePads_[b].get();
            // The first building whose index and shown pad both fit is taken; with none, the
            // upgrade stays listed but not reachable.
            if (building && pad && building->upgradeBuildingIndex == stats.upgradeBuildingIndex &&
                pad->activeInHierarchy()) {
                u.reachable = true;
                u.padAt = Flat(pad->position());
                break;
            }
        }
        view.upgrades.push_back(u);
    }

    // The market to sell at: the nearest one standing (the second island has its own).
    const Market* market = nullptr;
    float nearest = 0;
    for (const Market& m : markets_) {
        const ExchangeBuilding* exchange = m.building.get();
        if (!exchange || !exchange->object().activeInHierarchy() || !m.deliveryPad || !m.pickUpPad)
            continue;
        // Squared ground distance is enough to compare; no root is needed.
        const Vec3 d = m.deliveryPad->position() - view.player;
        const float distance = d.x * d.x + d.z * d.z;
        // The first market standing is taken whatever its distance, so nearest starting at 0 shuts
        // none out.
        if (!market || distance < nearest) {
            market = &m;
            nearest = distance;
        }
    }
    if (market) {
        const ExchangeBuilding& exchange = *market->building;
        view.hasExchange = true;
        view.pile = exchange.pileCount();
        view.pickUpRunning = !exchange.moneyGetRoutineFinished;
        view.deliveryPad = Flat(market->deliveryPad->position());
        view.pickUpPad = Flat(market->pickUpPad->position());
    }

    if (TutorialController* tutorial = TutorialController::instance.get())
        view.tutorialStep = tutorial->activeTutorialIndex;

    for (const auto& handle : solids_) {
        Volume* v = handle.get();
        // Ground layers are walked on, not around. Without a movement component groundMask stays
        // at its default.
        if (!v || !v->simulated() || MaskHasLayer(view.groundMask, v->layer())) continue;
        // The character's own volumes would otherwise block it where it stands.
        if (v->object().IsDescendantOf(&pc->object()) || &v->object() == &pc->object()) continue;
        view.obstacles.push_back(v->bounds());
    }
    return view;
}

}  // namespace tt::bot
