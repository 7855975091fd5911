// The finished house of a plot: once the character is chosen and the player
// has stepped off the floor, the house is reported, the surroundings and the
// next storey move on, and the finished look, the rent area and its first
// bundle appear. A storey of a block shows all this while the character is in
// the air on the block's elevator or jump-down pad.
#include <string>

#include "analytics/tovri_events_manager.h"
#include "core/game_controller.h"
#include "core/save_keys.h"
#include "core/save_system_manager.h"
#include "guidance/tutorial_controller.h"
#include "houses/building_controller.h"
#include "houses/korpus_controller.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"
#include "player/player_chooser.h"
#include "player/player_controller.h"
#include "player/player_movement.h"

namespace tt {
namespace {

constexpr const char* kFirstRentWord = "firstRentGiven";

bool PlayerOnFloor() {
    const PlayerController* player = PlayerController::instance.get();
    const PlayerMovement* movement = player ? player->playerMovement.get() : nullptr;
    return movement && movement->IsOnFloor();
}

bool PlayerJumping() {
    const PlayerController* player = PlayerController::instance.get();
    return player && player->jumping;
}

// A level without a character choice plays with the one character it has.
bool CharacterChosen() {
    const PlayerChooser* chooser = PlayerChooser::instance.get();
    return !chooser || chooser->characterChosen;
}

void SetAll(const std::vector<Handle<SceneObject>>& objects, bool active) {
    for (const Handle<SceneObject>& o : objects)
        if (o) o->SetActive(active);
}

void PopHeight(SceneObject& house) {
    const Handle<SceneObject> target = &house;
    house.scene()
        .engine()
        .tweens()
        .ScaleY(house, 1.2f, 0.1f)
        .SetEase(Ease::InCirc)
        .OnComplete([target] {
            if (SceneObject* o = target.get())
                o->scene().engine().tweens().ScaleY(*o, 1.0f, 0.1f).SetEase(Ease::Linear);
        });
}

void CustomEvent(const std::string& name, TovriEventsManager::EventCategories category) {
    if (TovriEventsManager* events = TovriEventsManager::instance.get())
        events->CustomEvent(name, category);
}

}  // namespace

Routine BuildingController::HouseFinishedChecker() {
    // A house finished in an earlier run shows its look again at once: its
    // storey's pads may be gone for good (a finished block hides its elevator
    // pad), so waiting for a ride would wait for ever.
    const bool finishedInEarlierRun = houseBuilt;
    co_await WaitUntil([] { return CharacterChosen(); });
    co_await WaitUntil([this] { return houseBuilt; });
    co_await WaitUntil([] { return !PlayerOnFloor(); });

    if (TutorialController* tutorial = TutorialController::instance.get())
        tutorial->OnCompleteTutorialStep(15);
    CustomEvent(object().name(), TovriEventsManager::EventCategories::Iteration2_Floors);
    if (meoreSaxli) {
        meoreSaxli->SetActive(true);
        if (grass3) grass3->SetActive(false);
    }
    const bool waitsForRide = !ertSartuliani && !finishedInEarlierRun;
    // A storey that waits for the ride keeps its jump-down pad until then: it
    // may be the character's only way off the storey, and so the only ride.
    if (jumpDownTrigger && !waitsForRide) jumpDownTrigger->SetActive(false);
    if (korpusi && nextSartul) {
        if (BuildingController* next = nextSartul->GetComponent<BuildingController>())
            korpusi->currentBuilding = next;
        else
            log::Warning("BuildingController on " + object().path() + ": nextSartul " +
                         nextSartul->path() + " has no BuildingController; the elevator keeps " +
                         "its current storey.");
    }
    if (meoreSartul)
        if (GameController* gc = GameController::instance.get(); gc && gc->island2)
            gc->island2->SetActive(true);

    if (waitsForRide)
        co_await WaitUntil([] { return !PlayerOnFloor() && PlayerJumping(); });
    else
        co_await WaitUntil([] { return !PlayerOnFloor(); });
    if (jumpDownTrigger && waitsForRide) jumpDownTrigger->SetActive(false);
    co_await WaitSeconds(1);

    if (rentArea) {
        // The first bundle is the finishing gift, given once: a restart does
        // not hand it out again (the pile's own bundles are restored).
        const JoinedKey giftKey = PlotKey(kFirstRentWord);
        if (!SaveSystemManager::LoadChecked(SaveKey::FirstRentGiven, giftKey, false)) {
            SpawnMoney();
            SaveSystemManager::SaveField(giftKey, true);
        }
        rentArea->SetActive(true);
    }
    if (SceneObject* walls = wall.get()) {
        TweenManager& tweens = engine().tweens();
        tweens.Kill(*walls, TweenProperty::Position);
        const Vec3 at = walls->position();
        tweens.Move(*walls, {at.x, defWallPos.y, at.z}, 0.5f).SetEase(Ease::Linear);
    }
    if (fakeHouse) {
        fakeHouse->SetActive(true);
        PopHeight(*fakeHouse);
    }
    if (archeuliWallIndex >= 0 && static_cast<size_t>(archeuliWallIndex) < fakeHouses.size()) {
        if (SceneObject* model = fakeHouses[static_cast<size_t>(archeuliWallIndex)].get())
            model->SetActive(true);
    } else {
        log::Warning("BuildingController on " + object().path() + ": wall design " +
                     std::to_string(archeuliWallIndex) + " has no entry in fakeHouses (" +
                     std::to_string(fakeHouses.size()) + " entries); no finished model is shown.");
    }
    SetAll(gasatishebi, false);
    SetAll(chasartavebi, true);

    if (!boloSartuli) co_return;
    KorpusController* block = korpusi.get();
    if (!block) {
        log::Warning("BuildingController on " + object().path() +
                     ": the last storey (boloSartuli) has no korpusi; no block is finished.");
        co_return;
    }
    CustomEvent(object().name() + block->object().name(),
                TovriEventsManager::EventCategories::Iteration2_Houses);
    block->finishedKorpus = true;
    SaveSystemManager::SaveField(block->object().name(), true);
}

}  // namespace tt
