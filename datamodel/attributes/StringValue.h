// StringValue: the value of a text setting.
#pragma once

#include "AttributeValue.h"

/// A UTF-16 text; equality and order by code units (case matters).
class StringValue : public TypedAttributeValue<StringValue, AttributeValue::AVTE_STRING> {
 public:
  /// Empty, unspecified.
  StringValue() : TypedAttributeValue(false) {}
  explicit StringValue(CXString const& text) : TypedAttributeValue(true), m_sValue(text) {}
  StringValue(StringValue const& other) = default;

  CXString const& GetString() const { return m_sValue; }
  /// Stores the text and marks the value specified, inside one change bracket.
  void SetString(CXString const& text);

  CXString GetAsCpssString() const override { return m_sValue; }
  CXString GetDumpDisplayString(bool verbose) const override { return DumpWith(u"'" + m_sValue + u"'"); }

 private:
  friend class TypedAttributeValue<StringValue, AttributeValue::AVTE_STRING>;
  bool ContentEquals(StringValue const& other) const { return m_sValue.Compare(other.m_sValue) == 0; }
  bool ContentLess(StringValue const& other) const { return m_sValue.Compare(other.m_sValue) < 0; }
  void CopyContent(StringValue const& other) { m_sValue = other.m_sValue; }

  CXString m_sValue;
};
