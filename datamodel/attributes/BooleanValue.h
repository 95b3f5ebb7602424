// BooleanValue: the value of a boolean setting.
#pragma once

#include "AttributeValue.h"

/// A truth value; "true" or "false" in CPSS text.
class BooleanValue : public TypedAttributeValue<BooleanValue, AttributeValue::AVTE_BOOLEAN> {
 public:
  /// False, unspecified.
  BooleanValue() : TypedAttributeValue(false) {}
  explicit BooleanValue(bool value) : TypedAttributeValue(true), m_bValue(value) {}
  /// True exactly for "true", "TRUE", "1" and "yes" (case matters); specified either way.
  explicit BooleanValue(CXString const& text);
  BooleanValue(BooleanValue const& other) = default;

  bool GetBoolean() const { return m_bValue; }

  CXString GetAsCpssString() const override { return CXString(m_bValue ? u"true" : u"false"); }
  CXString GetDumpDisplayString(bool verbose) const override { return DumpWith(GetAsCpssString()); }

 private:
  friend class TypedAttributeValue<BooleanValue, AttributeValue::AVTE_BOOLEAN>;
  bool ContentEquals(BooleanValue const& other) const { return m_bValue == other.m_bValue; }
  bool ContentLess(BooleanValue const& other) const { return !m_bValue && other.m_bValue; }
  void CopyContent(BooleanValue const& other) { m_bValue = other.m_bValue; }

  bool m_bValue = false;
};
