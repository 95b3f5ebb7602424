// IntegerValue: the setter and the integer text rule.
#include "IntegerValue.h"

#include "Number.h"
#include "TalmoUtilities.h"

namespace {

/// Half away from zero, the rounding of every CPSS number.
constexpr double kRoundingOffset = 0.499999;

}  // namespace

void IntegerValue::SetInteger(LONG value) {
  BeginChange();
  m_lValue = value;
  SetIsSpecified(true);
  EndChange();
}

CXString IntegerValue::GetDumpDisplayString(bool) const {
  return TalmoUtilities::SafeFormatString(u"%s: %ld", static_cast<LPCWSTR>(AttributeValue::GetDumpDisplayString(false)),
                                          m_lValue);
}

CXString IntegerValue::GetIntegerCpssString(LONG value) {
  return Number(static_cast<double>(value)).GetStringValue(0, kRoundingOffset, false, false, true);
}
