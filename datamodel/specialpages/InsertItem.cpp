// InsertItem: reading and writing an insert's placements, making a new insert from a
// collection, merging an older duplicate's placements, and comparing inserts.
#include "InsertItem.h"

#include "ExceptionItem.h"
#include "InsertPageMapper.h"
#include "InsertSummaryItem.h"
#include "SelectedSpecialPageItems.h"
#include "SpecialPageFeatures.h"
#include "SpecialPagesSummaryItemList.h"
#include "SpecialPagesThrow.h"

using namespace special_pages;

namespace {

// Keeps an insert's placements in step in three places: the insert's own list, the page mapper it
// shares with other inserts, and the stored placement list. Placements are read from the settings
// on construction, or made by AddPages for a new copy; a new one goes to the mapper first, since
// that settles its order, and then into the settings. Removing a placement changes only the list,
// the mapper and the status; the stored entries follow when UpdatePagesInSettings runs. An item
// that stores one page and count at its own level is given a placement list when it is read.
constexpr WCHAR kSource[] = u"datamodel\\specialpages\\insertitem";

FeatureIdWithContext CheckedPath(FeatureIdWithContext const& path) {
  // A job path is turned away before its feature id is asked for. The check runs in the base class
  // initialiser, so no item is built on a path outside insert-sheet.
  if (path.IsFeatJob() || path.GetFeatureId().GetFeatureEnum() != kInsertSheet)
    TLM_THROW_SPECIAL_PAGES(ExceptionInappropriateAttributeId, kSource, 58, u"InsertItem::InsertItem");
  return path;
}

/// insert-sheet[index] / tlmd-page-inserts-pages-col[entry] / `feature`.
FeatureIdWithContext EntryPath(std::uint32_t index, std::uint32_t entry, LONG feature) {
  FeatureIdWithContext path = ItemPath(kInsertSheet, index);
  path.PushFeature(Feature(kInsertPagesCol), ListOfValuesItemId(entry));
  path.PushFeature(Feature(feature));
  return path;
}

/// The value, or 0 when it is not stored: the new layout's values are read without a test.
int IntegerAt(Settings const& settings, FeatureIdWithContext const& path) {
  int value = 0;
  settings.GetIntegerValue(path, value);
  return value;
}

/// The item-level page and count of an older item; ExceptionFeatureNotFound unless both are there.
void ReadOlderPlacement(Settings const& settings, std::uint32_t index, int& page, int& count, int line,
                        WCHAR const* function) {
  FeatureIdWithContext const item = ItemPath(kInsertSheet, index);
  // The count is read only if the page was there. The caller passes its own line and function, so
  // the exception names the reader that failed.
  if (settings.GetIntegerValue(Below(item, {kInsertAfterPageNumber}), page) != Settings::SETTING_SPECIFIED ||
      settings.GetIntegerValue(Below(item, {kInsertCount}), count) != Settings::SETTING_SPECIFIED)
    TLM_THROW_SPECIAL_PAGES(ExceptionFeatureNotFound, kSource, line, function);
}

void WriteEntry(Settings& settings, std::uint32_t index, std::uint32_t entry, std::uint32_t page, std::uint32_t count,
                std::int32_t order) {
  settings.SetIntegerValue(EntryPath(index, entry, kInsertAfterPageNumber), static_cast<int>(page));
  settings.SetIntegerValue(EntryPath(index, entry, kInsertCount), static_cast<int>(count));
  settings.SetIntegerValue(EntryPath(index, entry, kInsertAfterIndex), order);
}

}  // namespace

InsertItem::InsertItem(Settings& settings, FeatureIdWithContext const& path, InsertPageMapper& mapper)
    : SpecialPageItem(settings, CheckedPath(path), DeriveIndexInSettingsFromFeatureIdWithContext(path)),
      m_mapper(&mapper) {
  // This comes after m_mapper is set, because reading the placements adds them to the mapper. The
  // mapper is held by address and must stay alive while the insert uses it.
  ReinitializeFromSettings();
}

InsertItem::InsertItem(Settings& settings, std::uint32_t index, InsertPageMapper& mapper)
    : SpecialPageItem(settings, ItemPath(kInsertSheet, index), index), m_mapper(&mapper) {
  ReinitializeFromSettings();
}

// The count taken before the copy is the new item's index: with three inserts stored, indexes 0 to
// 2 are taken and the copy becomes item 3. Nothing is read back from the copy, so m_placements
// stays empty until AddPages is called, as both factory functions do.
InsertItem::InsertItem(FeatureIdWithContext const& sourcePath, Settings& settings, InsertPageMapper& mapper,
                       FeaturesToExclude const& excluded)
    : SpecialPageItem(settings, ItemPath(kInsertSheet, settings.GetListValueCount(PathOf(kInsertSheet))),
                      settings.GetListValueCount(PathOf(kInsertSheet))),
      m_mapper(&mapper) {
  Settings::SettingsList const left = ExceptionItem::AsSettingsList(excluded);
  settings.CopySettingsSubtree(sourcePath, GetFeatureIdWithContext(), &left);
  // The collection may have been left unspecified after an earlier add; the new insert is not.
  settings.SetIsSpecified(GetFeatureIdWithContext(), true);
}

InsertItem::~InsertItem() = default;

SharedPtr<InsertItem> InsertItem::CreateCopyButWithDifferentPages(FeatureIdWithContext const& sourcePath,
                                                                  Settings& settings,
                                                                  std::vector<std::uint32_t> const& pages,
                                                                  int quantity, InsertPageMapper& mapper,
                                                                  FeaturesToExclude const& excluded) {
  SharedPtr<InsertItem> created(new InsertItem(sourcePath, settings, mapper, excluded));
  created.Get()->AddPages(pages, quantity);
  return created;
}

SharedPtr<InsertItem> InsertItem::CreateCopyButWithDifferentPages(FeatureIdWithContext const& sourcePath,
                                                                  Settings& settings,
                                                                  SelectedSpecialPageItems& selection, int quantity,
                                                                  InsertPageMapper& mapper,
                                                                  FeaturesToExclude const& excluded) {
  SharedPtr<InsertItem> created(new InsertItem(sourcePath, settings, mapper, excluded));
  created.Get()->AddPages(selection, quantity);
  return created;
}

FeatureIdWithContext InsertItem::PlacementsPath(std::uint32_t index) {
  return Below(ItemPath(kInsertSheet, index), {kInsertPagesCol});
}

// Each stored entry becomes a placement whose settings index is its position j in the list.
// Without a list the item-level values are used: page 4 with count 2 gives one placement at index
// 0, last after page 4, and a stored list with that single entry.
void InsertItem::ReinitializeFromSettings() {
  Settings& settings = GetSettings();
  std::uint32_t const index = GetIndexInSettings();
  FeatureIdWithContext const placements = PlacementsPath(index);
  if (settings.IsSettingSpecified(placements)) {
    unsigned int const count = settings.GetListValueCount(placements);
    for (std::uint32_t j = 0; j < count; ++j) {
      SharedInsertPageMappingItem placement(new InsertPageMappingItem(
          *this, static_cast<std::uint32_t>(IntegerAt(settings, EntryPath(index, j, kInsertAfterPageNumber))),
          static_cast<std::uint32_t>(IntegerAt(settings, EntryPath(index, j, kInsertCount))), j,
          IntegerAt(settings, EntryPath(index, j, kInsertAfterIndex))));
      m_mapper->AddInsert(placement);
      m_placements.push_back(placement);
    }
  } else {
    int page = 0, count = 0;
    ReadOlderPlacement(settings, index, page, count, 412, u"InsertItem::ReinitializeFromSettings");
    SharedInsertPageMappingItem placement(new InsertPageMappingItem(*this, static_cast<std::uint32_t>(page),
                                                                    static_cast<std::uint32_t>(count), 0, -1));
    m_mapper->AddInsert(placement);
    m_placements.push_back(placement);
    // Written only once the mapper has the placement, since it was made with order -1. With entry
    // 0 stored, UpdatePageIndex and later appends work as for an insert that had a list.
    WriteEntry(settings, index, 0, placement.Get()->GetAfterPage(), placement.Get()->GetQuantity(),
               placement.Get()->GetOrder());
  }
  SetProcessingStatus(PS_UNCHANGED);
}

// A page listed twice gets two placements. Order -1 asks for the last place after the page, and
// settings index 0 is provisional: AddPageDataToSettings replaces it with the entry's real
// position.
void InsertItem::AddPages(std::vector<std::uint32_t> const& pages, int quantity) {
  for (std::uint32_t page : pages) {
    SharedInsertPageMappingItem placement(
        new InsertPageMappingItem(*this, page, static_cast<std::uint32_t>(quantity), 0, -1));
    m_mapper->AddInsert(placement);
    m_placements.push_back(placement);
    AddPageDataToSettings(*placement.Get());
  }
}

void InsertItem::AddPages(SelectedSpecialPageItems& selection, int quantity) {
  selection.ResetIndex();
  while (selection.HasMoreSelectedItems()) {
    auto const* line = dynamic_cast<InsertSummaryItem const*>(&selection.GetNextSelectedItem());
    if (line == nullptr) continue;
    InsertPageMappingItem const& old = *line->GetMappingItem().Get();
    SharedInsertPageMappingItem placement(new InsertPageMappingItem(
        *this, old.GetAfterPage(), static_cast<std::uint32_t>(quantity), 0, old.GetOrder()));
    m_mapper->AddInsert(placement);
    m_placements.push_back(placement);
    AddPageDataToSettings(*placement.Get());
    // The placement took its old place; those behind it move down one, so that no two
    // placements after the page share an order.
    InsertPageMapper::Placements const& after = m_mapper->GetInsertsAfterPage(old.GetAfterPage());
    // The search is by identity, because several placements can share a page. For example, a new
    // placement of order 1 among orders 0, 1 and 2 is found at position 1; renumbering from
    // position 2 gives the two behind it orders 2 and 3.
    std::size_t position = 0;
    while (position < after.size() && after[position].Get() != placement.Get()) ++position;
    m_mapper->RenumberFrom(old.GetAfterPage(), position + 1);
  }
}

void InsertItem::AddPageDataToSettings(InsertPageMappingItem& placement) {
  std::uint32_t const index = GetIndexInSettings();
  FeatureIdWithContext const placements = PlacementsPath(index);
  // A list that is not specified counts as empty, so the entry goes to 0; with two entries stored
  // it becomes entry 2.
  std::uint32_t const entry = GetSettings().IsSettingSpecified(placements) ? GetSettings().GetListValueCount(placements) : 0;
  WriteEntry(GetSettings(), index, entry, placement.GetAfterPage(), placement.GetQuantity(), placement.GetOrder());
  placement.SetSettingsIndex(entry);
}

void InsertItem::AddPageDataToSettings() {
  for (SharedInsertPageMappingItem const& placement : m_placements) AddPageDataToSettings(*placement.Get());
}

// The stored entry stays until UpdatePagesInSettings runs, so the settings indexes of the
// remaining placements still match and UpdatePageIndex can use them. The placement is found by
// identity, as another one may have the same page and count.
void InsertItem::DeletePageEntry(SharedInsertPageMappingItem const& placement) {
  m_mapper->DeleteInsert(placement);
  for (auto it = m_placements.begin(); it != m_placements.end(); ++it) {
    if (it->Get() != placement.Get()) continue;
    m_placements.erase(it);
    break;
  }
  // An insert without placements is only marked here; InsertList::WriteBackAndRebuild deletes it
  // from the settings.
  SetProcessingStatus(m_placements.empty() ? PS_TO_BE_DELETED : PS_MODIFIED);
}

void InsertItem::PromoteInsert(SharedInsertPageMappingItem const& placement) { m_mapper->PromoteInsert(placement); }

void InsertItem::DemoteInsert(SharedInsertPageMappingItem const& placement) { m_mapper->DemoteInsert(placement); }

void InsertItem::UpdatePageIndex(SharedInsertPageMappingItem const& placement) {
  InsertPageMappingItem const& item = *placement.Get();
  GetSettings().SetIntegerValue(EntryPath(GetIndexInSettings(), item.GetSettingsIndex(), kInsertAfterIndex),
                                item.GetOrder());
  SetProcessingStatus(PS_MODIFIED);
}

bool InsertItem::UpdatePagesInSettings() {
  // New and unchanged inserts already have their entries stored, and one marked for deletion goes
  // as a whole.
  if (GetProcessingStatus() != PS_MODIFIED) return false;
  // Without this the rewritten entries would be appended behind the old ones. When the placement
  // of entry 1 out of 0 to 2 has gone, the other two are written as 0 and 1 and their settings
  // indexes change to match.
  GetSettings().DeleteAllListItems(PlacementsPath(GetIndexInSettings()));
  AddPageDataToSettings();
  return true;
}

void InsertItem::AddLocationFeaturesForItemInSettings(std::uint32_t source) {
  Settings& settings = GetSettings();
  FeatureIdWithContext const sourcePlacements = PlacementsPath(source);
  if (!settings.IsSettingSpecified(sourcePlacements)) {
    int page = 0, count = 0;
    ReadOlderPlacement(settings, source, page, count, 690, u"InsertItem::AddLocationFeaturesForItemInSettings");
    // This gives the source a list of one entry, so the loop below handles both layouts.
    WriteEntry(settings, source, 0, static_cast<std::uint32_t>(page), static_cast<std::uint32_t>(count), 0);
  }
  unsigned int const g = settings.GetListValueCount(sourcePlacements);
  FeatureIdWithContext const own = PlacementsPath(GetIndexInSettings());
  // The own count is taken before the loop adds entries. With h = 2 and g = 3, source entries 0 to
  // 2 become entries 2 to 4 here.
  unsigned int const h = settings.IsSettingSpecified(own) ? settings.GetListValueCount(own) : 0;
  for (std::uint32_t k = 0; k < g; ++k) {
    auto const page = static_cast<std::uint32_t>(IntegerAt(settings, EntryPath(source, k, kInsertAfterPageNumber)));
    auto const count = static_cast<std::uint32_t>(IntegerAt(settings, EntryPath(source, k, kInsertCount)));
    // The source's stored order is not taken over: -1 puts the placement behind those already
    // after that page, where the old order could clash with theirs.
    SharedInsertPageMappingItem placement(new InsertPageMappingItem(*this, page, count, h + k, -1));
    m_mapper->AddInsert(placement);
    m_placements.push_back(placement);
    WriteEntry(settings, GetIndexInSettings(), h + k, page, count, placement.Get()->GetOrder());
  }
  SetProcessingStatus(PS_UNCHANGED);
}

bool InsertItem::AreSettingsTheSameExceptFor(FeatureIdWithContext other, FeaturesToExclude const& excluded) const {
  FeaturesToExclude ignored;
  for (Settings::SharedAttributeId const& setting : excluded) {
    AttributeId const* id = setting.Get();
    // Only entries typed as feature ids are carried over; null entries and other kinds of id do
    // not affect the comparison. The type test also makes the downcast below valid.
    if (id == nullptr || id->GetAttributeIdType() != AttributeId::AIE_FEATUREID) continue;
    ignored.push_back(Settings::SharedAttributeId(new FeatureId(static_cast<FeatureId const&>(*id))));
  }
  // Inserts that differ only in their pages must compare equal, or new pages would make a second
  // insert instead of joining the existing one.
  for (LONG feature : {kInsertAfterPageNumber, kInsertCount, kInsertPagesCol})
    ignored.push_back(Settings::SharedAttributeId(new FeatureId(Feature(feature))));
  return GetSettings().AreSettingValuesEqual(GetFeatureIdWithContext(), other, ignored);
}

// Each line shares the placement itself, so a selected line leads back through it to the insert
// that owns it.
void InsertItem::AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& list) {
  for (SharedInsertPageMappingItem const& placement : m_placements)
    list.AddSummaryItem(std::make_unique<InsertSummaryItem>(placement));
}

CXString InsertItem::GetDumpDisplayString(bool verbose) const {
  CXString const base = SpecialPageItem::GetDumpDisplayString(verbose);
  CXString text;
  text.Format(u"InsertItem page data for %s:\n", static_cast<LPCWSTR>(base));
  for (SharedInsertPageMappingItem const& placement : m_placements) {
    CXString const dump = placement.Get()->GetDumpDisplayString(verbose);
    CXString line;
    line.Format(u"\t%s\n", static_cast<LPCWSTR>(dump));
    text += line;
  }
  return text;
}

FeatureIdWithContext const& InsertItem::GetRootFeatureIdWithContextRef() {
  return FeatureIdWithContext::GetConstantFeatureIdWithContext(static_cast<DataModelIds::tagFeatureEnum>(kInsertSheet));
}

FeatureId const& InsertItem::GetRootFeatureIdRef() {
  return FeatureId::GetConstantFeatureId(static_cast<DataModelIds::tagFeatureEnum>(kInsertSheet));
}

FeatureId const& InsertItem::GetAfterPageFeatureIdRef() {
  return FeatureId::GetConstantFeatureId(static_cast<DataModelIds::tagFeatureEnum>(kInsertAfterPageNumber));
}

FeatureIdWithContext const& InsertItem::GetLocationFeatureRelativeIdWithContextRef() {
  return FeatureIdWithContext::GetConstantFeatureIdWithContext(
      static_cast<DataModelIds::tagFeatureEnum>(kInsertAfterPageNumber));
}

void InsertItem::GetFeaturesToObserveRef(std::vector<FeatureIdWithContext>& out) {
  // Whatever the caller had in the vector is dropped. The path pushed next has a wildcard for the
  // item index and ends at the item-level page number.
  out.clear();
  out.push_back(Below(PathOf(kInsertSheet), {kWildcard, kInsertAfterPageNumber}));
}
