// Registers the component types of src/houses with their fields and operations.
#pragma once

namespace tt {
void RegisterHousesComponents();
}
