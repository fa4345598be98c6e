// A small seeded integer generator (splitmix64) for the demo disk: the same seed gives
// the same numbers on every machine and library, which the standard distributions do not
// promise.
#pragma once

#include <cstdint>

namespace td {

class SeededRandom {
public:
    // Each stream of one seed runs independently, so that drawing more numbers for one
    // part of a disk (more players, say) leaves the others as they were.
    explicit SeededRandom(uint64_t seed, uint64_t stream = 0) : state_(seed) {
        state_ = next() ^ (stream * 0xD1B54A32D192ED03ull);
    }

    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // 0..n-1 (0 when n is below 2): the high 32 bits scaled by multiplication.
    int below(int n) {
        if (n < 2) return 0;
        return static_cast<int>(((next() >> 32) * static_cast<uint64_t>(n)) >> 32);
    }
    // lo..hi inclusive; lo when hi is below lo.
    int between(int lo, int hi) { return hi <= lo ? lo : lo + below(hi - lo + 1); }
    bool percent(int chance) { return below(100) < chance; }

private:
    uint64_t state_;
};

}  // namespace td
