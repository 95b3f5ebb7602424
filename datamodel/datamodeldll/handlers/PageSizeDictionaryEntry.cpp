// PageSizeDictionaryEntry: the fields of a paper size, its comparison and its default display
// string.
#include "PageSizeDictionaryEntry.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "CheckedFormatString.h"
#include "OperatingSystem.h"
#include "TextResourceLoader.h"

namespace {

// Sides are rounded a half and more upward.
constexpr double kRoundingThreshold = 0.499999;
// A side this close to a tenth of an inch (in thousandths of an inch) is shown as that tenth.
constexpr long long kInchSnapTolerance = 19;
// The localized formats of a size shown in inches and in millimetres (the smaller side first).
constexpr UINT kInchesFormatText = 34604;
constexpr UINT kMillimetresFormatText = 34605;

// Whether two sides round to the same whole millimetres.
bool SameMillimetres(Dimension const& a, Dimension const& b) {
  return Dimension::IsEquivalent(a, b, Dimension::MMs, 0, kRoundingThreshold);
}

// The side snapped to the tenth of an inch when it lies within the tolerance of one.
Dimension SnappedToTenthOfAnInch(Dimension const& side) {
  long long thousandths = std::llround(side.GetDoubleValue(Dimension::ThousandthsOfInches, 0, kRoundingThreshold));
  long long tenths = std::llround(side.GetDoubleValue(Dimension::TenthsOfInches, 0, kRoundingThreshold)) * 100;
  if (std::llabs(thousandths - tenths) <= kInchSnapTolerance)
    return Dimension(Number(static_cast<double>(tenths)), Dimension::ThousandthsOfInches);
  return side;
}

// The two side texts put into the localized format, or the plain one when that does not fit.
CXString Fill(UINT localizedFormat, WCHAR const* plainFormat, CXString const& first, CXString const& second,
              bool localized) {
  CXString result;
  if (localized && TalmoUtilities::CheckedFormatString(result, TextResourceLoader::LoadStringW(localizedFormat),
                                                       {first, second}) &&
      !result.IsEmpty())
    return result;
  TalmoUtilities::CheckedFormatString(result, CXString(plainFormat), {first, second});
  return result;
}

}  // namespace

PageSizeDictionaryEntry::PageSizeDictionaryEntry(ValueId const& value, Dimension const& width, Dimension const& length,
                                                 ValueId const& displayUnits, CXString const& overrideDisplayString,
                                                 LONG msId, CXString const& msFormName, Dimension const& margin1,
                                                 Dimension const& margin2, Dimension const& margin3,
                                                 Dimension const& margin4, DataModelIds::PageSizeTypeEnum type,
                                                 CXString const& adobeName, CXString const& msPageMediaSizeOptionName,
                                                 bool predefinedMsOptionName, bool localized)
    : ValueId(value.GetValueEnum()),
      m_oWidth(width),
      m_oLength(length),
      m_oDisplayUnits(displayUnits.GetValueEnum()),
      m_sDefaultDisplayString(GetPageSizeStringFromDimensions(width, length, displayUnits, localized)),
      m_sOverrideDisplayString(overrideDisplayString),
      m_lMsId(msId),
      m_sMsFormName(msFormName),
      m_oMargins{margin1, margin2, margin3, margin4},
      m_eType(type),
      m_sAdobeName(adobeName),
      m_sMsPageMediaSizeOptionName(msPageMediaSizeOptionName),
      m_bPredefinedMsOptionName(predefinedMsOptionName) {
  if (m_oLength < m_oWidth) std::swap(m_oWidth, m_oLength);
}

PageSizeDictionaryEntry& PageSizeDictionaryEntry::operator=(PageSizeDictionaryEntry const& other) {
  if (this == &other) return *this;
  ValueId::operator=(other);
  m_oWidth = other.m_oWidth;
  m_oLength = other.m_oLength;
  m_oDisplayUnits = other.m_oDisplayUnits;
  m_sDefaultDisplayString = other.m_sDefaultDisplayString;
  m_sOverrideDisplayString = other.m_sOverrideDisplayString;
  m_lMsId = other.m_lMsId;
  m_sMsFormName = other.m_sMsFormName;
  for (int i = 0; i < 4; ++i) m_oMargins[i] = other.m_oMargins[i];
  m_eType = other.m_eType;
  m_bFlaggedForDeletion = other.m_bFlaggedForDeletion;
  return *this;
}

bool PageSizeDictionaryEntry::operator==(PageSizeDictionaryEntry const& other) const {
  if (GetValueEnum() != other.GetValueEnum() || !SameMillimetres(m_oWidth, other.m_oWidth) ||
      !SameMillimetres(m_oLength, other.m_oLength))
    return false;
  for (int i = 0; i < 4; ++i)
    if (!SameMillimetres(m_oMargins[i], other.m_oMargins[i])) return false;
  return m_oDisplayUnits == other.m_oDisplayUnits && m_sDefaultDisplayString.Compare(other.m_sDefaultDisplayString) == 0 &&
         m_sOverrideDisplayString.Compare(other.m_sOverrideDisplayString) == 0 && m_lMsId == other.m_lMsId &&
         m_sMsFormName.Compare(other.m_sMsFormName) == 0 && m_eType == other.m_eType &&
         m_bFlaggedForDeletion == other.m_bFlaggedForDeletion;
}

void PageSizeDictionaryEntry::GetMargins(Dimension& margin1, Dimension& margin2, Dimension& margin3,
                                         Dimension& margin4) const {
  margin1 = m_oMargins[0];
  margin2 = m_oMargins[1];
  margin3 = m_oMargins[2];
  margin4 = m_oMargins[3];
}

void PageSizeDictionaryEntry::SetDimensions(Dimension const& width, Dimension const& length) {
  m_oWidth = width;
  m_oLength = length;
  if (m_oLength < m_oWidth) std::swap(m_oWidth, m_oLength);
}

void PageSizeDictionaryEntry::SetMargins(Dimension const& margin1, Dimension const& margin2, Dimension const& margin3,
                                         Dimension const& margin4) {
  m_oMargins[0] = margin1;
  m_oMargins[1] = margin2;
  m_oMargins[2] = margin3;
  m_oMargins[3] = margin4;
}

CXString PageSizeDictionaryEntry::GetPageSizeStringFromDimensions(Dimension const& width, Dimension const& length,
                                                                  ValueId const& displayUnits, bool localized) {
  Dimension smaller = width, larger = length;
  if (larger < smaller) std::swap(smaller, larger);
  bool inches;
  if (displayUnits.GetValueEnum() == DataModelIds::VE_DRV_UNITS_INCHES_7492)
    inches = true;
  else if (displayUnits.GetValueEnum() == DataModelIds::VE_DRV_UNITS_MILLIMETERS_7491)
    inches = false;
  else
    inches = OperatingSystem().UseEnglishPaperSizes();
  if (!inches)
    return Fill(kMillimetresFormatText, u"%s x %s mm",
                smaller.GetStringValue(Dimension::MMs, 0, kRoundingThreshold, true, localized),
                larger.GetStringValue(Dimension::MMs, 0, kRoundingThreshold, true, localized), localized);
  return Fill(kInchesFormatText, u"%s x %s",
              SnappedToTenthOfAnInch(smaller).GetStringValue(Dimension::Inches, 2, kRoundingThreshold, true, localized),
              SnappedToTenthOfAnInch(larger).GetStringValue(Dimension::Inches, 2, kRoundingThreshold, true, localized),
              localized);
}
