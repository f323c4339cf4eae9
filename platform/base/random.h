#pragma once
// The process-wide pseudo-random generator and private seeded generators.
// Random(n): state := state * 134775813 + 1 (mod 2^32); answer the high 32 bits
// of state * n. Effects that must repeat exactly use a private generator so
// they neither read nor disturb the shared one.
#include <atomic>
#include <cstdint>

namespace nv {

class RandomGenerator {
 public:
  explicit RandomGenerator(uint32_t seed = 0) : state_(seed) {}
  void SetSeed(uint32_t seed) { state_ = seed; }
  uint32_t Seed() const { return state_; }
  // 0 <= result < n for n > 0; 0 for n <= 0.
  int Random(int n) {
    state_ = state_ * 134775813u + 1u;
    return Scale(state_, n);
  }
  // A value in [0, 1).
  double RandomFloat() {
    state_ = state_ * 134775813u + 1u;
    return double(state_) / 4294967296.0;
  }
  static int Scale(uint32_t state, int n) {
    if (n <= 0) return 0;
    return int((uint64_t(state) * uint64_t(uint32_t(n))) >> 32);
  }

 private:
  uint32_t state_;
};

// The shared generator: updates are atomic, so threads never lose a step.
void RandSeed(uint32_t seed);
uint32_t RandSeedValue();
int Random(int n);
double RandomFloat();
// Seeds the shared generator from the clock.
void Randomize();

}  // namespace nv
