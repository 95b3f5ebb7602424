// RangeOfIntegerValue: a lower and an upper integer bound.
#pragma once

#include "AttributeValue.h"

/// Bounds kept in order by the content constructor and the setter; "<lower>x<upper>" as text.
class RangeOfIntegerValue : public TypedAttributeValue<RangeOfIntegerValue, AttributeValue::AVTE_RANGEOFINTEGER> {
 public:
  /// 0 and 0, unspecified.
  RangeOfIntegerValue() : TypedAttributeValue(false) {}
  /// The smaller number becomes the lower bound.
  RangeOfIntegerValue(LONG first, LONG second);
  RangeOfIntegerValue(RangeOfIntegerValue const& other) = default;

  LONG GetLowerBound() const { return m_lLower; }
  LONG GetUpperBound() const { return m_lUpper; }
  /// Sets both bounds in order and marks the value specified, inside one change bracket.
  void SetRange(LONG first, LONG second);

  CXString GetLowerBoundAsCpssString() const;
  CXString GetUpperBoundAsCpssString() const;
  CXString GetAsCpssString() const override;
  CXString GetDumpDisplayString(bool verbose) const override;

 private:
  friend class TypedAttributeValue<RangeOfIntegerValue, AttributeValue::AVTE_RANGEOFINTEGER>;
  bool ContentEquals(RangeOfIntegerValue const& other) const {
    return m_lLower == other.m_lLower && m_lUpper == other.m_lUpper;
  }
  bool ContentLess(RangeOfIntegerValue const& other) const {
    return m_lLower != other.m_lLower ? m_lLower < other.m_lLower : m_lUpper < other.m_lUpper;
  }
  void CopyContent(RangeOfIntegerValue const& other) {
    m_lLower = other.m_lLower;
    m_lUpper = other.m_lUpper;
  }

  LONG m_lLower = 0;
  LONG m_lUpper = 0;
};
