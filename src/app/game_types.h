// Registers every game component type with the level registry, so that level
// files can place and configure them. Safe to call more than once.
#pragma once

namespace tt {
void RegisterGameTypes();
}
