// Registers the component types of src/player with their fields and operations.
#pragma once

namespace tt {
void RegisterPlayerComponents();
}
