/*
 * Reports game milestones to two optional SDKs, one for analytics and one for the publisher, and
 * logs each report. A call builds the event name, fetches the SDKs it needs from the current
 * engine, skips a missing one and then logs. Names and log lines are built in reused strings, so a
 * result has to be used before the next call overwrites it. Awake keeps one instance across scene
 * loads, and StartPlayTimeForAnalytics starts a routine that reports each minute of play.
 */
#include "analytics/tovri_events_manager.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/base/log.h"
#include "platform/devices/devices.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace tt {

namespace {
// A failing or missing SDK must never disturb play, so every call goes through these.
PublisherSdk* Publisher() {
    // Looked up afresh on each call, so no SDK pointer outlives its engine; with no current engine
    // the result is null and callers skip the report.
    Engine* e = Engine::Current();
    return e ? e->devices().publisher.get() : nullptr;
}
AnalyticsSdk* Analytics() {
    Engine* e = Engine::Current();
    return e ? e->devices().analytics.get() : nullptr;
}
// Log lines are put together in one string kept for its storage: the log
// copies them, and a line each game minute then takes no new memory.
std::string& LineBuffer() {
    // TaggedLine and LogEvents share this string, so a line must be logged before the next one is
    // begun.
    static std::string line;
    return line;
}
std::string& TaggedLine(std::string_view text) {
    std::string& line = LineBuffer();
    line.assign("[").append(TovriEventsManager::kAnalyticsSdkName).append("] - ").append(text);
    return line;
}
void LogTagged(std::string_view text) {
    log::Info(TaggedLine(text));
}
void AppendNumber(std::string& out, int value) {
    // The longest int, -2147483648, takes 11 characters, so the conversion always fits and its
    // error code needs no check.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}
void LogEvents(std::string_view text, std::string_view more) {
    log::Info(LineBuffer().assign("[Events] - ").append(text).append(more));
}
}  // namespace

const char* TovriEventsManager::CategoryName(EventCategories eventCategory) {
    switch (eventCategory) {
        case EventCategories::none:
            return "none";
        case EventCategories::Iteration2_Tutorial:
            return "Iteration2_Tutorial";
        case EventCategories::Iteration2_Islands:
            return "Iteration2_Islands";
        case EventCategories::Iteration2_Characters:
            return "Iteration2_Characters";
        case EventCategories::Iteration2_Floors:
            return "Iteration2_Floors";
        case EventCategories::Iteration2_Houses:
            return "Iteration2_Houses";
    }
    return "none";
}

std::string TovriEventsManager::GetFixedString(const std::string& eventName,
                                               EventCategories eventCategory) {
    if (eventCategory == EventCategories::none) return eventName;
    return std::string(CategoryName(eventCategory)) + ": " + eventName;
}

// Returns either the caller's own string or eventName_, so the reference holds only until that
// string changes. "Intro" in Iteration2_Tutorial gives "Iteration2_Tutorial: Intro"; with none it
// stays "Intro".
const std::string& TovriEventsManager::FixedName(const std::string& eventName,
                                                 EventCategories eventCategory) {
    if (eventCategory == EventCategories::none) return eventName;
    return eventName_.assign(CategoryName(eventCategory)).append(": ").append(eventName);
}

void TovriEventsManager::Awake() {
    if (instance && instance.get() != this) {
        // A manager from an earlier load lives on; this copy does nothing at all.
        scene().Destroy(&object());
        return;
    }
    instance = this;
    if (AnalyticsSdk* a = Analytics()) a->Initialize();
    scene().KeepAcrossLoads(&object());  // its whole root object lives on
}

void TovriEventsManager::OnDestroy() {
    // A duplicate that Awake destroyed must not clear the pointer to the manager that lives on,
    // hence the comparison.
    if (instance.get() == this) instance = nullptr;
}

void TovriEventsManager::Reflect(FieldVisitor& v) {
    Field(v, "playtimeProgressionStarted", playtimeProgressionStarted);
}

void TovriEventsManager::CallGameplayStarted() {
    if (PublisherSdk* p = Publisher()) p->GameplayStarted();
    if (AnalyticsSdk* a = Analytics()) a->Event("GameplayStarted");
    LogTagged("GameplayStarted Event Called!");
}

void TovriEventsManager::CallTutorialStepStarted(int activeTutorialIndex,
                                                 const std::string& tutorialStepName) {
    const std::string& name = FixedName(tutorialStepName, EventCategories::Iteration2_Tutorial);
    // Kept even when there is no publisher SDK, because CallTutorialStepCompleted is given only a
    // name and takes its index from here.
    lastStartedStep_ = activeTutorialIndex;
    if (PublisherSdk* p = Publisher()) p->TutorialStepStarted(activeTutorialIndex);
    if (AnalyticsSdk* a = Analytics()) a->Event(name);
    LogEvents("TutorialStepStarted Event Called! Result: ", name);
}

void TovriEventsManager::CallTutorialStepCompleted(const std::string& tutorialStepName) {
    const std::string& name = FixedName(tutorialStepName, EventCategories::Iteration2_Tutorial);
    // The report names no step; the one completed is the one last started.
    if (PublisherSdk* p = Publisher()) p->TutorialStepCompleted(lastStartedStep_);
    if (AnalyticsSdk* a = Analytics()) a->Event(name);
    LogEvents("TutorialStepCompleted Event Called! Result: ", name);
}

void TovriEventsManager::CallProgressionEvent(const std::string& IslandName, int IslandIndex) {
    // The event carries only the index, the log also the name: index 3 and "Reef" send "Island
    // Unlocked: 3" and log a line ending in "3_Reef". Only the analytics SDK gets this event.
    eventName_.assign("Island Unlocked: ");
    AppendNumber(eventName_, IslandIndex);
    if (AnalyticsSdk* a = Analytics()) a->Event(eventName_);
    std::string& line = TaggedLine("Island Unlock Event Called! Result: ");
    AppendNumber(line, IslandIndex);
    log::Info(line.append("_").append(IslandName));
}

void TovriEventsManager::CustomEvent(const std::string& eventName, EventCategories eventCategory) {
    const std::string& name = FixedName(eventName, eventCategory);
    if (AnalyticsSdk* a = Analytics()) a->Event(name);
    // This overload has no value to pass on, so the publisher gets 0.
    if (PublisherSdk* p = Publisher()) p->ProgressionEvent(name, 0);
    LogEvents("Custom Event Sent: ", name);
}

void TovriEventsManager::CustomEvent(float value, const std::string& eventName,
                                     EventCategories eventCategory) {
    const std::string& name = FixedName(eventName, eventCategory);
    if (AnalyticsSdk* a = Analytics()) a->Event(name, value);
    // Truncation toward zero; out-of-range values are clamped rather than overflowing.
    int intValue = 0;
    // NaN and the infinities keep the 0 above, while the analytics SDK has already been given the
    // value unchanged.
    if (std::isfinite(value)) {
        const double t = std::trunc(double(value));
        // 2.9 becomes 2, -2.9 becomes -2 and 3e9 becomes 2147483647. The limits are compared as
        // doubles, which hold both exactly; a float cannot hold 2147483647.
        intValue = t >= 2147483647.0 ? 2147483647 : t <= -2147483648.0 ? -2147483647 - 1 : int(t);
    }
    if (PublisherSdk* p = Publisher()) p->ProgressionEvent(name, intValue);
    LogEvents("Custom Event Sent: ", name);
}

void TovriEventsManager::StartPlayTimeForAnalytics() {
    // A second call must not start a second routine, which would report every minute twice.
    if (playtimeProgressionStarted) return;
    playtimeProgressionStarted = true;
    playTimeClock_ = StartRoutine(PlayTimeRoutine());
}

Routine TovriEventsManager::PlayTimeRoutine() {
    int minutes = 0;
    while (true) {
        // The wait comes first, so the first event is "PlayTimeReached: 1" after 60 real seconds.
        // The count lives in the routine and starts from 0 whenever the routine does.
        co_await WaitRealSeconds(60);
        ++minutes;
        // Into a line kept from minute to minute: the event needs no new string.
        minuteEvent_.assign("PlayTimeReached: ");
        AppendNumber(minuteEvent_, minutes);
        if (AnalyticsSdk* a = Analytics()) a->Event(minuteEvent_);
        std::string& line = TaggedLine("PlayTimeReached Event Called! Result: ");
        AppendNumber(line, minutes);
        log::Info(line);
    }
}

}  // namespace tt
