// Registers the component types of src/carrying with their fields and operations.
#pragma once

namespace tt {
void RegisterCarryingComponents();
}
