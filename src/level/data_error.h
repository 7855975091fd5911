// Internal to src/level: the error thrown while reading level data, JSON
// pointers for saying where, and short renderings of JSON values for messages.
// Nothing outside src/level includes this; it has no stability promise.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tt::leveldata {

using json = nlohmann::json;

// Bad data at `pointer` (a JSON pointer such as "/objects/3/name"). Thrown
// inside the level module only and caught at its public functions.
struct DataError {
    std::string pointer;
    std::string message;
};

[[noreturn]] void Fail(std::string pointer, std::string message);

std::string Append(const std::string& pointer, std::string_view key);  // escapes '~' and '/'
std::string Append(const std::string& pointer, size_t index);
std::string PointerOrRoot(const std::string& pointer);  // "/" for the document itself

// A string in double quotes with JSON escapes, for messages.
std::string Quote(std::string_view text);

// A value as a message shows it: "fast", 1.5, [1,2], or "an object with 12 keys".
std::string Describe(const json& value);

// The shortest decimal that reads back as the same float, so 0.3f shows as 0.3.
json FloatToJson(float value);

// Throws when `object` has a key not in `allowed`; `what` names the owner in
// the message ("an object", "Mover").
void CheckKeys(const json& object, const std::string& pointer,
               std::initializer_list<std::string_view> allowed, std::string_view what);

}  // namespace tt::leveldata
