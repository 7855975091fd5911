// A save key joined from its parts (a name, a fixed word, a number) in a
// buffer of its own, so that saving or loading a per-object value costs no
// heap allocation; only a key longer than the buffer falls back to a string.
// Read it as a string_view, valid while the JoinedKey lives.
#pragma once

#include <charconv>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tt {

class JoinedKey {
public:
    JoinedKey(std::initializer_list<std::string_view> parts) { Join(parts); }
    // The parts, then `number` in decimal ("Plot" "houseBuilt" 3: "PlothouseBuilt3").
    JoinedKey(std::initializer_list<std::string_view> parts, int number) {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        Join(parts, std::string_view(digits, static_cast<size_t>(end - digits)));
    }
    JoinedKey(const JoinedKey& other) { Join({other.view()}); }
    JoinedKey& operator=(const JoinedKey& other) {
        if (this != &other) {
            const std::string copy(other.view());
            spill_.clear();
            Join({copy});
        }
        return *this;
    }

    std::string_view view() const { return {data_, size_}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    bool operator==(std::string_view other) const { return view() == other; }

private:
    static constexpr size_t kInline = 128;  // longer than the level's longest key

    void Join(std::initializer_list<std::string_view> parts, std::string_view last = {}) {
        size_t size = last.size();
        for (std::string_view p : parts) size += p.size();
        char* out = inline_;
        if (size > kInline) {
            spill_.resize(size);
            out = spill_.data();
        }
        size_t at = 0;
        for (std::string_view p : parts) {
            if (!p.empty()) std::memcpy(out + at, p.data(), p.size());
            at += p.size();
        }
        if (!last.empty()) std::memcpy(out + at, last.data(), last.size());
        data_ = out;
        size_ = size;
    }

    char inline_[kInline];
    std::string spill_;
    const char* data_ = inline_;
    size_t size_ = 0;
};

}  // namespace tt
