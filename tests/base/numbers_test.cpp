/*
 * Checks nv's integer and rounding helpers, the time-unit conversions and the pseudo-random
 * generator. Most tests are tables of inputs and expected outputs. The random tests pin exact
 * sequences for given seeds and check that a RandomGenerator object with the same seed matches the
 * shared Random. They also check that the shared state advances once per call even when threads
 * draw together.
 */
#include "platform/base/numbers.h"
#include "platform/base/random.h"
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace nv;

TEST(Numbers, MulDivTable) {
  struct {
    int a, b, c, want;
  } cases[] = {
      {1, 1, 2, 1},           {-1, 1, 2, -1},
      {-49, 82, 50, -80},     {1000, 30, 100, 300},
      {3, 1, 2, 2},           {-3, 1, 2, -2},
      {1, -3, 2, -2},         {5, 5, 0, -1},
      {7, 1, -2, -4},         {2000000000, 2, 4, 1000000000},
      {2000000000, 4, 1, -1},
  };
  // Rounds to nearest with halves away from zero (3*1/2 = 2, -3*1/2 = -2, 7*1/-2 = -4), forms the
  // product wider than int (2000000000*2/4), and gives -1 for a zero divisor or a result outside
  // int.
  for (auto& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Numbers, RoundingHelpers) {
  EXPECT_EQ(R(2.5), 3);
  EXPECT_EQ(R(2.49), 2);
  EXPECT_EQ(R(-3.5), -3);
  EXPECT_EQ(R(-3.7), -3);  // truncation of x + 0.5, not floor
  // Even clears the low bit toward zero, so -7 gives -6.
  EXPECT_EQ(Even(7), 6);
  EXPECT_EQ(Even(-7), -6);
  EXPECT_EQ(Even(8), 8);
  // Division truncates toward zero: -7/2 is -3.
  EXPECT_EQ(Div(-7, 2), -3);
  struct {
    double x;
    int64_t want;
  } bankers[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.6, 3}, {-2.6, -3}};
  // Halves go to the even neighbor and other values to the nearest integer.
  for (auto& c : bankers) EXPECT_EQ(BankersRound(c.x), c.want) << c.x;
}

TEST(Random, Goldens) {
  RandSeed(0);
  int want0[] = {0, 3, 86, 20, 27, 67};
  for (int w : want0) EXPECT_EQ(Random(100), w);
  RandSeed(12345);
  int want1[] = {385, 289, 79, 553, 633};
  for (int w : want1) EXPECT_EQ(Random(1000), w);

  RandomGenerator g(12345);
  for (int w : want1) EXPECT_EQ(g.Random(1000), w);
}

TEST(Random, PrivateGeneratorLeavesSharedAlone) {
  RandSeed(777);
  RandomGenerator g(1);
  for (int i = 0; i < 100; ++i) g.Random(10);
  // The object's 100 draws leave the shared state at its seed.
  EXPECT_EQ(RandSeedValue(), 777u);
}

TEST(Random, SharedUpdatesAreNotLostAcrossThreads) {
  // After N steps from a seed, the state is the same however threads interleave.
  RandSeed(42);
  std::vector<std::thread> ts;
  for (int t = 0; t < 4; ++t)
    ts.emplace_back([] {
      for (int i = 0; i < 10000; ++i) Random(10);
    });
  for (auto& t : ts) t.join();
  RandomGenerator g(42);
  for (int i = 0; i < 40000; ++i) g.Random(10);
  // 40000 draws on a private generator from the same seed must reach the same state as the
  // threads' 4 x 10000 shared draws.
  EXPECT_EQ(RandSeedValue(), g.Seed());
}

TEST(Numbers, MicrosecondHelpers) {
  EXPECT_EQ(SecondsToMicros(2.5), 2500000);
  EXPECT_EQ(SecondsToMicros(0.0000015), 2);  // rounded, not truncated
  EXPECT_EQ(SecondsToMicros(3.0 * 3600), int64_t(10800) * 1000000);
  EXPECT_DOUBLE_EQ(MicrosToSeconds(1500000), 1.5);
  EXPECT_EQ(MillisToMicros(int64_t(1) << 40), (int64_t(1) << 40) * 1000);  // no 32-bit overflow
  // The conversion truncates: 1999 microseconds give 1 millisecond.
  EXPECT_EQ(MicrosToMillis(1999), 1);
}
