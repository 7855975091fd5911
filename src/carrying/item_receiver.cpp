#include "carrying/item_receiver.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "carrying/furniture_place_owner.h"
#include "carrying/item_throw.h"
#include "carrying/resource.h"
#include "carrying/stacker.h"
#include "core/game_controller.h"
#include "core/game_manager.h"
#include "core/save_system_manager.h"
#include "platform/base/log.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/tweens/tween.h"
#include "player/player_controller.h"

namespace tt {
namespace {

constexpr float kJumpPower = 3;
constexpr float kJumpSeconds = 0.5f;
constexpr int kBoxIndex = 1;  // furniture boxes in the ledger

Stacker* Cart() {
    PlayerController* player = PlayerController::instance.get();
    return player ? player->furnitureStacker.get() : nullptr;
}

size_t CartCount() {
    const Stacker* cart = Cart();
    return cart && cart->collector ? cart->collector->childCount() : 0;
}

const std::string& OwnerName(const ItemReceiver& r) {
    static const std::string none;
    const SceneObject* owner = r.ownerHouse.get();
    return owner ? owner->name() : none;
}

// a1 + b1 == a2 + b2, without joining them.
bool JoinedEqual(std::string_view a1, std::string_view b1, std::string_view a2,
                 std::string_view b2) {
    if (a1.size() + b1.size() != a2.size() + b2.size()) return false;
    if (a1.size() > a2.size()) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    // Now a2 = a1 + some head of b1, and b2 the rest of b1.
    const size_t head = a2.size() - a1.size();
    return a2.substr(0, a1.size()) == a1 && a2.substr(a1.size()) == b1.substr(0, head) &&
           b1.substr(head) == b2;
}

}  // namespace

void ItemReceiver::Reflect(FieldVisitor& v) {
    Field(v, "ownerHouse", ownerHouse);
    Field(v, "receivePoint", receivePoint);
    Field(v, "mesh", mesh);
    Field(v, "trigger", trigger);
    Field(v, "isBuilt", isBuilt);
}

bool ItemReceiver::receiving() const {
    return inFlight_.get() != nullptr;
}

JoinedKey ItemReceiver::saveKey() const {
    return JoinedKey({object().name(), OwnerName(*this), "isBuilt"});
}

void ItemReceiver::Start() {
    if (!ownerHouse)
        log::Warning("ItemReceiver on " + object().path() +
                     ": no ownerHouse; the place is saved without a house name.");
    CheckKeyCollisions();
    isBuilt = SaveSystemManager::LoadChecked(SaveKey::ReceiverBuilt, saveKey(), isBuilt);
    if (!isBuilt) return;
    TellOwner();
    ShowFilled();
}

// Names are joined without a separator, so "Sofa" + "1House" and "Sofa1" +
// "House" would share one key and fill each other. The key strings stay as
// saves have them; a level that makes two of them meet is reported instead.
// Places with the same name and house (a design and its restore copy) share
// their key on purpose.
void ItemReceiver::CheckKeyCollisions() const {
    // The keys are compared in their parts, so a place coming into play
    // builds no strings unless two keys do meet.
    const std::string_view name = object().name(), owner = OwnerName(*this);
    scene().ForEachInPlay<ItemReceiver>([&](const ItemReceiver* other) {
        const std::string_view otherName = other->object().name();
        if (other == this || otherName == name) return;
        if (!JoinedEqual(name, owner, otherName, OwnerName(*other))) return;
        log::Warning("ItemReceiver on " + object().path() + ": its save key \"" + saveKey().str() +
                     "\" is also the key of " + other->object().path() + " (place name + house " +
                     "name meet); rename one of them, or the two places fill each other.");
    });
}

void ItemReceiver::ReceiveItem() {
    if (isBuilt || receiving() || CartCount() == 0) return;
    SceneObject* box = Cart()->GetLastObjectTrans();
    if (!box) return;
    inFlight_ = box;
    if (auto* resource = box->GetComponent<Resource>())
        if (SceneObject* trail = resource->trail.get()) trail->SetActive(true);
    const Vec3 to = receivePoint ? receivePoint->position() : object().position();
    Handle<ItemReceiver> self = this;
    Handle<SceneObject> thrown = box;
    ThrowItem(*box, to, kJumpPower, kJumpSeconds).OnComplete([self, thrown] {
        if (ItemReceiver* r = self.get()) r->Arrive(thrown.get());
    });
}

void ItemReceiver::Arrive(SceneObject* box) {
    inFlight_.reset();
    isBuilt = true;
    SaveSystemManager::SaveField(saveKey(), isBuilt);
    TellOwner();
    ShowFilled();
    if (SceneObject* m = mesh.get())
        GameController::CircScaleTween(*m, Vec3::One(), 0.8f, Ease::InCirc);
    if (GameManager* gm = GameManager::instance.get()) {
        gm->audioManager.PlayIfListed("drop");
        gm->hapticManager.PlayHapticIfListed("Drop");
        ResourcesManager& ledger = gm->resourcesManager;
        ledger.UpdateResourceCount(-1, kBoxIndex);
        const Resource* resource = box ? box->GetComponent<Resource>() : nullptr;
        if (resource && resource->isResource)
            ledger.resourceCount = std::max(0, ledger.resourceCount - 1);
    }
    if (!box) return;
    engine().tweens().Kill(*box);
    scene().Destroy(box);
}

void ItemReceiver::ShowFilled() {
    if (SceneObject* m = mesh.get()) m->SetActive(true);
    if (SceneObject* t = trigger.get()) t->SetActive(false);
}

void ItemReceiver::TellOwner() {
    SceneObject* house = ownerHouse.get();
    if (!house) return;
    if (FurniturePlaceOwner* owner = FindFurniturePlaceOwner(*house)) {
        owner->OnFurniturePlaceFilled(*this);
        return;
    }
    if (ownerWarned_) return;
    ownerWarned_ = true;
    log::Warning("ItemReceiver on " + object().path() + ": ownerHouse " + house->path() +
                 " has no house plot on it; the house is not told that the place is filled.");
}

}  // namespace tt
