/*
 * Expands one seed into two state words and draws floats and integers from the same sequence, so
 * equal seeds and equal calls repeat exactly.
 */
#include "platform/base/random.h"

namespace tt {
namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void Random::Seed(uint64_t seed) {
    // SplitMix advances seed through its reference, so the two words come from different inputs
    // and cannot both be zero, a state the generator could never leave.
    state_[0] = SplitMix(seed);
    state_[1] = SplitMix(seed);
}

uint64_t Random::NextU64() {  // xorshift128+
    uint64_t s1 = state_[0];
    const uint64_t s0 = state_[1];
    state_[0] = s0;
    s1 ^= s1 << 23;
    state_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    return state_[1] + s0;
}

float Random::Value() {
    // 24 bits fit a float exactly, so the result cannot round up to 1.
    return static_cast<float>(NextU64() >> 40) / static_cast<float>(1ull << 24);
}

float Random::Range(float lo, float hi) {
    return lo + (hi - lo) * Value();
}

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    return lo + static_cast<int>(NextU64() % static_cast<uint64_t>(hi - lo));
}

}  // namespace tt
