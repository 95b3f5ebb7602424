// SpecialPagesServices: the lists on demand, the change pattern around every change, the
// limited adds, reordering, deleting, undo, upgrades, the temporary collections, summaries and
// the print-instruction adjustments.
#include "SpecialPagesServices.h"

#include "CapabilitiesManager.h"
#include "CoverSummaryItem.h"
#include "Covers.h"
#include "DataModelFeatureServices.h"
#include "ExceptionList.h"
#include "ExceptionSummaryItem.h"
#include "InsertList.h"
#include "InsertSummaryItem.h"
#include "SelectedSpecialPageItems.h"
#include "SpecialPageFeatures.h"
#include "SpecialPagesSummaryItemList.h"
#include "SpecialPagesThrow.h"
#include "TransactionRef.h"

using namespace special_pages;

namespace {

// Owns the exception, insert and cover lists of one settings object and carries out the changes
// made to them. A typical change creates the lists it needs, opens a transaction, suspends the
// lists' registrations while it edits, lets them register again, notifies observers and only then
// keeps the transaction. That order matters: the lists do not react to half-done edits, and an
// exception before the last step undoes the whole change. Upgrades, temporary collections and
// print adjustments follow shorter forms without a transaction. Other settings are served by a
// second instance that shares the components.
constexpr WCHAR kSource[] = u"datamodel\\specialpages\\specialpagesservices";

}  // namespace

/// Takes the lists' change registrations away for a scope and gives them back however the scope
/// is left, so that a list operation that throws never leaves the lists deaf to later changes.
class SpecialPagesServices::Suspension {
 public:
  explicit Suspension(SpecialPagesServices& services) : m_services(services) {
    m_services.UnregisterForChangeNotifications();
  }
  // A copy would register the lists again at its own end, while the first scope still needs them
  // silent.
  Suspension(Suspension const&) = delete;
  Suspension& operator=(Suspension const&) = delete;
  // Works on the lists that exist at this moment: one created inside the scope is registered too,
  // and one dropped inside it is passed over.
  ~Suspension() { m_services.RegisterForChangeNotifications(); }

 private:
  SpecialPagesServices& m_services;
};

/// One transaction around a change of the lists, so that undo takes the whole change back; a
/// change that throws before it is kept is undone as the data model undoes a failed change.
class SpecialPagesServices::ChangeTransaction {
 public:
  explicit ChangeTransaction(DataModelFeatureServices& services) : m_transaction(services.GetOpenTransactionRef()) {}
  ChangeTransaction(ChangeTransaction const&) = delete;
  ChangeTransaction& operator=(ChangeTransaction const&) = delete;
  ~ChangeTransaction() {
    // There may be no transaction at all, and one closed by Keep needs nothing more; only a change
    // left early goes on to the undo.
    if (!m_transaction || m_transaction->IsClosed()) return;
    // An exception is on its way out already; one from the undo must not replace it.
    try {
      m_transaction->Close(false);
    } catch (...) {
    }
  }
  // Has to be the last step that can throw work away: whatever observers do during the
  // notification before it still belongs to the transaction.
  void Keep() {
    if (m_transaction) m_transaction->Close(true);
  }

 private:
  std::unique_ptr<TransactionRef> m_transaction;
};

// Works on the components' own settings and builds all three lists at once. m_settings is read
// from m_components, so m_components has to stay the earlier declared member.
SpecialPagesServices::SpecialPagesServices(FeatureRefComponents const& components)
    : m_components(components), m_settings(m_components.GetSettings()) {
  GetOrCreateExceptions();
  GetOrCreateInserts();
  GetOrCreateCovers();
}

// Binds the same components to other settings and builds no list; each one comes into being when
// first asked for.
SpecialPagesServices::SpecialPagesServices(FeatureRefComponents const& components, Settings& settings)
    : m_components(components), m_settings(settings) {}

SpecialPagesServices::~SpecialPagesServices() {
  // The lists go in the reverse order of their creation, whatever order the members are declared
  // in.
  m_covers.reset();
  m_inserts.reset();
  m_exceptions.reset();
}

// ---- Lists -----------------------------------------------------------------------------------

void SpecialPagesServices::GetOrCreateCovers() {
  if (!m_covers) m_covers = std::make_unique<Covers>(m_components.GetDataModelFeatureServices(), m_settings);
}

void SpecialPagesServices::GetOrCreateExceptions() {
  if (m_exceptions) return;
  m_exceptions = std::make_unique<ExceptionList>(m_components.GetDataModelFeatureServices(), m_settings);
}

void SpecialPagesServices::GetOrCreateInserts() {
  if (m_inserts) return;
  // The list is filled while still local. If the rebuild throws, m_inserts stays null and the next
  // call starts over instead of finding a half-filled list.
  auto inserts = std::make_unique<InsertList>(m_components.GetDataModelFeatureServices(), m_settings);
  inserts->ReinitializeFromSettings();
  m_inserts = std::move(inserts);
}

Covers& SpecialPagesServices::GetCovers() {
  GetOrCreateCovers();
  return *m_covers;
}

ExceptionList& SpecialPagesServices::GetExceptions() {
  GetOrCreateExceptions();
  return *m_exceptions;
}

InsertList& SpecialPagesServices::GetInserts() {
  GetOrCreateInserts();
  return *m_inserts;
}

void SpecialPagesServices::UnregisterForChangeNotifications() {
  // Lists are made on demand, so any of the three may be null here and in the counterpart below.
  if (m_exceptions) m_exceptions->UnregisterForChangeNotifications();
  if (m_inserts) m_inserts->UnregisterForChangeNotifications();
  if (m_covers) m_covers->UnregisterForChangeNotifications();
}

void SpecialPagesServices::RegisterForChangeNotifications() {
  if (m_exceptions) m_exceptions->RegisterForChangeNotifications();
  if (m_inserts) m_inserts->RegisterForChangeNotifications();
  if (m_covers) m_covers->RegisterForChangeNotifications();
}

void SpecialPagesServices::NotifySpecialPagesChanges() { m_components.GetDataModelFeatureServices().NotifyObservers(); }

ListOfFeaturesRef SpecialPagesServices::GetSpecialPageFeatureRef(SpecialPageItem const& item) {
  // The components are put together anew around m_settings, because this object may be bound to
  // settings other than those the components came with.
  FeatureRefComponents const own(m_components.GetDataModelFeatureServices(), m_settings,
                                 m_components.GetFeaturePolicies(), m_components.GetCapabilitiesManager(),
                                 m_components.GetDefaultSettings());
  return ListOfFeaturesRef(own, item.GetFeatureIdWithContext());
}

ListOfFeaturesRef SpecialPagesServices::GetSpecialPageFeatureRef(SpecialPageSummaryItem const& line) {
  return GetSpecialPageFeatureRef(line.GetSpecialPageItem());
}

// ---- Limited adds and edits ------------------------------------------------------------------

void SpecialPagesServices::AddExceptions(std::vector<PageRange> const& ranges, std::uint32_t maximum) {
  GetOrCreateExceptions();
  ChangeTransaction transaction(m_components.GetDataModelFeatureServices());
  {
    Suspension suspended(*this);
    m_exceptions->AddExceptions(ranges);
    // Clearing the temporary collection's specified state lies inside the transaction, so an undo
    // covers it together with the added exceptions.
    m_settings.SetIsSpecified(PathOf(kPageOverridesTemp), false);
  }
  // The inner scope has ended, so the lists are registered again before observers are notified.
  NotifySpecialPagesChanges();
  transaction.Keep();
  // The transaction is already kept, so the throw reports the excess without taking the ranges
  // back. With a maximum of 50 and a total of 51 the caller gets the exception and the 51 ranges
  // stay.
  if (m_exceptions->GetTotalPageRanges() > maximum)
    TLM_THROW_SPECIAL_PAGES(ExceptionMaximumSpecialPageItemsExceeded, kSource, 205,
                            u"SpecialPagesServices::AddExceptions");
}

void SpecialPagesServices::EditAndCreateExceptions(SelectedSpecialPageItems& selection,
                                                   std::vector<PageRange> const& ranges, std::uint32_t maximum) {
  GetOrCreateExceptions();
  ChangeTransaction transaction(m_components.GetDataModelFeatureServices());
  {
    Suspension suspended(*this);
    m_exceptions->EditAndCreateExceptions(selection, ranges);
    m_settings.SetIsSpecified(PathOf(kPageOverridesTemp), false);
  }
  NotifySpecialPagesChanges();
  transaction.Keep();
  // As in AddExceptions, the edit is already kept when the limit is reported.
  if (m_exceptions->GetTotalPageRanges() > maximum)
    TLM_THROW_SPECIAL_PAGES(ExceptionMaximumSpecialPageItemsExceeded, kSource, 241,
                            u"SpecialPagesServices::EditAndCreateExceptions");
}

void SpecialPagesServices::AddInserts(std::vector<std::uint32_t> const& pages, std::uint32_t maximum) {
  GetOrCreateInserts();
  // Checked before the transaction opens, so a refused add changes nothing. With 48 inserts and a
  // maximum of 50, two pages pass and three throw.
  if (pages.size() + m_inserts->GetTotalInserts() > maximum)
    TLM_THROW_SPECIAL_PAGES(ExceptionMaximumSpecialPageItemsExceeded, kSource, 272, u"SpecialPagesServices::AddInserts");
  ChangeTransaction transaction(m_components.GetDataModelFeatureServices());
  {
    Suspension suspended(*this);
    m_inserts->AddInserts(pages);
    m_settings.SetIsSpecified(PathOf(kInsertSheetTemp), false);
  }
  NotifySpecialPagesChanges();
  transaction.Keep();
}

void SpecialPagesServices::EditAndCreateInserts(SelectedSpecialPageItems& selection,
                                                std::vector<std::uint32_t> const& pages, std::uint32_t maximum) {
  GetOrCreateInserts();
  // The pages are counted on top of the present total, which is taken before the edit touches the
  // selected inserts.
  if (pages.size() + m_inserts->GetTotalInserts() > maximum)
    TLM_THROW_SPECIAL_PAGES(ExceptionMaximumSpecialPageItemsExceeded, kSource, 303,
                            u"SpecialPagesServices::EditAndCreateInserts");
  ChangeTransaction transaction(m_components.GetDataModelFeatureServices());
  {
    Suspension suspended(*this);
    m_inserts->EditAndCreateInserts(selection, pages);
    m_settings.SetIsSpecified(PathOf(kInsertSheetTemp), false);
  }
  NotifySpecialPagesChanges();
  transaction.Keep();
}

// ---- Reordering ------------------------------------------------------------------------------

bool SpecialPagesServices::SelectsInsertsOnly(SelectedSpecialPageItems& selection) {
  // The order of the tests matters: the first line may be read only when something is selected,
  // and it speaks for the others only when all are of one type.
  return selection.AreAnySelected() && selection.AreItemsOfOneType() &&
         selection.GetFirstSelectedItem().GetSamePageOrderEnum() == SpecialPageSummaryItem::OE_INSERT;
}

bool SpecialPagesServices::AreSelectedInsertsPromotable(SelectedSpecialPageItems& selection) {
  if (!SelectsInsertsOnly(selection)) return false;
  return GetInserts().AreSelectedInsertsPromotable(selection);
}

bool SpecialPagesServices::AreSelectedInsertsDemotable(SelectedSpecialPageItems& selection) {
  if (!SelectsInsertsOnly(selection)) return false;
  return GetInserts().AreSelectedInsertsDemotable(selection);
}

void SpecialPagesServices::PromoteInserts(SelectedSpecialPageItems& selection) {
  // Any other selection is dropped silently, before a transaction is opened or observers are
  // notified.
  if (!SelectsInsertsOnly(selection)) return;
  GetOrCreateInserts();
  ChangeTransaction transaction(m_components.GetDataModelFeatureServices());
  {
    Suspension suspended(*this);
    m_inserts->PromoteInserts(selection);
  }
  NotifySpecialPagesChanges();
  transaction.Keep();
}

void SpecialPagesServices::DemoteInserts(SelectedSpecialPageItems& selection) {
  if (!SelectsInsertsOnly(selection)) return;
  GetOrCreateInserts();
  ChangeTransaction transaction(m_components.GetDataModelFeatureServices());
  {
    Suspension suspended(*this);
    m_inserts->DemoteInserts(selection);
  }
  NotifySpecialPagesChanges();
  transaction.Keep();
}

// ---- Deleting --------------------------------------------------------------------------------

void SpecialPagesServices::DeleteItems(SelectedSpecialPageItems& selection) {
  GetOrCreateExceptions();
  GetOrCreateInserts();
  GetOrCreateCovers();
  // The pointers refer to the lines of the selection and own nothing; the selection has to stay
  // alive until the deletes are done.
  std::vector<ExceptionSummaryItem const*> exceptions;
  SelectedSpecialPageItems inserts;
  std::vector<CoverSummaryItem const*> covers;
  // The selection carries its own read position, so the walk has to start by resetting it.
  selection.ResetIndex();
  while (selection.HasMoreSelectedItems()) {
    SpecialPageSummaryItem const& line = selection.GetNextSelectedItem();
    if (auto const* exception = dynamic_cast<ExceptionSummaryItem const*>(&line))
      exceptions.push_back(exception);
    else if (line.GetSamePageOrderEnum() == SpecialPageSummaryItem::OE_INSERT)
      inserts.AddSelectedItem(line);
    else if (auto const* cover = dynamic_cast<CoverSummaryItem const*>(&line))
      covers.push_back(cover);
  }
  bool deleted = false;
  ChangeTransaction transaction(m_components.GetDataModelFeatureServices());
  {
    Suspension suspended(*this);
    // The call stands left of the or on purpose: with deleted first, a true value would
    // short-circuit and the later lists would never delete their lines.
    deleted = m_exceptions->DeleteItems(exceptions) || deleted;
    deleted = m_inserts->DeleteItems(inserts) || deleted;
    deleted = m_covers->DeleteItems(covers) || deleted;
  }
  // Observers are left alone when no list deleted anything; the transaction is closed as kept
  // either way.
  if (deleted) NotifySpecialPagesChanges();
  transaction.Keep();
}

void SpecialPagesServices::RemovePagesFromExceptions(std::vector<PageRange> const& ranges) {
  GetOrCreateExceptions();
  ChangeTransaction transaction(m_components.GetDataModelFeatureServices());
  {
    Suspension suspended(*this);
    // Each exception gives up the given pages first; those left empty are removed together
    // afterwards, so this loop can run by index.
    for (std::size_t i = 0; i < m_exceptions->GetSize(); ++i) m_exceptions->GetItem(i).RemovePages(ranges);
    // No lines of their own: the exceptions left without pages go, and the list is rebuilt.
    m_exceptions->DeleteItems({});
  }
  NotifySpecialPagesChanges();
  transaction.Keep();
}

// Runs a caller's change on the settings inside one transaction. Unlike the list operations it
// suspends nothing, so registered lists can follow the change. An exception from the callback
// leaves before Keep and undoes it.
void SpecialPagesServices::ChangeSettings(std::function<void(Settings&)> const& change) {
  GetOrCreateCovers();
  ChangeTransaction transaction(m_components.GetDataModelFeatureServices());
  change(m_settings);
  // The covers hear of their collections inside the change, so the option they set is part of it.
  NotifySpecialPagesChanges();
  transaction.Keep();
}

void SpecialPagesServices::DeleteCover(SpecialPageItem const& cover) {
  GetOrCreateCovers();
  ChangeTransaction transaction(m_components.GetDataModelFeatureServices());
  {
    Suspension suspended(*this);
    // Taken by reference from the caller and handed on as it is; the deletion, like the others,
    // runs with the registrations suspended.
    m_covers->DeleteItem(cover);
  }
  NotifySpecialPagesChanges();
  transaction.Keep();
}

void SpecialPagesServices::DeleteAllItems() {
  GetOrCreateExceptions();
  GetOrCreateInserts();
  GetOrCreateCovers();
  ChangeTransaction transaction(m_components.GetDataModelFeatureServices());
  {
    Suspension suspended(*this);
    m_exceptions->DeleteAllItems();
    m_inserts->DeleteAllItems();
    m_covers->DeleteAllItems();
  }
  NotifySpecialPagesChanges();
  transaction.Keep();
}

// ---- Rebuilding and upgrades -----------------------------------------------------------------

void SpecialPagesServices::ProcessUndo() {
  m_components.GetDataModelFeatureServices().UndoLastTransaction();
  GetOrCreateInserts();
  m_inserts->ReinitializeFromSettings();
  GetOrCreateExceptions();
  m_exceptions->ReinitializeFromSettings();
}

void SpecialPagesServices::ReinitializeFromSettings() {
  {
    Suspension suspended(*this);
    // Only lists that already exist are refreshed; one still missing is left to be created on
    // first use.
    if (m_exceptions) m_exceptions->ReinitializeFromSettings();
    if (m_inserts) m_inserts->ReinitializeFromSettings();
  }
  NotifySpecialPagesChanges();
}

// Merges the exceptions in the settings through a list of its own. The kept list is dropped first,
// since its items reflect the settings before the merge; the next access creates a new one.
void SpecialPagesServices::UpgradeExceptionsInSettingsAndDoNotNotify() {
  Suspension suspended(*this);
  m_exceptions.reset();
  auto list = std::make_unique<ExceptionList>(m_components.GetDataModelFeatureServices(), m_settings);
  // The working list must not answer the changes it is about to make to the settings itself.
  list->UnregisterForChangeNotifications();
  list->UpgradeListDataInSettings();
}

void SpecialPagesServices::UpgradeInsertsInSettingsAndDoNotNotify() {
  // Declared before the working list, so it is destroyed after it: the remaining lists are
  // registered again once the working list is gone.
  Suspension suspended(*this);
  m_inserts.reset();
  auto list = std::make_unique<InsertList>(m_components.GetDataModelFeatureServices(), m_settings);
  list->UnregisterForChangeNotifications();
  list->UpgradeListDataInSettings();
}

// ---- Temporary collections -------------------------------------------------------------------

void SpecialPagesServices::InitializeTempCollection(SelectedSpecialPageItems& selection, LONG collection,
                                                    bool inserts) {
  FeatureIdWithContext const temporary = PathOf(collection);
  {
    Suspension suspended(*this);
    if (selection.AreAnySelected()) {
      bool first = true;
      selection.ResetIndex();
      while (selection.HasMoreSelectedItems()) {
        SpecialPageSummaryItem const& line = selection.GetNextSelectedItem();
        FeatureIdWithContext const& item = line.GetSpecialPageItem().GetFeatureIdWithContext();
        if (!first) {
          m_settings.InitializeTemporaryCollection(item, temporary);
          continue;
        }
        first = false;
        // Only a first line that is an insert takes the special path below; with inserts false, or
        // a line of another class, the item's value is copied whole.
        auto const* insert = inserts ? dynamic_cast<InsertSummaryItem const*>(&line) : nullptr;
        if (insert == nullptr) {
          m_settings.CopySettingValue(item, temporary);
          continue;
        }
        Settings::SettingsList const placements{
            Settings::SharedPath(new FeatureIdWithContext(PathOf(kInsertPagesCol)))};
        m_settings.CopySettingsSubtree(item, temporary, &placements);
        // The count comes from the selected line, not from the item, and is written after the
        // subtree copy so that the copy cannot replace it.
        m_settings.SetIntegerValue(Below(temporary, {kInsertCount}), static_cast<int>(insert->GetQuantity()));
      }
    } else {
      m_components.GetDataModelFeatureServices().GetListOfFeatures(temporary).RestoreToDefaultValue();
    }
    // Set for both branches, so the collection counts as specified even when it holds nothing but
    // defaults.
    m_settings.SetIsSpecified(temporary, true);
  }
  NotifySpecialPagesChanges();
}

void SpecialPagesServices::InitializeTempExceptionCollectionForAddOrEdit(SelectedSpecialPageItems& selection) {
  // The list is created before the shared routine suspends registrations, so it is among the lists
  // registered again at the end.
  GetOrCreateExceptions();
  InitializeTempCollection(selection, kPageOverridesTemp, false);
}

void SpecialPagesServices::InitializeTempInsertCollectionForAddOrEdit(SelectedSpecialPageItems& selection) {
  GetOrCreateInserts();
  InitializeTempCollection(selection, kInsertSheetTemp, true);
}

void SpecialPagesServices::AddExceptionFeaturesToExcludeFromUICopy(FeaturesToExclude const& features) {
  // Goes through the accessor, so the list is created if necessary and the exclusions have a place
  // to be kept.
  GetExceptions().AddFeaturesToExcludeFromUICopy(features);
}

void SpecialPagesServices::AddInsertFeaturesToExcludeFromUICopy(FeaturesToExclude const& features) {
  GetInserts().AddFeaturesToExcludeFromUICopy(features);
}

// ---- Summaries -------------------------------------------------------------------------------

std::unique_ptr<SpecialPagesServices> SpecialPagesServices::PopulateSummaryList(
    SpecialPagesServices& services, Settings& settings, SpecialPageSummaryItem::OrderEnum order,
    SpecialPagesSummaryItemList& summary) {
  // The summary's lines refer to items held by this instance's lists. It is returned so that the
  // caller can keep it alive for as long as the summary is used.
  auto bound = std::make_unique<SpecialPagesServices>(services.m_components, settings);
  // Each call fills in one kind; an order value for a cover adds no lines, yet the bound services
  // are still returned.
  if (order == SpecialPageSummaryItem::OE_PAGE_EXCEPTION)
    summary.PopulateFromSpecialPages(*bound, false, true, false);
  else if (order == SpecialPageSummaryItem::OE_INSERT)
    summary.PopulateFromSpecialPages(*bound, false, false, true);
  return bound;
}

// ---- Print-instruction adjustments -----------------------------------------------------------

void SpecialPagesServices::MakePrintInstructionAdjustments() {
  bool booklet = false;
  bool const bookletOn = m_settings.GetBooleanValue(PathOf(kBooklet), booklet) == Settings::SETTING_SPECIFIED && booklet;
  // Values left in a set that is no longer specified are no finishing of the job.
  std::vector<ValueId> finishings;
  if (m_settings.GetValueIdList(PathOf(kFinishings), finishings) != Settings::SETTING_SPECIFIED) finishings.clear();
  ValueId finishing = Value(kUnspecifiedValue);
  // The same path is read a second time as a single option, so a finishing stored either as a list
  // or as one value is found.
  if (m_settings.GetOptionValue(PathOf(kFinishings), finishing) == Settings::SETTING_SPECIFIED)
    finishings.push_back(finishing);
  bool bookletFinishing = false;
  for (ValueId const& value : finishings)
    bookletFinishing = bookletFinishing || value.GetValueEnum() == kFinishingBookletA ||
                       value.GetValueEnum() == kFinishingBookletB;
  if (bookletOn || bookletFinishing) {
    GetOrCreateCovers();
    // Both covers must be present: a back cover standing alone is kept even for a booklet.
    if (m_covers->IsAFrontCover(false) && m_covers->IsABackCover(false)) {
      Suspension suspended(*this);
      m_covers->DeleteItem(m_covers->GetBackCover());
    }
  }

  FeatureIdWithContext const jobMedia = Below(PathOf(kEffectiveCol), {kMediaCol});
  ValueId size = Value(kUnspecifiedValue);
  // The size option serves as a filter only. Mixed or unspecified sizes give no single paper to
  // hand on; the figures themselves come from the two dimensions below.
  bool const sizeKnown = m_settings.GetOptionValue(Below(jobMedia, {kMediaSizeOption}), size) ==
                             Settings::SETTING_SPECIFIED &&
                         size.GetValueEnum() != kMixedSizes && size.GetValueEnum() != kUnspecifiedValue;
  Dimension width, height;
  // Without both dimensions there is no paper to hand on.
  bool const dimensionsKnown =
      m_settings.GetDimensionValue(Below(jobMedia, {kMediaSize, kXDimension}), width) == Settings::SETTING_SPECIFIED &&
      m_settings.GetDimensionValue(Below(jobMedia, {kMediaSize, kYDimension}), height) == Settings::SETTING_SPECIFIED;
  bool const mediaSpecified = m_settings.IsSettingSpecified(PathOf(kMediaCol));
  bool const mediaInTicket = mediaSpecified && m_components.GetCapabilitiesManager().IsPrintedToJotf(PathOf(kMediaCol));
  // The job's paper is handed on only when it is fully known and the media collection is not both
  // specified and printed to the ticket.
  if (sizeKnown && dimensionsKnown && !mediaInTicket) {
    ValueId fit = Value(kUnspecifiedValue);
    // Automatic scaling counts only along with a specified media collection. It brings the
    // exceptions into the hand-over and turns the last argument of the covers' call to false.
    bool const fitToPage = mediaSpecified &&
                           m_settings.GetOptionValue(PathOf(kFitForceToPage), fit) == Settings::SETTING_SPECIFIED &&
                           fit.GetValueEnum() == kAutoScale;
    ValueId family = Value(kUnspecifiedValue);
    bool const cavrel = m_settings.GetOptionValue(PathOf(kControllerFamily), family) == Settings::SETTING_SPECIFIED &&
                        family.GetValueEnum() == kCavrelFamily;
    GetOrCreateInserts();
    GetOrCreateCovers();
    // Tied to the same condition as the use of m_exceptions below, which would otherwise be
    // reached through a pointer that may be null.
    if (fitToPage) GetOrCreateExceptions();
    // Taken after the lists exist, so it silences all of them while sizes are written, and lasts
    // to the end of this block.
    Suspension suspended(*this);
    m_inserts->EnsurePaperSizeIsSpecified(width, height);
    if (fitToPage) m_exceptions->EnsurePaperSizeIsSpecified(width, height);
    // The covers are left out for the one controller family, and also when the front cover's media
    // width is not supported; that one feature decides for both covers.
    if (!cavrel && m_components.GetDataModelFeatureServices().IsFeatureSupported(
                       Below(PathOf(kCoverFront), {kMediaCol, kMediaSize, kXDimension}), true))
      m_covers->EnsurePaperSizeIsSpecified(width, height, !fitToPage);
  }
  // Both suspensions have ended by now, so one notification serves both steps; it is sent even
  // when neither changed anything.
  NotifySpecialPagesChanges();
}
