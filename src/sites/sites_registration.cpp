#include "sites/sites_registration.h"

#include "platform/type_registration.h"
#include "sites/trigger_point.h"

namespace tt {

namespace {

// Trigger pads.
void RegisterTriggerPads() {
    auto& pad = RegisterComponentType<TriggerPoint>();
    AddOperation(pad, "TriggerEnter", &TriggerPoint::TriggerEnter);
    AddOperation(pad, "TriggerExit", &TriggerPoint::TriggerExit);
    AddOperation(pad, "DestroyObj", &TriggerPoint::DestroyObj);
    AddOperation(pad, "ActivateObject", &TriggerPoint::ActivateObject);
}

}  // namespace

void RegisterSitesComponents() {
    RegisterTriggerPads();
}

}  // namespace tt
