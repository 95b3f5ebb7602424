// RangeOfDimensionValue: a lower and an upper length bound.
#pragma once

#include "AttributeValue.h"
#include "Dimension.h"

/// Bounds kept in order (compared in whole micrometres) by the content constructor and the
/// setter; written in hundredths of a millimetre as "<lower>x<upper>".
class RangeOfDimensionValue
    : public TypedAttributeValue<RangeOfDimensionValue, AttributeValue::AVTE_RANGEOFDIMENSION> {
 public:
  /// Two zero lengths, unspecified.
  RangeOfDimensionValue() : TypedAttributeValue(false) {}
  RangeOfDimensionValue(Dimension const& first, Dimension const& second);
  RangeOfDimensionValue(RangeOfDimensionValue const& other) = default;

  Dimension GetLowerBound() const { return m_lower; }
  Dimension GetUpperBound() const { return m_upper; }
  /// Sets both bounds in order and marks the value specified, inside one change bracket.
  void SetRange(Dimension const& first, Dimension const& second);
  /// Exchanges the bounds (each with its own units) when the upper is less than the lower.
  void OrderBounds();

  CXString GetLowerBoundAsCpssString() const;
  CXString GetUpperBoundAsCpssString() const;
  CXString GetAsCpssString() const override;
  CXString GetDumpDisplayString(bool verbose) const override;

 private:
  friend class TypedAttributeValue<RangeOfDimensionValue, AttributeValue::AVTE_RANGEOFDIMENSION>;
  bool ContentEquals(RangeOfDimensionValue const& other) const {
    return m_lower == other.m_lower && m_upper == other.m_upper;
  }
  bool ContentLess(RangeOfDimensionValue const& other) const {
    return m_lower != other.m_lower ? m_lower < other.m_lower : m_upper < other.m_upper;
  }
  void CopyContent(RangeOfDimensionValue const& other) {
    m_lower = other.m_lower;
    m_upper = other.m_upper;
  }

  Dimension m_lower;
  Dimension m_upper;
};
