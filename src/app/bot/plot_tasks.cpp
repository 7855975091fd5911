/*
 * Takes an unfinished house plot forward one walking step at a time and reports the stages it
 * passes. Choose and its helpers work on the first unfinished plot in survey order and pick
 * digging, a stage's pad, laying or fetching from what the plot still lacks; Done then judges the
 * stored step by the target, pad or count that Choose left behind. ButtonToPress works apart from
 * the steps, whenever that plot has a panel open. News keeps its own record per plot, so it does
 * not depend on the step in progress.
 */
#include "app/bot/plot_tasks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/bot/world_view.h"
#include "core/game_manager.h"
#include "houses/building_controller.h"
#include "houses/design_btn.h"
#include "houses/design_panel.h"
#include "houses/tile.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "player/player_controller.h"
#include "sites/trigger_point.h"

namespace tt::bot {
namespace {

constexpr uint64_t kSurveyFrames = 120;  // plots appear when their sites are built
constexpr float kTileRadius = 0.25f;
constexpr float kPadRadius = 0.35f;
constexpr float kStockRadius = 0.2f;
constexpr double kDigGiveUp = 20;    // seconds walking to one dirt tile before choosing again
constexpr double kPadGiveUp = 25;    // seconds for a pad to open its panel
constexpr double kFetchGiveUp = 40;  // seconds at a spawner
constexpr double kLayGiveUp = 20;    // seconds walking to one tile
constexpr double kChooseGiveUp = 5;  // seconds for a panel to close after the press

float Flat(Vec3 v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

bool Shown(const Handle<SceneObject>& o) {
    return o && o->activeInHierarchy();
}

// Counts live handles in the game's ledger, not objects on the back, so an emptied slot does not
// count. 0 means wood; other kinds read the brick list.
int CarriedOf(int kind) {
    const GameManager* gm = GameManager::instance.get();
    if (!gm) return 0;
    const auto& list =
        kind == 0 ? gm->resourcesManager.woodResources : gm->resourcesManager.brickResources;
    return static_cast<int>(std::count_if(list.begin(), list.end(),
                                          [](const Handle<SceneObject>& h) { return bool(h); }));
}

// The tiles of `tiles` still to be laid, nearest to `from` first.
Tile* Nearest(const std::vector<Handle<Tile>>& tiles, Vec3 from, bool dirt) {
    Tile* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const Handle<Tile>& h : tiles) {
        Tile* t = h.get();
        if (!t || !t->object().activeInHierarchy() || !t->started()) continue;
        // Dirt still to dig is destroyable; a tile still to lay is buildable and not yet built.
        if (dirt ? !t->destroyable : (t->isBuilt || !t->isBuildable)) continue;
        const float d = Flat(t->startPos - from);
        if (d < bestDistance) {
            bestDistance = d;
            best = t;
        }
    }
    return best;
}

// The resource a design's tiles are laid with: 0 wood, 2 bricks, -1 none.
int KindOfDesign(const SceneObject* design) {
    // The first child that is a tile speaks for the whole design; a resource other than Brick or
    // Wood gives -1, so DesignFor never prefers it.
    if (!design) return -1;
    for (const auto& child : design->children())
        if (const Tile* t = child->GetComponent<Tile>())
            return t->requiresResource == "Brick" ? 2 : t->requiresResource == "Wood" ? 0 : -1;
    return -1;
}

// The names must match those WorldSight::Look writes into kind. The pointer leads into
// view.spawners and is good only while that view lives.
const SpawnerSight* SpawnerOf(const WorldView& view, int kind) {
    const char* name = kind == 0 ? "wood" : "brick";
    for (const SpawnerSight& s : view.spawners)
        if (std::string_view(s.kind) == name) return &s;
    return nullptr;
}

}  // namespace

void PlotTasks::Survey(Engine& engine) {
    surveyed_ = true;
    surveyedAt_ = engine.time().frameCount();
    std::vector<BuildingController*> plots;
    CollectAll(engine.scene(), plots, false);
    plots_.assign(plots.begin(), plots.end());
}

BuildingController* PlotTasks::Plot() const {
    for (const Handle<BuildingController>& h : plots_) {
        BuildingController* p = h.get();
        if (p && p->object().activeInHierarchy() && p->started() && !p->houseBuilt) return p;
    }
    return nullptr;
}

DesignPanel* PlotTasks::OpenPanel() const {
    const BuildingController* plot = Plot();
    if (!plot) return nullptr;
    for (const Handle<DesignPanel>* h :
         {&plot->floorDesignPanel, &plot->wallDesignPanel, &plot->furnitureDesignPanel})
        if (DesignPanel* panel = h->get(); panel && panel->object().activeInHierarchy())
            return panel;
    return nullptr;
}

// Floors of wood; walls of bricks once bricks are made, so that both are
// used; any furniture.
int PlotTasks::DesignFor(const DesignPanel& panel, const WorldView& view) const {
    const int preferred = panel.wallDesign && SpawnerOf(view, 2) ? 2 : 0;
    for (size_t i = 0; i < panel.designBtnsList.size(); ++i) {
        const DesignBtn* b = panel.designBtnsList[i].get();
        if (b && KindOfDesign(b->design.get()) == preferred) return static_cast<int>(i);
    }
    // The fallback 0 may point past an empty list, which is why ButtonToPress checks the size.
    return 0;
}

SceneObject* PlotTasks::ButtonToPress(Engine& engine, const WorldView& view) {
    // Unlike Choose and News, this surveys only the first time and relies on their refreshes after
    // that.
    if (!surveyed_) Survey(engine);
    const DesignPanel* panel = OpenPanel();
    if (!panel) return nullptr;
    const size_t i = static_cast<size_t>(DesignFor(*panel, view));
    if (i >= panel->designBtnsList.size()) return nullptr;
    DesignBtn* b = panel->designBtnsList[i].get();
    return b && b->interactable ? &b->object() : nullptr;
}

bool PlotTasks::Choose(Engine& engine, const WorldView& view, double now, Vec3& goal, float& radius,
                       std::string& activity) {
    step_ = Step::None;
    if (!surveyed_ || engine.time().frameCount() >= surveyedAt_ + kSurveyFrames) Survey(engine);
    BuildingController* plot = Plot();
    if (!plot) return false;
    startedAt_ = now;
    startCarried_ = view.carried;

    if (OpenPanel()) {
        step_ = Step::Choose;
        goal = view.player;
        radius = 1;
        activity = "choosing a design";
        return true;
    }
    if (!plot->dirtDestroyed) {
        Tile* dirt = Nearest(plot->dirtTiles, view.player, true);
        if (!dirt) return false;  // all dug: the stage ends in a moment
        step_ = Step::Dig;
        target_ = dirt;
        goal = dirt->startPos;
        radius = kTileRadius;
        activity = "digging the plot";
        return true;
    }
    for (const Handle<SceneObject>* area :
         {&plot->floorPlot, &plot->wallPlot, &plot->furniturePlot}) {
        if (!Shown(*area)) continue;
        // The trigger may sit on a child of the area, so the goal and pad_ come from the trigger's
        // own object.
        const TriggerPoint* pad = (*area)->GetComponentInChildren<TriggerPoint>();
        if (!pad) continue;
        step_ = Step::OpenPad;
        pad_ = &pad->object();
        goal = pad->object().position();
        radius = kPadRadius;
        activity = "opening a design panel";
        return true;
    }
    // Wall tiles are looked at only when floorTiles is empty. The reference avoids copying the
    // list.
    const std::vector<Handle<Tile>>& tiles =
        !plot->floorTiles.empty() ? plot->floorTiles : plot->wallTiles;
    Tile* next = Nearest(tiles, view.player, false);
    if (!next) return false;
    wantedKind_ = next->requiresResource == "Brick" ? 2 : 0;
    // One carried piece is enough to go and lay; more is fetched only when none of the kind is
    // left.
    if (CarriedOf(wantedKind_) > 0) {
        step_ = Step::Lay;
        target_ = next;
        goal = next->startPos;
        radius = kTileRadius;
        activity = std::string("laying a tile with ") + (wantedKind_ == 0 ? "wood" : "bricks");
        return true;
    }
    const SpawnerSight* spawner = SpawnerOf(view, wantedKind_);
    const int room = view.capacity - view.carried;
    if (!spawner || room <= 0) return false;  // nothing to fetch it from, or a full back to sell
    int left = 0;
    for (const Handle<Tile>& t : tiles) left += t && !t->isBuilt && t->isBuildable;
    step_ = Step::Fetch;
    // None of this kind is carried here, so wanted_ is the full count Done waits for: with 12
    // tiles left, a capacity of 10 and 4 other items carried it is 6.
    wanted_ = std::min(left, room);
    goal = spawner->standAt;
    radius = kStockRadius;
    activity = std::string("fetching ") + (wantedKind_ == 0 ? "wood" : "bricks") + " for tiles";
    return true;
}

std::vector<std::string> PlotTasks::News(Engine& engine) {
    if (!surveyed_ || engine.time().frameCount() >= surveyedAt_ + kSurveyFrames) Survey(engine);
    // The names stand in the same order as the flags below, seven of each; a stage added to one
    // must be added to the other and to the loop's bound.
    static constexpr const char* kStages[] = {
        "dug",         "floor design chosen",     "floor laid",    "wall design chosen",
        "walls built", "furniture design chosen", "house finished"};
    std::vector<std::string> news;
    for (const Handle<BuildingController>& h : plots_) {
        const BuildingController* p = h.get();
        if (!p || !p->started()) continue;
        const bool flags[] = {p->dirtDestroyed, p->floorBuilt,     p->floorTilesBuilt,
                              p->wallBuilt,     p->wallTilesBuilt, p->furnitureBuilt,
                              p->houseBuilt};
        // Only the unbroken run from the start counts: flags true, true, false, true give 2.
        int done = 0;
        while (done < 7 && flags[done]) ++done;
        auto it =
            std::find_if(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.plot == h; });
        if (it == seen_.end()) {
            seen_.push_back({h, done});  // as restored
            continue;
        }
        // From 2 stages seen to 4 done, this tells of entries 2 and 3, floor laid and wall design
        // chosen.
        for (int i = std::max(it->stages, 0); i < done; ++i)
            news.push_back("plot " + p->object().name() + ": " + kStages[i]);
        // The record never falls, so a flag that is cleared and set again is not told twice.
        it->stages = std::max(it->stages, done);
    }
    return news;
}

bool PlotTasks::Done(Engine& engine, const WorldView& view, double now, double arrivedAt) {
    const bool there = arrivedAt >= 0;
    const double taken = now - startedAt_;
    switch (step_) {
        case Step::None:
            return true;
        case Step::Choose:
            return !OpenPanel() || taken > kChooseGiveUp;
        case Step::Dig: {
            const Tile* t = target_.get();
            // A second on the tile without it being dug ends the step, so that Choose can pick
            // again from the new position.
            return !t || !t->destroyable || (there && now - arrivedAt > 1) || taken > kDigGiveUp;
        }
        case Step::OpenPad:
            return OpenPanel() || !Shown(pad_) || (there && now - arrivedAt > 2.5) ||
                   taken > kPadGiveUp;
        case Step::Fetch:
            // A full back ends the fetch even below wanted_, since nothing more can be taken.
            return CarriedOf(wantedKind_) >= wanted_ || view.carried >= view.capacity ||
                   (there && now - arrivedAt > 8) || taken > kFetchGiveUp;
        case Step::Lay: {
            const Tile* t = target_.get();
            // Running out of the resource ends the step, and the next Choose can go fetching.
            return !t || t->isBuilt || CarriedOf(wantedKind_) == 0 ||
                   (there && now - arrivedAt > 1) || taken > kLayGiveUp;
        }
    }
    (void)engine;
    return true;
}

}  // namespace tt::bot
