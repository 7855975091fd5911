// Where the player's arrow points while the tutorial itself shows nothing:
// the nearest thing the player can act on now. First what moves play on (a
// site they can pay, money or rent to pick up, the next stage of a house plot
// under way), and only when there is none of that, where to earn (selling
// what is carried, or a stock to gather from).
#include <cmath>
#include <limits>

#include "carrying/money_pile.h"
#include "carrying/resource.h"
#include "carrying/resource_spawner_controller.h"
#include "carrying/stacker.h"
#include "core/game_manager.h"
#include "guidance/tutorial_controller.h"
#include "houses/building_controller.h"
#include "houses/furniture_spawner_controller.h"
#include "houses/korpus_controller.h"
#include "houses/tile.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "player/player_controller.h"
#include "sites/construction.h"
#include "sites/exchange_building.h"
#include "sites/trigger_point.h"

namespace tt {
namespace {

constexpr int kSearchesPerSurvey = 12;  // a search runs every 10 frames: a fresh look every 2 s
constexpr float kRaised = 1.0f;         // a plot this far above the character is up the block
constexpr int kWood = 0, kBrick = 2;    // ledger resource indices

bool Shown(const SceneObject* o) {
    return o && o->activeInHierarchy();
}

size_t CountOn(const Stacker* s) {
    return s && s->collector ? s->collector->childCount() : 0;
}

// Items of resource `index` on the character's back.
int Carried(const PlayerController& player, int index) {
    const Stacker* back = player.stacker.get();
    const SceneObject* items = back ? back->collector.get() : nullptr;
    if (!items) return 0;
    int n = 0;
    for (size_t i = 0; i < items->childCount(); ++i)
        if (const Resource* r = items->child(i)->GetComponent<Resource>();
            r && r->resourceIndex == index)
            ++n;
    return n;
}

int ResourceIndexOf(const std::string& name) {
    return name == "Brick" ? kBrick : kWood;
}

// The pad whose action lists call `operation` on `target`, or null.
SceneObject* PadCalling(const std::vector<TriggerPoint*>& pads, const SceneObject& target,
                        std::string_view operation) {
    for (TriggerPoint* pad : pads)
        for (const ActionList* list :
             {&pad->actionAfter_EnterOnTrigger, &pad->actionAfter_StopOnTrigger})
            for (const ActionCall& call : list->calls)
                if (call.operation == operation && call.target.get() == &target)
                    return &pad->object();
    return nullptr;
}

struct Nearest {
    Vec3 origin;
    SceneObject* best = nullptr;
    float distance = std::numeric_limits<float>::max();

    void Consider(SceneObject* goal) {
        if (!Shown(goal)) return;
        const float d = Distance(origin, goal->position());
        if (d < distance) {
            distance = d;
            best = goal;
        }
    }
};

}  // namespace

void TutorialController::SurveyGoals() {
    goalSurveyAge_ = 0;
    // From the scene's lists by type, hidden ones too (island 2 and the upper
    // storeys come into play later), into lists that keep their storage.
    const Scene& s = scene();
    goalSites_.clear();
    s.ForEachInPlay<Construction>([&](Construction* c) { goalSites_.emplace_back(c); });
    goalPiles_.clear();
    s.ForEachInPlay<MoneyPile>([&](MoneyPile* c) { goalPiles_.emplace_back(c); });
    goalPlots_.clear();
    s.ForEachInPlay<BuildingController>([&](BuildingController* c) { goalPlots_.emplace_back(c); });
    goalSpawners_.clear();
    s.ForEachInPlay<ResourceSpawnerController>(
        [&](ResourceSpawnerController* c) { goalSpawners_.emplace_back(c); });
    std::vector<TriggerPoint*>& pads = goalPadScratch_;
    pads.clear();
    s.ForEachInPlay<TriggerPoint>([&](TriggerPoint* c) { pads.push_back(c); });
    goalExchanges_.clear();
    s.ForEachInPlay<ExchangeBuilding>([&](ExchangeBuilding* exchange) {
        goalExchanges_.push_back({exchange, PadCalling(pads, exchange->object(), "StartExchanging"),
                                  PadCalling(pads, exchange->object(), "StartMoneyPickUp")});
    });
    goalWorkshops_.clear();
    s.ForEachInPlay<FurnitureSpawnerController>([&](FurnitureSpawnerController* workshop) {
        goalWorkshops_.push_back({workshop, PadCalling(pads, workshop->object(), "ReceiveItem")});
    });
}

SceneObject* TutorialController::NearestActionableGoal(const SceneObject& from) {
    if (goalSurveyAge_++ % kSearchesPerSurvey == 0) SurveyGoals();
    const GameManager* gm = GameManager::instance.get();
    const PlayerController* player = PlayerController::instance.get();
    if (!gm || !player) return nullptr;
    const int64_t money = gm->resourcesManager.moneyCount;
    const size_t boxesInCart = CountOn(player->furnitureStacker.get());

    Nearest now{from.position()};
    for (const auto& h : goalSites_) {
        const Construction* site = h.get();
        if (!site || !site->enabled()) continue;
        const int64_t remaining =
            static_cast<int64_t>(site->constructionPrice) - site->constructionHaveItems;
        if (site->unlocked && remaining > 0 && remaining <= money) now.Consider(&site->object());
    }
    for (const auto& h : goalPiles_)
        if (MoneyPile* pile = h.get(); pile && pile->moneyInStack > 0)
            now.Consider(&pile->object());
    for (const ExchangeGoal& e : goalExchanges_)
        if (const ExchangeBuilding* exchange = e.building.get();
            exchange && Shown(&exchange->object()) && exchange->pileCount() > 0)
            now.Consider(e.pickUpPad.get());

    // House plots: the stage under way, where the player can move it on now.
    int wantedResource = -1;  // a tile stage waits for this resource, none is carried
    bool boxesWanted = false;
    for (const auto& h : goalPlots_) {
        BuildingController* plot = h.get();
        if (!plot || !Shown(&plot->object())) continue;
        if (plot->houseBuilt) {
            SceneObject* pad = plot->rentArea.get();
            if (Shown(pad) && plot->rentBundles() > 0) now.Consider(pad);
            continue;
        }
        SceneObject* goal = nullptr;
        if (!plot->dirtDestroyed) {
            goal = &plot->object();
        } else if (Shown(plot->floorPlot.get()) || Shown(plot->wallPlot.get()) ||
                   Shown(plot->furniturePlot.get())) {
            for (const Handle<SceneObject>* area :
                 {&plot->floorPlot, &plot->wallPlot, &plot->furniturePlot})
                if (Shown(area->get())) now.Consider(area->get());
            continue;
        } else {
            const std::vector<Handle<Tile>>* tiles = nullptr;
            if (plot->floorBuilt && !plot->floorTilesBuilt) tiles = &plot->floorTiles;
            if (!tiles && plot->wallBuilt && !plot->wallTilesBuilt) tiles = &plot->wallTiles;
            if (tiles) {
                for (const Handle<Tile>& t : *tiles) {
                    const Tile* tile = t.get();
                    if (!tile || tile->isBuilt) continue;
                    const int index = ResourceIndexOf(tile->requiresResource);
                    if (Carried(*player, index) > 0)
                        goal = &plot->object();
                    else
                        wantedResource = index;
                    break;
                }
            } else if (plot->furnitureBuilt && !plot->furnitureTilesBuilt) {
                if (boxesInCart > 0)
                    goal = &plot->object();
                else
                    boxesWanted = true;
            }
        }
        if (!goal) continue;
        // A storey up the block is reached by its elevator pad.
        if (const KorpusController* block = plot->korpusi.get();
            block && plot->object().position().y - from.position().y > kRaised)
            goal = block->jumpPoint.get();
        now.Consider(goal);
    }
    // Boxes for the furniture places: those made are waiting, or money buys more.
    if (boxesWanted)
        for (const WorkshopGoal& w : goalWorkshops_) {
            FurnitureSpawnerController* workshop = w.workshop.get();
            if (!workshop || !Shown(&workshop->object())) continue;
            if (Stacker* out = workshop->stacker.get(); out && CountOn(out) > 0)
                now.Consider(&out->object());
            else if (money >= workshop->unitsPerBox())
                now.Consider(w.moneyPad.get());
        }
    if (now.best) return now.best;

    // Nothing to do but earn: sell what is on the back, or gather more.
    Nearest earn{from.position()};
    if (CountOn(player->stacker.get()) > 0 &&
        CountOn(player->stacker.get()) >=
            static_cast<size_t>(gm->resourcesManager.resourceCapacity))
        for (const ExchangeGoal& e : goalExchanges_)
            if (const ExchangeBuilding* exchange = e.building.get();
                exchange && Shown(&exchange->object()))
                earn.Consider(e.deliveryPad.get());
    if (earn.best) return earn.best;
    for (const auto& h : goalSpawners_) {
        const ResourceSpawnerController* spawner = h.get();
        if (!spawner || !Shown(&spawner->object())) continue;
        Stacker* stock = spawner->stacker.get();
        if (CountOn(stock) == 0) continue;
        if (wantedResource >= 0)
            if (const SceneObject* made = spawner->resourceToSpawn.get())
                if (const Resource* item = made->GetComponent<Resource>();
                    item && item->resourceIndex != wantedResource)
                    continue;
        earn.Consider(&stock->object());
    }
    if (earn.best) return earn.best;
    // Something carried and no stock to add to it: sell it.
    if (CountOn(player->stacker.get()) > 0)
        for (const ExchangeGoal& e : goalExchanges_)
            if (const ExchangeBuilding* exchange = e.building.get();
                exchange && Shown(&exchange->object()))
                earn.Consider(e.deliveryPad.get());
    return earn.best;
}

SceneObject* TutorialController::WayTo(SceneObject* goal, const SceneObject& from) const {
    if (!goal || from.position().y - goal->position().y <= kRaised) return goal;
    // Down from a storey: its jump-down pad first, as the way up is the elevator's.
    for (const auto& h : goalPlots_) {
        const BuildingController* storey = h.get();
        if (!storey || !storey->korpusi || !Shown(&storey->object())) continue;
        SceneObject* pad = storey->jumpDownTrigger.get();
        if (Shown(pad) && std::fabs(storey->object().position().y - from.position().y) < kRaised)
            return pad;
    }
    return goal;
}

}  // namespace tt
