#include "carrying/money_pile.h"

#include <cstdint>
#include <string>

#include "core/game_manager.h"
#include "core/logging.h"
#include "core/save_system_manager.h"
#include "platform/base/random.h"
#include "platform/physics/volume.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"

namespace tt {

namespace {
constexpr float kShrinkSeconds = 0.3f;
}

void MoneyPile::Start() {
    moneyObjects.clear();
    for (size_t i = 0; i < object().childCount(); ++i) moneyObjects.emplace_back(object().child(i));
    Random& random = engine().random();
    TweenManager& tweens = engine().tweens();
    for (const Handle<SceneObject>& money : moneyObjects) {
        // A swing-in that started when the level showed the object would turn
        // it back over this turn: it ends at once, at its rest.
        tweens.Kill(*money, TweenProperty::Rotation, true);
        // Untidy on purpose: each object turned a little about its own up axis.
        const int r = rotationRange > 0 ? random.Range(-rotationRange, rotationRange) : 0;
        money->SetLocalRotation(money->localRotation() *
                                Quat::AngleAxis(static_cast<float>(r), Vec3::Up()));
    }
    // A negative amount from a damaged save is repaired to none.
    moneyInStack = SaveSystemManager::LoadChecked(SaveKey::PileMoney, object().name(), int32_t{0});
    // A share, not a whole number: 250 money shows a quarter of the heap.
    fill = static_cast<float>(moneyInStack) / static_cast<float>(kFullHeap);
    ShowShare();
}

void MoneyPile::Update() {
    ShowShare();
}

void MoneyPile::ShowShare() {
    const float shown = fill * static_cast<float>(moneyObjects.size());
    for (size_t i = 0; i < moneyObjects.size(); ++i) {
        SceneObject* money = moneyObjects[i].get();
        if (!money) continue;
        const bool show = static_cast<float>(i) < shown;
        if (money->activeSelf() != show) money->SetActive(show);
    }
}

void MoneyPile::OnTriggerEnter(Volume& other) {
    if (other.object().CompareTag("Player")) Collect();
}

void MoneyPile::Collect() {
    if (moneyInStack <= 0) return;
    Logging::Log("Collect");
    const int amount = moneyInStack;
    moneyInStack = 0;
    {
        // Both or neither: a game ended between the two writes would either
        // pay the pile twice or lose it.
        SaveSystemManager::SaveGroup group;
        if (GameManager* gm = GameManager::instance.get())
            gm->resourcesManager.UpdateMoneyCount(amount);
        SaveSystemManager::SaveField(object().name(), static_cast<int32_t>(0));
    }
    ShrinkPicture();
    fill = 0;  // the heap's own objects go at the next frame
}

void MoneyPile::ShrinkPicture() {
    Scene& level = scene();
    SceneObject* copy = level.Instantiate(object(), object().position(), object().rotation());
    // Only a picture of the heap as it was: nothing of it collects or is touched.
    if (auto* pile = copy->GetComponent<MoneyPile>()) pile->SetEnabled(false);
    static thread_local std::vector<Volume*> volumes;
    volumes.clear();
    copy->GetComponentsInChildren<Volume>(volumes, true);
    for (Volume* volume : volumes) volume->SetEnabled(false);

    // The heap shrinks into its top; a pile without objects into itself.
    const size_t count = object().childCount();
    const Vec3 top = count > 0 ? object().child(count - 1)->position() : object().position();
    SceneObject* centre = level.CreateObject("AAAAAAAA");
    centre->SetPosition(top);
    copy->SetParent(centre, true);

    Handle<SceneObject> centreHandle(centre);
    TweenManager& tweens = engine().tweens();
    tweens.Scale(*centre, 0.0f, kShrinkSeconds).SetEase(Ease::OutSine).OnComplete([centreHandle] {
        SceneObject* c = centreHandle.get();
        if (!c) return;
        if (GameManager* gm = GameManager::instance.get())
            gm->VFX_Manager.SpawnVfx("moneyBoom", c->position());
        c->scene().engine().tweens().Kill(*c);
        c->scene().Destroy(c);
    });
}

void MoneyPile::AddMoney(int moneyAmount, float fillStrength, bool saveData) {
    moneyInStack = moneyAmount;
    fill += fillStrength;
    if (saveData) SaveSystemManager::SaveField(object().name(), static_cast<int32_t>(moneyInStack));
}

void MoneyPile::Reflect(FieldVisitor& v) {
    Field(v, "moneyInStack", moneyInStack);
    Field(v, "fill", fill);
    Field(v, "rotationRange", rotationRange);
    Field(v, "moneyObjects", moneyObjects);
}

}  // namespace tt
