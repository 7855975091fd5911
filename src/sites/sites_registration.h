// Registers the component types of src/sites with their fields and operations.
#pragma once

namespace tt {
void RegisterSitesComponents();
}
