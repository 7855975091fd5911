/*
 * Turns bad level data into errors that say where and what. Callers extend a pointer with Append
 * as they descend, render what they found with Quote or Describe, and end in Fail, which throws
 * both parts as a DataError. CheckKeys does the same for an unexpected key.
 */
#include "level/data_error.h"

#include <charconv>
#include <cstdlib>

#include "platform/base/float_chars.h"

namespace tt::leveldata {

void Fail(std::string pointer, std::string message) {
    throw DataError{std::move(pointer), std::move(message)};
}

std::string Append(const std::string& pointer, std::string_view key) {
    std::string out = pointer;
    out += '/';
    // Escaping goes character by character, so the '~' written for a '/' is not escaped again:
    // a/b~c becomes a~1b~0c.
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

std::string Append(const std::string& pointer, size_t index) {
    return pointer + "/" + std::to_string(index);
}

std::string PointerOrRoot(const std::string& pointer) {
    return pointer.empty() ? "/" : pointer;
}

std::string Quote(std::string_view text) {
    // With the replace handler, text that is not valid UTF-8 still yields a message; dump would
    // throw by default.
    return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string Describe(const json& value) {
    constexpr size_t kMax = 60;
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() <= kMax) return text;
    if (value.is_object()) return "an object with " + std::to_string(value.size()) + " keys";
    if (value.is_array()) return "an array of " + std::to_string(value.size()) + " values";
    return text.substr(0, kMax) + "...";
}

json FloatToJson(float value) {
    char buffer[32];
    // Widening 0.3f directly gives 0.30000001192..., so the value goes through its shortest text;
    // if that conversion fails, it is widened after all.
    auto [end, ec] = FloatToChars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return static_cast<double>(value);
    *end = '\0';
    return std::strtod(buffer, nullptr);
}

// Absent keys pass, so callers check for required ones themselves.
void CheckKeys(const json& object, const std::string& pointer,
               std::initializer_list<std::string_view> allowed, std::string_view what) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (std::string_view a : allowed) known = known || a == it.key();
        if (known) continue;
        std::string list;
        for (std::string_view a : allowed) {
            if (!list.empty()) list += ", ";
            list += a;
        }
        Fail(Append(pointer, it.key()), "unknown key " + Quote(it.key()) + " in " +
                                            std::string(what) + " (it takes " + list + ")");
    }
}

}  // namespace tt::leveldata
