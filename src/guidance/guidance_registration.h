// Registers the component types of src/guidance with their fields and operations.
#pragma once

namespace tt {
void RegisterGuidanceComponents();
}
