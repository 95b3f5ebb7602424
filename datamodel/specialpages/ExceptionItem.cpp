// ExceptionItem: reading and writing an exception's pages, creating a new exception from a
// collection, and comparing exceptions.
#include "ExceptionItem.h"

#include "ExceptionSummaryItem.h"
#include "SpecialPageFeatures.h"
#include "SpecialPagesSummaryItemList.h"
#include "SpecialPagesThrow.h"
#include "TalmoThrow.h"

using namespace special_pages;

namespace {

constexpr WCHAR kSource[] = u"datamodel\\specialpages\\exceptionitem";

/// Refuses `count` ranges for one exception when they are more than it may hold.
void CheckRangeCount(std::size_t count, WCHAR const* function) {
  if (count <= ExceptionItem::kMaxPageRanges) return;
  TLM_THROW_EXCEPTION(ExceptionMaximumSpecialPageItemsExceeded, function,
                      u"an exception of the settings holds %lu page ranges, more than the %lu one exception may hold",
                      static_cast<unsigned long>(count), static_cast<unsigned long>(ExceptionItem::kMaxPageRanges));
}

FeatureIdWithContext CheckedPath(FeatureIdWithContext const& path) {
  if (path.IsFeatJob() || path.GetFeatureId().GetFeatureEnum() != kPageOverrides)
    TLM_THROW_SPECIAL_PAGES(ExceptionInappropriateAttributeId, kSource, 39, u"ExceptionItem::ExceptionItem");
  return path;
}

}  // namespace

Settings::SettingsList ExceptionItem::AsSettingsList(FeaturesToExclude const& features) {
  Settings::SettingsList list;
  for (Settings::SharedAttributeId const& feature : features) {
    if (feature.Get()->GetAttributeIdType() != AttributeId::AIE_FEATUREID) continue;
    list.push_back(Settings::SharedPath(new FeatureIdWithContext(static_cast<FeatureId const&>(*feature.Get()))));
  }
  return list;
}

ExceptionItem::ExceptionItem(Settings& settings, FeatureIdWithContext const& path)
    : SpecialPageItem(settings, CheckedPath(path), DeriveIndexInSettingsFromFeatureIdWithContext(path)) {
  ReinitializeFromSettings();
}

ExceptionItem::ExceptionItem(Settings& settings, std::uint32_t index)
    : SpecialPageItem(settings, ItemPath(kPageOverrides, index), index) {
  ReinitializeFromSettings();
}

ExceptionItem::ExceptionItem(FeatureIdWithContext const& sourcePath, Settings& settings,
                             std::vector<PageRange> const& ranges, FeaturesToExclude const& featuresToExclude)
    : SpecialPageItem(settings, ItemPath(kPageOverrides, settings.GetListValueCount(PathOf(kPageOverrides))),
                      settings.GetListValueCount(PathOf(kPageOverrides))),
      m_ranges(ranges) {
  CheckRangeCount(m_ranges.GetSize(), u"ExceptionItem::ExceptionItem");
  Settings::SettingsList const excluded = AsSettingsList(featuresToExclude);
  settings.CopySettingsSubtree(sourcePath, GetFeatureIdWithContext(), &excluded);
  std::vector<RangeOfInteger> stored;
  GetPageRangesAsRangeOfInteger(stored);
  settings.SetRangeOfIntegerList(PagesPath(GetIndexInSettings()), stored);
}

ExceptionItem::~ExceptionItem() = default;

SharedPtr<ExceptionItem> ExceptionItem::CreateCopyButWithDifferentRanges(FeatureIdWithContext const& sourcePath,
                                                                         Settings& settings,
                                                                         std::vector<PageRange> const& ranges,
                                                                         FeaturesToExclude const& featuresToExclude) {
  return SharedPtr<ExceptionItem>(new ExceptionItem(sourcePath, settings, ranges, featuresToExclude));
}

FeatureIdWithContext ExceptionItem::PagesPath(std::uint32_t index) { return Below(ItemPath(kPageOverrides, index), {kPages}); }

void ExceptionItem::ReinitializeFromSettings() {
  std::vector<RangeOfInteger> stored;
  if (GetSettings().GetRangeOfIntegerList(PagesPath(GetIndexInSettings()), stored) != Settings::SETTING_SPECIFIED)
    TLM_THROW_SPECIAL_PAGES(ExceptionFeatureNotFound, kSource, 332, u"ExceptionItem::ReinitializeFromSettings");
  // Bounded before anything is built from them: settings from outside may bring any number.
  CheckRangeCount(stored.size(), u"ExceptionItem::ReinitializeFromSettings");
  m_ranges.Clear();
  m_ranges.AddPageRanges(stored);
  SetProcessingStatus(PS_UNCHANGED);
}

void ExceptionItem::GetPageRangesAsRangeOfInteger(std::vector<RangeOfInteger>& out) const {
  out.clear();
  for (PageRange const& range : m_ranges.GetRanges()) out.push_back(ExceptionItemPageRangeList::StoredFromPageRange(range));
}

void ExceptionItem::UpdatePageRangesInSettings() {
  FeatureIdWithContext const pages = PagesPath(GetIndexInSettings());
  GetSettings().DeleteAllListItems(pages);
  std::vector<RangeOfInteger> stored;
  GetPageRangesAsRangeOfInteger(stored);
  GetSettings().SetRangeOfIntegerList(pages, stored);
}

void ExceptionItem::AddPageRanges(std::vector<PageRange> const& ranges) {
  ExceptionItemPageRangeList grown(m_ranges);
  grown.AddPageRanges(ranges);
  CheckRangeCount(grown.GetSize(), u"ExceptionItem::AddPageRanges");
  m_ranges = std::move(grown);
  UpdatePageRangesInSettings();
  SetProcessingStatus(PS_MODIFIED);
}

bool ExceptionItem::RemovePages(std::vector<PageRange> const& ranges) {
  if (!m_ranges.RemovePages(ranges)) return false;
  UpdatePageRangesInSettings();
  SetProcessingStatus(m_ranges.GetSize() > 0 ? PS_MODIFIED : PS_TO_BE_DELETED);
  return true;
}

bool ExceptionItem::AreSettingsTheSameExceptFor(FeatureIdWithContext const& path,
                                                FeaturesToExclude const& features) const {
  FeaturesToExclude ignored = features;
  ignored.push_back(Settings::SharedAttributeId(new FeatureId(GetPageRangeFeatureIdRef())));
  return GetSettings().AreSettingValuesEqual(GetFeatureIdWithContext(), path, ignored);
}

void ExceptionItem::AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& list) {
  for (PageRange const& range : m_ranges.GetRanges()) list.AddSummaryItem(std::make_unique<ExceptionSummaryItem>(*this, range));
}

CXString ExceptionItem::GetDumpDisplayString(bool verbose) const {
  CXString const ranges = m_ranges.GetDumpDisplayString(verbose);
  CXString const base = SpecialPageItem::GetDumpDisplayString(verbose);
  CXString text;
  text.Format(u"ExceptionItem - Page Range(s) %s for %s", static_cast<LPCWSTR>(ranges), static_cast<LPCWSTR>(base));
  return text;
}

FeatureId const& ExceptionItem::GetRootFeatureIdRef() {
  return FeatureId::GetConstantFeatureId(static_cast<DataModelIds::tagFeatureEnum>(kPageOverrides));
}

FeatureIdWithContext const& ExceptionItem::GetRootFeatureIdWithContextRef() {
  return FeatureIdWithContext::GetConstantFeatureIdWithContext(static_cast<DataModelIds::tagFeatureEnum>(kPageOverrides));
}

FeatureId const& ExceptionItem::GetPageRangeFeatureIdRef() {
  return FeatureId::GetConstantFeatureId(static_cast<DataModelIds::tagFeatureEnum>(kPages));
}

FeatureIdWithContext const& ExceptionItem::GetLocationFeatureRelativeIdWithContextRef() {
  return FeatureIdWithContext::GetConstantFeatureIdWithContext(static_cast<DataModelIds::tagFeatureEnum>(kPages));
}

void ExceptionItem::GetFeaturesToObserveRef(std::vector<FeatureIdWithContext>& out) {
  out.clear();
  out.push_back(Below(PathOf(kPageOverrides), {kWildcard, kPages}));
}

void ExceptionItem::GetPagesFromSettingsItem(Settings const& settings, std::uint32_t index, std::vector<PageRange>& out) {
  out.clear();
  std::vector<RangeOfInteger> stored;
  if (settings.GetRangeOfIntegerList(PagesPath(index), stored) != Settings::SETTING_SPECIFIED) return;
  for (RangeOfInteger const& range : stored) out.push_back(ExceptionItemPageRangeList::PageRangeFromStored(range));
}
