// Reading and writing a component's reflected fields as JSON, by name, for the
// headless runner and for tools. Values have the form level files use (see
// docs/level-format.md); references read as the path of the object they name.
//
// A path names a field and, with dots, a part of it: "moveSpeed", "sounds.2",
// "sounds.2.volume", "offset.y", "tint.a". List elements go by index, record
// fields by name, vector and colour parts by x/y/z and r/g/b/a.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tt {

class Component;

// The value at `path`, or nothing (and `error`, when given, says why).
std::optional<nlohmann::json> ReadFieldJson(Component& component, std::string_view path,
                                            std::string* error = nullptr);

// Every reflected field of `component`, as an object keyed by field name.
nlohmann::json FieldsToJson(Component& component);

// Sets the value at `path` with the kind checks of the level loader; on error
// nothing is changed. `component` must be attached to an object: references
// are looked up in its scene.
bool WriteFieldJson(Component& component, std::string_view path, const nlohmann::json& value,
                    std::string* error = nullptr);

}  // namespace tt
