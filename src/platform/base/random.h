// The one random generator of the game, seedable so that runs repeat.
#pragma once

#include <cstdint>

namespace tt {

class Random {
public:
    explicit Random(uint64_t seed = 12345) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t NextU64();
    float Value();  // 0..1 inclusive of 0, exclusive of 1
    float Range(float minInclusive, float maxInclusive);
    int Range(int minInclusive, int maxExclusive);  // as engines do for integers
    float Sign() { return Value() < 0.5f ? -1.0f : 1.0f; }

private:
    uint64_t state_[2];
};

}  // namespace tt
