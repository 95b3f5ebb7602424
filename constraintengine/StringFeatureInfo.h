// StringFeatureInfo: the record of a text feature (kind 6): equality is case-sensitive, except
// in the test whether another constraint prefers the current text, which ignores case.
#pragma once

#include "CXString.h"
#include "SingleValueFeatureInfo.h"
#include "StringValue.h"

struct StringRecordTraits {
  using Value = StringValue;
  using Typed = CXString;
  static constexpr AttributeValue::AttributeValueEnum kKind = AttributeValue::AVTE_STRING;
  static constexpr FeatureInfo::FeatureInfoKindEnum kRecordKind = FeatureInfo::FIKE_STRING;
  static CXString TypedOf(StringValue const& value) { return value.GetString(); }
  static CXString Absent() { return CXString(); }
  static bool Equal(CXString const& a, CXString const& b) { return a.Compare(static_cast<LPCWSTR>(b)) == 0; }
  static bool PreferenceEqual(CXString const& a, CXString const& b) {
    return a.CompareNoCase(static_cast<LPCWSTR>(b)) == 0;
  }
};

class StringFeatureInfo : public SingleValueFeatureInfo<StringRecordTraits> {
 public:
  using SingleValueFeatureInfo::SingleValueFeatureInfo;
  CXString GetCurrentStringValue() { return GetCurrentTypedValue(); }
  /// The comparison rule on texts, case-sensitive.
  static bool CompareStrings(CXString const& a, DataModelIds::tagComparisonEnum comparison, CXString const& b) {
    return Holds(a, comparison, b, StringRecordTraits::Equal);
  }
};
