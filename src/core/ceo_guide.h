// The guide character as the game controller sees it: what it asks of the
// guide at start and when a task is counted as completed. The guide is a
// component that also derives from this interface; the game controller
// finds it on the object its `ceo` field names.
#pragma once

namespace tt {

class CeoGuide {
public:
    virtual void CheckThings() = 0;               // shows the task objects saved as shown
    virtual void ChooseTask() = 0;                // picks the current task from the store
    virtual void Check_CEO_TaskStart() = 0;       // starts the task once enough tasks are counted
    virtual int CurrentCeoTaskIndex() const = 0;  // the guide's ceoTaskIndex
    // The selected task's completed_tasksCountToStartThisTask, or null when no
    // task is selected. Owned by the guide; do not keep it across frames.
    virtual int* SelectedTaskCompletedCount() = 0;

protected:
    ~CeoGuide() = default;
};

}  // namespace tt
