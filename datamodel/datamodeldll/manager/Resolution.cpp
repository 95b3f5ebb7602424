// Resolution: comparisons and the dump text of printing resolutions.
#include "Resolution.h"

#include <tuple>

#include "TalmoUtilities.h"

namespace {

// The units' names as the dump shows them; other numbers show nothing.
LPCWSTR UnitsText(int units) {
  if (units == Resolution::kUnitsDpi) return u"UNITS_DPI";
  if (units == Resolution::kUnitsDpcm) return u"UNITS_DPCM";
  return u"";
}

}  // namespace

bool Resolution::operator==(Resolution const& other) const {
  return m_iCrossFeed == other.m_iCrossFeed && m_iFeed == other.m_iFeed && m_iUnits == other.m_iUnits;
}

bool Resolution::operator<(Resolution const& other) const {
  return std::tie(m_iCrossFeed, m_iFeed, m_iUnits) < std::tie(other.m_iCrossFeed, other.m_iFeed, other.m_iUnits);
}

CXString Resolution::GetDumpDisplayString(bool) const {
  return TalmoUtilities::SafeFormatString(u"Resolution Values: Cross Feed=%ld, Feed Direction=%ld, units=%s",
                                          static_cast<long>(m_iCrossFeed), static_cast<long>(m_iFeed),
                                          UnitsText(m_iUnits));
}
