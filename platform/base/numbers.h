#pragma once
// Rounding and integer helpers. Each one has a single meaning; never mix them.
#include <cmath>
#include <cstdint>

namespace nv {

// a * b / c with a 64-bit intermediate, rounded to nearest, halves away from
// zero. A zero divisor (or a result that does not fit) answers -1.
inline int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t num = int64_t(a) * int64_t(b);
  int64_t den = c;
  if (den < 0) {
    num = -num;
    den = -den;
  }
  int64_t q = num / den;
  int64_t r = num % den;
  if (2 * (r < 0 ? -r : r) >= den) q += (num < 0) ? -1 : 1;
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return int(q);
}

// Truncation of x + 0.5: R(2.5) = 3, R(-3.5) = -3.
inline int R(double x) { return int(x + 0.5); }
inline int64_t R64(double x) { return int64_t(x + 0.5); }

// Integer division truncating toward zero (the language's div).
inline int Div(int a, int b) { return a / b; }

// 2 * (x div 2): the even number at or toward zero from x.
inline int Even(int x) { return 2 * (x / 2); }

// Round half to even (banker's rounding).
inline int64_t BankersRound(double x) {
  double f = std::floor(x);
  double diff = x - f;
  int64_t i = int64_t(f);
  if (diff > 0.5) return i + 1;
  if (diff < 0.5) return i;
  return (i % 2 == 0) ? i : i + 1;
}

// Durations are Int64 microseconds.
constexpr int64_t kMicrosPerSecond = 1000000;
inline int64_t SecondsToMicros(double s) { return R64(s * kMicrosPerSecond); }
inline double MicrosToSeconds(int64_t us) { return double(us) / kMicrosPerSecond; }
inline int64_t MillisToMicros(int64_t ms) { return ms * 1000; }
inline int64_t MicrosToMillis(int64_t us) { return us / 1000; }

}  // namespace nv
