/*
 * The shared generator keeps its state in one atomic word and steps it with the same multiplier
 * and increment as RandomGenerator, scaling each step with RandomGenerator::Scale.
 */
#include "random.h"
#include <chrono>

namespace nv {
namespace {
std::atomic<uint32_t> g_state{0};

uint32_t Step() {
  uint32_t cur = g_state.load(std::memory_order_relaxed);
  uint32_t next;
  do {
    next = cur * 134775813u + 1u;
  } while (!g_state.compare_exchange_weak(cur, next, std::memory_order_relaxed));
  return next;
}
}  // namespace

void RandSeed(uint32_t seed) { g_state.store(seed); }
uint32_t RandSeedValue() { return g_state.load(); }
int Random(int n) { return RandomGenerator::Scale(Step(), n); }
double RandomFloat() { return double(Step()) / 4294967296.0; }
void Randomize() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  RandSeed(uint32_t(ms));
}

}  // namespace nv
