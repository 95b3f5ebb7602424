// CoverItem: a cover's place in the settings, whether it is blank, and its comparisons.
#include "CoverItem.h"

#include "Settings.h"
#include "SpecialPageFeatures.h"
#include "ValueId.h"

using namespace special_pages;

CoverItem::CoverItem(Settings& settings, FeatureIdWithContext const& path, Which_Cover_Enum which)
    : SpecialPageItem(settings, path, 0), m_which(which) {}

CoverItem::~CoverItem() = default;

// Takes over the side as well as the base part, so assigning a back cover to an item that stood
// for the front turns it into a back cover. Covers relies on this copy to put an item back to its
// initial state.
CoverItem& CoverItem::operator=(CoverItem const& other) {
  SpecialPageItem::operator=(other);
  m_which = other.m_which;
  return *this;
}

bool CoverItem::IsCoverBlank() const {
  ValueId type = Value(kUnspecifiedValue);
  // Any state but specified ends here, so a value that is stored but not marked as specified still
  // counts as blank, whatever it says.
  if (GetSettings().GetOptionValue(Below(GetFeatureIdWithContext(), {kCoverType}), type) != Settings::SETTING_SPECIFIED)
    return true;
  return type.GetValueEnum() == kPrintNone;
}

// The path comes from the side alone, not from the path given to the constructor. Any value other
// than WCE_FRONT_COVER gives the back cover.
FeatureIdWithContext const& CoverItem::GetRootFeatureIdWithContext() const {
  return FeatureIdWithContext::GetConstantFeatureIdWithContext(
      static_cast<DataModelIds::tagFeatureEnum>(m_which == WCE_FRONT_COVER ? kCoverFront : kCoverBack));
}

FeatureId const& CoverItem::GetRootFeatureId() const {
  return FeatureId::GetConstantFeatureId(
      static_cast<DataModelIds::tagFeatureEnum>(m_which == WCE_FRONT_COVER ? kCoverFront : kCoverBack));
}

FeatureIdWithContext const& CoverItem::GetLocationFeatureRelativeIdWithContext() const {
  // The method returns a reference, so the empty path needs storage that outlives the call. Each
  // thread builds its own on first use.
  static thread_local FeatureIdWithContext const empty;
  return empty;
}

bool CoverItem::IsEqual(SpecialPageItem const& item) const {
  auto const* cover = dynamic_cast<CoverItem const*>(&item);
  return cover != nullptr && *this == *cover;
}

// An item of another type gives false in both directions, so false does not mean that the other
// item comes first.
bool CoverItem::LessThan(SpecialPageItem const& item) const {
  auto const* cover = dynamic_cast<CoverItem const*>(&item);
  return cover != nullptr && *this < *cover;
}

CXString CoverItem::GetDumpDisplayString(Which_Cover_Enum which) {
  return CXString(which == WCE_FRONT_COVER ? u"Front Cover" : u"Back Cover");
}

CXString CoverItem::GetDumpDisplayString(bool verbose) const {
  // The enum argument selects the static overload, not the virtual one that takes a bool.
  CXString const which = GetDumpDisplayString(m_which);
  CXString const base = SpecialPageItem::GetDumpDisplayString(verbose);
  CXString text;
  text.Format(u"CoverItem - '%s' for %s", static_cast<LPCWSTR>(which), static_cast<LPCWSTR>(base));
  return text;
}
