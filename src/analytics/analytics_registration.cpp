/*
 * Makes TovriEventsManager a known component type and binds five of its methods to operation
 * names, the strings by which they are registered; the CustomEvent overloads and the name helpers
 * get no operation and stay callable from C++ only.
 */
#include "analytics/analytics_registration.h"

#include "analytics/tovri_events_manager.h"
#include "platform/scene/type_registration.h"

namespace tt {

void RegisterAnalyticsComponents() {
    auto& events = RegisterComponentType<TovriEventsManager>();
    AddOperation(events, "CallGameplayStarted", &TovriEventsManager::CallGameplayStarted);
    AddOperation(events, "StartPlayTimeForAnalytics",
                 &TovriEventsManager::StartPlayTimeForAnalytics);
    AddOperation(events, "CallTutorialStepStarted", &TovriEventsManager::CallTutorialStepStarted);
    AddOperation(events, "CallTutorialStepCompleted",
                 &TovriEventsManager::CallTutorialStepCompleted);
    AddOperation(events, "CallProgressionEvent", &TovriEventsManager::CallProgressionEvent);
}

}  // namespace tt
