#include "feedback/feedback_registration.h"

#include "platform/type_registration.h"

namespace tt {

void RegisterFeedbackComponents() {}

}  // namespace tt
