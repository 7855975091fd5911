// Registers the component types of src/core with their fields and operations.
#pragma once

namespace tt {
void RegisterCoreComponents();
}
