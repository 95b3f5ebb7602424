// IntegerValue: the value of an integer setting.
#pragma once

#include "AttributeValue.h"

/// A signed 32-bit number.
class IntegerValue : public TypedAttributeValue<IntegerValue, AttributeValue::AVTE_INTEGER> {
 public:
  /// 0, unspecified.
  IntegerValue() : TypedAttributeValue(false) {}
  explicit IntegerValue(LONG value) : TypedAttributeValue(true), m_lValue(value) {}
  IntegerValue(IntegerValue const& other) = default;
  /// As Assign: flag and number inside a change bracket.
  IntegerValue& operator=(IntegerValue const& other) {
    Assign(other);
    return *this;
  }

  LONG GetInteger() const { return m_lValue; }
  /// Stores the number and marks the value specified, inside one change bracket.
  void SetInteger(LONG value);

  CXString GetAsCpssString() const override { return GetIntegerCpssString(m_lValue); }
  CXString GetDumpDisplayString(bool verbose) const override;

  /// The integer text rule shared with the range and resolution values: decimal digits, a
  /// leading minus sign when negative.
  static CXString GetIntegerCpssString(LONG value);

 private:
  friend class TypedAttributeValue<IntegerValue, AttributeValue::AVTE_INTEGER>;
  bool ContentEquals(IntegerValue const& other) const { return m_lValue == other.m_lValue; }
  bool ContentLess(IntegerValue const& other) const { return m_lValue < other.m_lValue; }
  void CopyContent(IntegerValue const& other) { m_lValue = other.m_lValue; }

  LONG m_lValue = 0;
};
