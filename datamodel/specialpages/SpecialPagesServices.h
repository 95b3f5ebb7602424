// SpecialPagesServices: the one entry to the special pages (covers, page exceptions, inserts) of
// one settings tree: the lists made on demand, every change made with the lists deaf to their
// own writes and announced once, the limits of exceptions and inserts, the temporary
// collections of the user interface, undo, the upgrade of older settings, summaries, and the
// adjustments of the special pages before a job ticket is written.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "FeatureRefComponents.h"
#include "ListOfFeaturesRef.h"
#include "PageRange.h"
#include "Settings.h"
#include "SpecialPageSummaryItem.h"

class Covers;
class ExceptionList;
class InsertList;
class SelectedSpecialPageItems;
class SpecialPageItem;
class SpecialPagesSummaryItemList;

class SpecialPagesServices {
 public:
  using FeaturesToExclude = std::vector<Settings::SharedAttributeId>;

  /// Over the components' settings; the exceptions, inserts and covers are made at once.
  explicit SpecialPagesServices(FeatureRefComponents const& components);
  /// Over `settings`; each list is made on first use.
  SpecialPagesServices(FeatureRefComponents const& components, Settings& settings);
  SpecialPagesServices(SpecialPagesServices const&) = delete;
  SpecialPagesServices& operator=(SpecialPagesServices const&) = delete;
  ~SpecialPagesServices();

  Settings& GetSettings() { return m_settings; }

  /// The lists, made (and read from the settings) on first use.
  Covers& GetCovers();
  ExceptionList& GetExceptions();
  InsertList& GetInserts();

  /// A reference to the item's collection (a line: its item's).
  ListOfFeaturesRef GetSpecialPageFeatureRef(SpecialPageItem const& item);
  ListOfFeaturesRef GetSpecialPageFeatureRef(SpecialPageSummaryItem const& line);

  /// Adds the exceptions and announces them; then, above `maximum` ranges,
  /// ExceptionMaximumSpecialPageItemsExceeded (the exceptions stay).
  void AddExceptions(std::vector<PageRange> const& ranges, std::uint32_t maximum);
  void EditAndCreateExceptions(SelectedSpecialPageItems& selection, std::vector<PageRange> const& ranges,
                               std::uint32_t maximum);
  /// Above `maximum` placements ExceptionMaximumSpecialPageItemsExceeded and nothing changes;
  /// else the inserts are placed and announced.
  void AddInserts(std::vector<std::uint32_t> const& pages, std::uint32_t maximum);
  void EditAndCreateInserts(SelectedSpecialPageItems& selection, std::vector<std::uint32_t> const& pages,
                            std::uint32_t maximum);
  /// False unless insert lines alone are selected and the inserts can move up (down).
  bool AreSelectedInsertsPromotable(SelectedSpecialPageItems& selection);
  bool AreSelectedInsertsDemotable(SelectedSpecialPageItems& selection);
  void PromoteInserts(SelectedSpecialPageItems& selection);
  void DemoteInserts(SelectedSpecialPageItems& selection);
  /// Deletes the selected covers, exception ranges and insert placements; one announcement.
  void DeleteItems(SelectedSpecialPageItems& selection);
  void DeleteCover(SpecialPageItem const& cover);
  /// Takes the pages out of every exception; the exceptions left without pages go. One change.
  void RemovePagesFromExceptions(std::vector<PageRange> const& ranges);
  /// The caller's own change of the special pages' settings (a cover's values, say) made as one
  /// recorded change, announced as the services' own are.
  void ChangeSettings(std::function<void(Settings&)> const& change);
  void DeleteAllItems();
  /// Undoes the last recorded transaction (each change above is one, when the data model records
  /// them) and rebuilds the inserts and exceptions; no announcement.
  void ProcessUndo();
  void ReinitializeFromSettings();
  /// Merge the duplicates of older settings; the list of that kind is gone afterwards.
  void UpgradeExceptionsInSettingsAndDoNotNotify();
  void UpgradeInsertsInSettingsAndDoNotNotify();
  /// Prepare the user interface's collection from the selected lines (none: its defaults).
  void InitializeTempExceptionCollectionForAddOrEdit(SelectedSpecialPageItems& selection);
  void InitializeTempInsertCollectionForAddOrEdit(SelectedSpecialPageItems& selection);
  void AddExceptionFeaturesToExcludeFromUICopy(FeaturesToExclude const& features);
  void AddInsertFeaturesToExcludeFromUICopy(FeaturesToExclude const& features);

  /// Fills `summary` with the exceptions (order 2) or the inserts (order 3) of `settings`,
  /// through new services on them that the caller keeps while it reads the lines.
  static std::unique_ptr<SpecialPagesServices> PopulateSummaryList(SpecialPagesServices& services,
                                                                   Settings& settings,
                                                                   SpecialPageSummaryItem::OrderEnum order,
                                                                   SpecialPagesSummaryItemList& summary);
  /// The last changes before a job ticket is written: a booklet's lone back cover goes, and the
  /// special pages without a paper get the job's.
  void MakePrintInstructionAdjustments();

 private:
  class Suspension;
  class ChangeTransaction;

  void GetOrCreateCovers();
  void GetOrCreateExceptions();
  void GetOrCreateInserts();
  void RegisterForChangeNotifications();
  void UnregisterForChangeNotifications();
  void NotifySpecialPagesChanges();
  /// True when lines are selected, all of one kind, and that kind is the inserts'.
  static bool SelectsInsertsOnly(SelectedSpecialPageItems& selection);
  /// The collection made from the first selected item and narrowed by the others.
  void InitializeTempCollection(SelectedSpecialPageItems& selection, LONG collection, bool inserts);

  FeatureRefComponents m_components;
  Settings& m_settings;
  std::unique_ptr<ExceptionList> m_exceptions;
  std::unique_ptr<InsertList> m_inserts;
  std::unique_ptr<Covers> m_covers;
};
