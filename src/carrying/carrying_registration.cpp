/*
 * Makes the carrying components known to the scene system and attaches the operations that level
 * data can call by name. Each type is registered first, and the reference returned is then used to
 * add its operations. Types without operations are registered alone.
 */
#include "carrying/carrying_registration.h"

#include "carrying/box_seller.h"
#include "carrying/collider_script.h"
#include "carrying/cooldown.h"
#include "carrying/item_giver.h"
#include "carrying/item_receiver.h"
#include "carrying/money_appear_effect.h"
#include "carrying/money_pile.h"
#include "carrying/price_box.h"
#include "carrying/resource.h"
#include "carrying/resource_spawner_controller.h"
#include "carrying/stacker.h"
#include "carrying/trash_can.h"
#include "carrying/wobblinger.h"
#include "platform/scene/type_registration.h"

namespace tt {

void RegisterCarryingComponents() {
    // Held by reference: a plain auto would copy the registration, and the operations would be
    // added to the copy.
    auto& stacker = RegisterComponentType<Stacker>();
    // The strings are what bindings refer to, so renaming one breaks the data that uses it even if
    // the method keeps its name. The same string may appear on several types: ReceiveItem also
    // belongs to ItemReceiver, TrashCan and BoxSeller, each tied to its own method.
    AddOperation(stacker, "ReceiveItem", &Stacker::ReceiveItem);
    AddOperation(stacker, "SetUpStacker", &Stacker::SetUpStacker);
    AddOperation(stacker, "Fill", &Stacker::Fill);
    AddOperation(stacker, "ClearAdded", &Stacker::ClearAdded);
    AddOperation(stacker, "ClearAll", &Stacker::ClearAll);
    AddOperation(stacker, "Test", &Stacker::Test);

    auto& wobblinger = RegisterComponentType<Wobblinger>();
    AddOperation(wobblinger, "SetUpWobblinger", &Wobblinger::SetUpWobblinger);

    // OnEnter_Resource and GotToStacker take a stacker and are called from code.
    auto& resource = RegisterComponentType<Resource>();
    AddOperation(resource, "OnExit_Resource", &Resource::OnExit_Resource);
    AddOperation(resource, "ActionOnCooldownFinish", &Resource::ActionOnCooldownFinish);

    RegisterComponentType<ResourceSpawnerController>();

    auto& cooldown = RegisterComponentType<Cooldown>();
    AddOperation(cooldown, "StartFilling", &Cooldown::StartFilling);
    // Serves as the cancel operation too: called during a fill, it breaks the fill off.
    AddOperation(cooldown, "FinishFilling", &Cooldown::FinishFilling);
    AddOperation(cooldown, "ResetCooldown", &Cooldown::ResetCooldown);
    AddOperation(cooldown, "FadeIn", &Cooldown::FadeIn);
    AddOperation(cooldown, "FadeOut", &Cooldown::FadeOut);

    auto& itemReceiver = RegisterComponentType<ItemReceiver>();
    AddOperation(itemReceiver, "ReceiveItem", &ItemReceiver::ReceiveItem);

    auto& itemGiver = RegisterComponentType<ItemGiver>();
    AddOperation(itemGiver, "GiveItem", &ItemGiver::GiveItem);

    auto& trashCan = RegisterComponentType<TrashCan>();
    AddOperation(trashCan, "ReceiveItem", &TrashCan::ReceiveItem);
    AddOperation(trashCan, "StopTrashing", &TrashCan::StopTrashing);

    auto& boxSeller = RegisterComponentType<BoxSeller>();
    // Bound as a pair: without StopSelling on leaving the pad, selling would go on until the cart
    // is empty.
    AddOperation(boxSeller, "ReceiveItem", &BoxSeller::ReceiveItem);
    AddOperation(boxSeller, "StopSelling", &BoxSeller::StopSelling);

    auto& pile = RegisterComponentType<MoneyPile>();
    AddOperation(pile, "Collect", &MoneyPile::Collect);
    AddOperation(pile, "AddMoney", &MoneyPile::AddMoney);
    RegisterComponentType<MoneyAppearEffect>();
    auto& priceBox = RegisterComponentType<PriceBox>();
    AddOperation(priceBox, "SetUpPricebox", &PriceBox::SetUpPricebox);
    // Needs no operations, as it is driven by collision and trigger callbacks.
    RegisterComponentType<ColliderScript>();
}

}  // namespace tt
