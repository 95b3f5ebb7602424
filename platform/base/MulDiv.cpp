// MulDiv: a product and quotient of 32-bit integers without intermediate overflow.
#include <cstdint>
#include <limits>

#include "tlmwin/kernel.h"

int MulDiv(int nNumber, int nNumerator, int nDenominator) {
  if (nDenominator == 0) return -1;
  std::int64_t const product = static_cast<std::int64_t>(nNumber) * nNumerator;
  bool const negative = (product < 0) != (nDenominator < 0);
  // |product| is at most 2^62, |divisor| at most 2^31: both fit unsigned 64-bit arithmetic.
  std::uint64_t const magnitude = product < 0 ? 0 - static_cast<std::uint64_t>(product) : static_cast<std::uint64_t>(product);
  std::uint64_t const divisor =
      nDenominator < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(nDenominator))
                       : static_cast<std::uint64_t>(nDenominator);
  std::uint64_t const quotient = (magnitude + divisor / 2) / divisor;
  std::uint64_t const limit = static_cast<std::uint64_t>(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
  if (quotient > limit) return -1;
  return static_cast<int>(negative ? -static_cast<std::int64_t>(quotient) : static_cast<std::int64_t>(quotient));
}
