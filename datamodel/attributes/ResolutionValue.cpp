// ResolutionValue: the texts of a resolution.
#include "ResolutionValue.h"

#include "IntegerValue.h"
#include "TalmoUtilities.h"

CXString ResolutionValue::GetCrossFeedAsCpssString() const { return IntegerValue::GetIntegerCpssString(m_lCrossFeed); }

CXString ResolutionValue::GetFeedDirectionAsCpssString() const {
  return IntegerValue::GetIntegerCpssString(m_lFeedDirection);
}

CXString ResolutionValue::GetElementAsCpssString() const { return IntegerValue::GetIntegerCpssString(m_lUnits); }

CXString ResolutionValue::GetAsCpssString() const {
  return TalmoUtilities::SafeFormatString(u"%ldx%ldx%ld", m_lCrossFeed, m_lFeedDirection, m_lUnits);
}

CXString ResolutionValue::GetDumpDisplayString(bool) const {
  WCHAR const* units = m_lUnits == kUnitsDpi ? u"UNITS_DPI" : m_lUnits == kUnitsDpcm ? u"UNITS_DPCM" : u"";
  // The dump lists the feed direction before the cross-feed.
  return TalmoUtilities::SafeFormatString(u"%s: (%ld, %ld, %s)",
                                          static_cast<LPCWSTR>(AttributeValue::GetDumpDisplayString(false)),
                                          m_lFeedDirection, m_lCrossFeed, units);
}
