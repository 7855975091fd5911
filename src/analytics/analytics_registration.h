// Registers the component types of src/analytics with their fields and operations.
#pragma once

namespace tt {
void RegisterAnalyticsComponents();
}
