// DateTimeFeatureInfo: the record of a moment feature (kind 8): moments are equal when they
// denote the same second in UTC; a feature without a value reads the current time of the
// settable clock when the record first asks.
#pragma once

#include "DateTimeValue.h"
#include "SingleValueFeatureInfo.h"
#include "UtcTime.h"

struct DateTimeRecordTraits {
  using Value = DateTimeValue;
  using Typed = UtcTime;
  static constexpr AttributeValue::AttributeValueEnum kKind = AttributeValue::AVTE_DATETIME;
  static constexpr FeatureInfo::FeatureInfoKindEnum kRecordKind = FeatureInfo::FIKE_DATE_TIME;
  static UtcTime TypedOf(DateTimeValue const& value) { return value.GetUtcTime(); }
  static UtcTime Absent() { return UtcTime(); }
  static bool Equal(UtcTime const& a, UtcTime const& b) { return a == b; }
  static bool PreferenceEqual(UtcTime const& a, UtcTime const& b) { return a == b; }
};

class DateTimeFeatureInfo : public SingleValueFeatureInfo<DateTimeRecordTraits> {
 public:
  using SingleValueFeatureInfo::SingleValueFeatureInfo;
  UtcTime GetCurrentDateTimeValue() { return GetCurrentTypedValue(); }
};
