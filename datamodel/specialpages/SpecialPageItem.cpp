// SpecialPageItem: the item's place in the settings, its text and the paper size it needs.
#include "SpecialPageItem.h"

#include "ListOfValuesItemId.h"
#include "Settings.h"
#include "SpecialPageFeatures.h"
#include "ValueId.h"

using namespace special_pages;

// Ties an item to its place in the settings by a feature path and a list index, and reads or
// writes the settings below that path. The index is either passed to the constructor or derived
// from the path's leaf when the path is replaced.
SpecialPageItem::SpecialPageItem(Settings& settings, FeatureIdWithContext const& path)
    : m_settings(settings), m_path(path) {}

SpecialPageItem::SpecialPageItem(Settings& settings, FeatureIdWithContext const& path, std::uint32_t index)
    : m_settings(settings), m_path(path), m_indexInSettings(index) {}

SpecialPageItem::~SpecialPageItem() = default;

// The settings reference cannot be rebound, so the item takes over path, index and status but
// keeps working on its own settings.
SpecialPageItem& SpecialPageItem::operator=(SpecialPageItem const& other) {
  if (this == &other) return *this;
  m_path = other.m_path;
  m_indexInSettings = other.m_indexInSettings;
  m_status = other.m_status;
  return *this;
}

void SpecialPageItem::SetFeatureIdWithContext(FeatureIdWithContext const& path) {
  m_path = path;
  m_indexInSettings = DeriveIndexInSettingsFromFeatureIdWithContext(path);
}

std::uint32_t SpecialPageItem::DeriveIndexInSettingsFromFeatureIdWithContext(FeatureIdWithContext const& path) {
  if (path.IsFeatJob()) return 0;
  AttributeId const& leaf = path.GetLeafAttributeId();
  // The type test must precede the cast to a list item id. Other leaves give 0, which is also the
  // index of a first list item, so 0 alone does not prove that the path names one.
  if (leaf.GetAttributeIdType() != AttributeId::AIE_LISTOFVALUESITEMID) return 0;
  return static_cast<ListOfValuesItemId const&>(leaf).GetItemIndex();
}

bool SpecialPageItem::EnsurePaperSizeIsSpecified(Dimension const& width, Dimension const& height) {
  ValueId media = Value(kUnspecifiedValue);
  // A specified medium is enough by itself, and no dimensions are then written.
  if (m_settings.GetOptionValue(Below(m_path, {kMedia}), media) == Settings::SETTING_SPECIFIED) return true;
  FeatureIdWithContext const x = Below(m_path, {kMediaCol, kMediaSize, kXDimension});
  FeatureIdWithContext const y = Below(m_path, {kMediaCol, kMediaSize, kYDimension});
  // Both dimensions must be specified; if just one is, both are overwritten with the given size.
  // The result is false exactly when the size had to be filled in.
  if (m_settings.IsSettingSpecified(x) && m_settings.IsSettingSpecified(y)) return true;
  m_settings.SetDimensionValue(x, width);
  m_settings.SetDimensionValue(y, height);
  return false;
}

CXString SpecialPageItem::GetDumpDisplayString(bool) const {
  WCHAR const* suffix = u"";
  switch (m_status) {
    case PS_UNCHANGED: suffix = u" [UNCHANGED]"; break;
    case PS_NEW: suffix = u" [NEW]"; break;
    case PS_MODIFIED: suffix = u" [MODIFIED]"; break;
    case PS_TO_BE_DELETED: suffix = u" [TO BE DELETED]"; break;
  }
  CXString path = m_path.GetDumpDisplayString();
  CXString text;
  text.Format(u"Settings Index: %ld, %s%s", static_cast<long>(m_indexInSettings), static_cast<LPCWSTR>(path), suffix);
  return text;
}
