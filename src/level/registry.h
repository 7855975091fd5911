// The component registry as tools see it: registering the engine's own
// component types, and listing every registered type with its fields and
// operations (the runner's --components flag).
//
// Types register themselves through platform/type_registration.h; each module
// has one RegisterXxxTypes() function, called from RegisterPlatformTypes()
// (engine modules) or RegisterGameTypes() (src/app/game_types.h).
#pragma once

#include <nlohmann/json.hpp>

namespace tt {

struct TypeInfo;

// Registers the component types of every engine module. Safe to call more than once.
void RegisterPlatformTypes();

// One object per registered type, in registration order:
//   {"type": "Mover", "fields": [{"name": "speed", "kind": "float", "default": 5}, ...],
//    "operations": [{"name": "Stop", "signature": "()"}, ...]}
// Defaults are read from a freshly made instance. Kinds: bool, int, float,
// string, vec2, vec3, color, enum (with "values"), reference (with "target"),
// list (with "element"), record (with "fields"), actions.
nlohmann::json DescribeComponentTypes();
nlohmann::json DescribeComponentType(const TypeInfo& type);

}  // namespace tt
