// MulDiv against an independent 128-bit computation, and its error answers.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "tlmwin/kernel.h"

namespace {

// Round half away from zero by comparing twice the remainder with the divisor.
long long Reference(int a, int b, int c) {
  __int128 const p = static_cast<__int128>(a) * b;
  __int128 q = p / c;
  __int128 r = p % c;
  if (r < 0) r = -r;
  __int128 const d = c < 0 ? -static_cast<__int128>(c) : c;
  if (2 * r >= d) q += ((p < 0) != (c < 0)) ? -1 : 1;
  if (q > INT_MAX || q < INT_MIN) return -1;
  return static_cast<long long>(q);
}

}  // namespace

TEST(MulDiv, TableOfRoundingAndErrors) {
  struct Case {
    int a, b, c, expected;
  } const cases[] = {
      {10, 3, 4, 8},      {10, 1, 4, 3},        {-10, 1, 4, -3},     {10, -1, 4, -3},  {10, 1, -4, -3},
      {-10, -1, -4, -3},  {5, 1, 2, 3},         {-5, 1, 2, -3},      {7, 1, 3, 2},     {8, 1, 3, 3},
      {0, 5, 7, 0},       {5, 0, 7, 0},         {5, 5, 0, -1},       {0, 0, 0, -1},    {INT_MAX, 2, 1, -1},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},     {INT_MIN, 1, 1, INT_MIN}, {-INT_MAX, 1, 1, -INT_MAX},
      {INT_MIN, INT_MIN, INT_MIN, INT_MIN}, {INT_MIN, -1, 1, -1},          {INT_MIN, 1, 2, -1073741824},
  };
  for (Case const& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
}

TEST(MulDiv, MatchesIndependentComputationOverRandomOperands) {
  std::mt19937 random(35);
  std::uniform_int_distribution<int> wide(INT_MIN, INT_MAX);
  std::uniform_int_distribution<int> narrow(-5000, 5000);
  for (int i = 0; i < 200000; ++i) {
    bool const small = i % 2 == 0;
    int const a = small ? narrow(random) : wide(random);
    int const b = small ? narrow(random) : wide(random);
    int c = i % 3 == 0 ? wide(random) : narrow(random);
    if (c == 0) c = 1;
    ASSERT_EQ(MulDiv(a, b, c), Reference(a, b, c)) << a << " " << b << " " << c;
  }
}
