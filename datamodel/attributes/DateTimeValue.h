// DateTimeValue: the value of a date-and-time setting.
#pragma once

#include "AttributeValue.h"
#include "UtcTime.h"

/// A moment; written as ISO 8601 text in the local time zone with its offset.
class DateTimeValue : public TypedAttributeValue<DateTimeValue, AttributeValue::AVTE_DATETIME> {
 public:
  /// The current time, unspecified.
  DateTimeValue() : TypedAttributeValue(false) {}
  explicit DateTimeValue(UtcTime const& time) : TypedAttributeValue(true), m_time(time) {}
  DateTimeValue(DateTimeValue const& other) = default;

  UtcTime GetUtcTime() const { return m_time; }

  CXString GetAsCpssString() const override;
  CXString GetDumpDisplayString(bool verbose) const override;

 private:
  friend class TypedAttributeValue<DateTimeValue, AttributeValue::AVTE_DATETIME>;
  bool ContentEquals(DateTimeValue const& other) const { return m_time == other.m_time; }
  bool ContentLess(DateTimeValue const& other) const { return m_time < other.m_time; }
  void CopyContent(DateTimeValue const& other) { m_time = other.m_time; }

  UtcTime m_time;
};
