// The one gateway to the publisher's SDK and the analytics SDK. Game code
// reports what happened in its own terms; this turns each report into the
// SDK calls and a log line, and runs the play-time clock. It survives level
// loads; a second copy destroys itself. Callers check `instance` first.
#pragma once

#include <string>

#include "platform/base/handle.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class TovriEventsManager : public ComponentOf<TovriEventsManager> {
public:
    TT_COMPONENT(TovriEventsManager);

    // Their names appear in the event names.
    enum class EventCategories : int {
        none = 0,
        Iteration2_Tutorial = 1,
        Iteration2_Islands = 2,
        Iteration2_Characters = 3,
        Iteration2_Floors = 4,
        Iteration2_Houses = 5,
    };

    static inline Handle<TovriEventsManager> instance;             // the live manager; set in Awake
    static constexpr const char* kAnalyticsSdkName = "Analytics";  // the tag of its log lines

    bool playtimeProgressionStarted = false;  // the play-time clock runs

    // "Category: name", or the name alone for `none`.
    static std::string GetFixedString(const std::string& eventName, EventCategories eventCategory);
    static const char* CategoryName(EventCategories eventCategory);  // "Iteration2_Islands"

    void CallGameplayStarted();
    void CallTutorialStepStarted(int activeTutorialIndex, const std::string& tutorialStepName);
    void CallTutorialStepCompleted(const std::string& tutorialStepName);
    void CallProgressionEvent(const std::string& IslandName,
                              int IslandIndex);  // an island unlocked
    void CustomEvent(const std::string& eventName, EventCategories eventCategory);
    void CustomEvent(float value, const std::string& eventName, EventCategories eventCategory);
    void StartPlayTimeForAnalytics();  // at most one clock per run

    void Awake() override;
    void OnDestroy() override;
    void Reflect(FieldVisitor& v) override;

private:
    Routine PlayTimeRoutine();
    // GetFixedString into eventName_, whose storage is kept from event to event.
    const std::string& FixedName(const std::string& eventName, EventCategories eventCategory);

    RoutineHandle playTimeClock_;
    std::string minuteEvent_;  // the play-time event's name, kept for its storage
    std::string eventName_;    // see FixedName
    int lastStartedStep_ = 0;  // the step a completion report belongs to
};

}  // namespace tt
