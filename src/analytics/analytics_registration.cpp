#include "analytics/analytics_registration.h"

#include "platform/type_registration.h"

namespace tt {

void RegisterAnalyticsComponents() {}

}  // namespace tt
