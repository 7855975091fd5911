// Registers the component types of src/feedback with their fields and operations.
#pragma once

namespace tt {
void RegisterFeedbackComponents();
}
