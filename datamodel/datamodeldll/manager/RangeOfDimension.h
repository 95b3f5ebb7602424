// RangeOfDimension: a length range with its bounds kept in order; bounds compare in whole
// thousandths of a millimetre.
#pragma once

#include "CXString.h"
#include "DataModelIds.h"
#include "Dimension.h"

/// A closed length range; every constructor but the copy and SetValue keep lower <= upper.
class RangeOfDimension {
 public:
  /// 0 to 0 millimetres.
  RangeOfDimension();
  /// Stores the two lengths in order.
  RangeOfDimension(Dimension const& first, Dimension const& second);
  /// Copies the bounds as they are.
  RangeOfDimension(RangeOfDimension const& other) = default;
  RangeOfDimension& operator=(RangeOfDimension const& other) = default;
  ~RangeOfDimension() = default;

  Dimension GetLowerBound() const { return m_lower; }
  Dimension GetUpperBound() const { return m_upper; }
  /// Stores the two lengths in order.
  void SetValue(Dimension const& first, Dimension const& second);

  /// Both bounds equivalent.
  bool operator==(RangeOfDimension const& other) const;
  /// By upper bound when the lower bounds are equivalent, else by lower bound.
  bool operator<(RangeOfDimension const& other) const;
  /// The length lies between the bounds, either bound included.
  bool IsInRange(Dimension const& length) const;
  /// How this range lies against `other`; RANGE_COMPARE_NOT_ORDERED when the lower bounds are
  /// neither equivalent nor ordered.
  DataModelIds::RangeCompareEnum Compare(RangeOfDimension const& other) const;
  /// The larger lower bound to the smaller upper bound, put in order (the gap between two
  /// ranges that do not overlap); the default range when the two cannot be compared.
  RangeOfDimension Intersect(RangeOfDimension const& other) const;

  /// "(lower, upper)" with each bound's dump text.
  CXString GetDumpDisplayString(bool verbose) const;
  void Dump(bool) const {}

  /// Bounds are equal when they round to the same whole thousandth of a millimetre.
  static bool AreBoundsEquivalent(Dimension const& a, Dimension const& b);

 private:
  /// Swaps the bounds when the upper is less than the lower.
  void MakeValid();

  Dimension m_lower;
  Dimension m_upper;
};
