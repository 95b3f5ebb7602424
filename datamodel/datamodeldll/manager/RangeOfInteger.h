// RangeOfInteger: an integer range with its bounds kept in order, as range settings, range
// capabilities, constraints and translators carry it.
#pragma once

#include "CXString.h"
#include "DataModelIds.h"

/// A closed range [lower, upper]; every constructor but the copy and SetValue keep lower <= upper.
class RangeOfInteger {
 public:
  /// (0, 0).
  RangeOfInteger() = default;
  /// Stores the two numbers in order.
  RangeOfInteger(int first, int second);
  RangeOfInteger(RangeOfInteger const& other) = default;
  RangeOfInteger& operator=(RangeOfInteger const& other) = default;

  /// Stores the two numbers in order.
  void SetValue(int first, int second);
  int GetLowerBound() const { return m_iLower; }
  int GetUpperBound() const { return m_iUpper; }

  /// By lower bound, then by upper bound.
  bool operator<(RangeOfInteger const& other) const;
  bool operator==(RangeOfInteger const& other) const { return m_iLower == other.m_iLower && m_iUpper == other.m_iUpper; }
  /// lower <= value <= upper.
  bool IsInRange(int value) const { return m_iLower <= value && value <= m_iUpper; }
  /// How this range lies against `other` (never RANGE_COMPARE_NOT_ORDERED).
  DataModelIds::RangeCompareEnum Compare(RangeOfInteger const& other) const;

  /// "(lower, upper)".
  CXString GetDumpDisplayString(bool verbose) const;
  void Dump(bool) const {}

 private:
  /// Swaps the bounds when the upper is the smaller.
  void MakeValid();

  int m_iLower = 0;
  int m_iUpper = 0;
};
