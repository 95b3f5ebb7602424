// Benchmarks of the special pages services: 100 exceptions and 100 inserts added, the inserts
// promoted and everything deleted through the services, with its ratio to the same operations on
// the lists alone (without the change pattern's registrations, notifications and transactions);
// and the adjustments before a job ticket on that job, with its ratio to one copy of its insert
// collection (the one insert with its 100 placements) into the user interface's collection.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "AllFeaturesAttributeFilter.h"
#include "CapabilitiesManager.h"
#include "CurrentSettingsServices.h"
#include "DefaultSettings.h"
#include "Dimension.h"
#include "ExceptionList.h"
#include "ExceptionSummaryItem.h"
#include "FeatureRefComponents.h"
#include "InsertList.h"
#include "InsertSummaryItem.h"
#include "ListOfAttributes.h"
#include "PageRange.h"
#include "PeerRatio.h"
#include "SelectedSpecialPageItems.h"
#include "SetOfSettingIds.h"
#include "SpecialPageFeatures.h"
#include "SpecialPagesServices.h"
#include "SpecialPagesSummaryItemList.h"
#include "ThreadModelDictionaries.h"

namespace {

using namespace special_pages;

constexpr std::uint32_t kItems = 100;
constexpr std::uint32_t kInsertPages = 10;  // the inserts stand ten after each of ten pages
constexpr LONG kTop = 7147, kAuto = 7148, kA4 = 6436, kCopies = 43, kPrintJotf = 286;

/// Fake feature services over real current settings: every special-page feature supported, a
/// reset empties the collection.
class PagesServices : public CurrentSettingsServices {
 public:
  bool IsFeatureSupported(FeatureIdWithContext const& path, bool) override { return !path.IsFeatJob(); }
  void SetToDefaultValues(SetOfSettingIds const& paths, DataModelIds::FeaturesParticipatingInFormatEnum,
                          DataModelIds::IncludeOrExcludeContextsEnum,
                          DataModelIds::IncludeOrExcludeFeaturesEnum) override {
    std::vector<SetOfSettingIds::SharedPath> members;
    paths.PopulateVector(members);
    for (auto const& path : members)
      GetCurrentSettingsRef().SetAttributeValue(*path.Get(), std::make_unique<ListOfAttributes>());
  }
  IStateInfoManager* GetStateInfoManagerPtr() override { return nullptr; }
  std::unique_ptr<AttributeFilter> CreateAttributeFilter(DataModelIds::FeaturesParticipatingInFormatEnum,
                                                         DataModelIds::IncludeOrExcludeContextsEnum,
                                                         DataModelIds::IncludeOrExcludeFeaturesEnum) override {
    return std::make_unique<AllFeaturesAttributeFilter>(&GetFeaturePoliciesRef(), DataModelIds::IOECONTEXT_INCLUSIVE,
                                                        DataModelIds::IOEFE_INCLUSIVE, false);
  }
};

/// One settings tree with its feature services, capabilities and defaults.
struct Job {
  Job()
      : capabilities(services, DataModelIds::DM_MODE_DOC_AND_DEVICE, false,
                     &services.GetFeatureChangeObserverManagerRef()),
        defaults(&services, &services.GetFeaturePoliciesRef(), &services.GetFeatureChangeObserverManagerRef(),
                 &services.GetEventObserverManagerRef()),
        components(services, settings(), services.GetFeaturePoliciesRef(), capabilities, defaults) {}
  Settings& settings() { return services.GetCurrentSettingsRef(); }
  /// The user interface's collection of the next item: one of two papers by turns.
  void Dialog(LONG collection, std::uint32_t i) {
    settings().SetAttributeValue(PathOf(collection), std::make_unique<ListOfAttributes>());
    settings().SetOptionValue(Below(PathOf(collection), {kMedia}), Value(i % 2 == 0 ? kTop : kAuto));
  }

  PagesServices services;
  CapabilitiesManager capabilities;
  DefaultSettings defaults;
  FeatureRefComponents components;
};

PageRange RangeOf(std::uint32_t i) { return PageRange(4 * i + 1, 4 * i + 2); }
std::uint32_t InsertPageOf(std::uint32_t i) { return 1 + i % kInsertPages * 4; }

/// The lines of the inserts, or the placements that are not first after their page.
SelectedSpecialPageItems Lines(SpecialPagesSummaryItemList& lines, bool movableOnly, std::size_t at) {
  SelectedSpecialPageItems selection;
  lines.ResetIndex();
  std::size_t index = 0;
  while (lines.HasMoreItems()) {
    SpecialPageSummaryItem const& line = lines.GetNextItem();
    auto const* insert = dynamic_cast<InsertSummaryItem const*>(&line);
    bool const movable = insert != nullptr && insert->GetMappingItem().Get()->GetOrder() > 0;
    if (movableOnly && !movable) continue;
    if (!movableOnly || index++ == at) selection.AddSelectedItem(line);
  }
  return selection;
}

/// Adds, promotes and deletes through the services.
std::uint32_t ThroughTheServices(Job& job, SpecialPagesServices& pages) {
  for (std::uint32_t i = 0; i < kItems; ++i) {
    job.Dialog(kPageOverridesTemp, i);
    pages.AddExceptions({RangeOf(i)}, kItems);
    job.Dialog(kInsertSheetTemp, i);
    pages.AddInserts({InsertPageOf(i)}, kItems);
  }
  std::uint32_t const made = pages.GetExceptions().GetTotalPageRanges() + pages.GetInserts().GetTotalInserts();
  for (std::size_t k = 0; k < kItems - kInsertPages; ++k) {
    SpecialPagesSummaryItemList lines;
    lines.PopulateFromSpecialPages(pages, false, false, true);
    SelectedSpecialPageItems one = Lines(lines, true, k);
    pages.PromoteInserts(one);
  }
  SpecialPagesSummaryItemList lines;
  lines.PopulateFromSpecialPages(pages, true, true, true);
  SelectedSpecialPageItems all = Lines(lines, false, 0);
  pages.DeleteItems(all);
  return made;
}

/// The same operations on the lists alone, deaf to the settings and announcing nothing.
std::uint32_t OnTheLists(Job& job, ExceptionList& exceptions, InsertList& inserts) {
  for (std::uint32_t i = 0; i < kItems; ++i) {
    job.Dialog(kPageOverridesTemp, i);
    exceptions.AddExceptions({RangeOf(i)});
    job.Dialog(kInsertSheetTemp, i);
    inserts.AddInserts({InsertPageOf(i)});
  }
  std::uint32_t const made = exceptions.GetTotalPageRanges() + inserts.GetTotalInserts();
  for (std::size_t k = 0; k < kItems - kInsertPages; ++k) {
    SpecialPagesSummaryItemList lines;
    inserts.AddSummaryItemsToSummaryItemList(lines);
    SelectedSpecialPageItems one = Lines(lines, true, k);
    inserts.PromoteInserts(one);
  }
  SpecialPagesSummaryItemList exceptionLines, insertLines;
  exceptions.AddSummaryItemsToSummaryItemList(exceptionLines);
  inserts.AddSummaryItemsToSummaryItemList(insertLines);
  std::vector<ExceptionSummaryItem const*> ranges;
  exceptionLines.ResetIndex();
  while (exceptionLines.HasMoreItems())
    ranges.push_back(dynamic_cast<ExceptionSummaryItem const*>(&exceptionLines.GetNextItem()));
  SelectedSpecialPageItems all = Lines(insertLines, false, 0);
  exceptions.DeleteItems(ranges);
  inserts.DeleteItems(all);
  return made;
}

void BM_SpecialPagesServicesAddPromoteDelete(benchmark::State& state) {
  ThreadModelDictionaries dictionaries;
  Job ours, peer;
  SpecialPagesServices pages(ours.components, ours.settings());
  ExceptionList exceptions(peer.services, peer.settings());
  InsertList inserts(peer.services, peer.settings());
  exceptions.UnregisterForChangeNotifications();
  inserts.UnregisterForChangeNotifications();
  std::uint32_t oursMade = 0, peerMade = 0;
  RunWithPeerRatio(
      state, "ratio_to_the_lists_alone", [&] { oursMade = ThroughTheServices(ours, pages); },
      [&] { peerMade = OnTheLists(peer, exceptions, inserts); });
  if (oursMade != 2 * kItems || peerMade != 2 * kItems) state.SkipWithError("not every item was made");
}
BENCHMARK(BM_SpecialPagesServicesAddPromoteDelete)->Unit(benchmark::kMillisecond);

/// The 100 exceptions and 100 inserts of the first benchmark, without papers of their own (so
/// each kind is one item), with the job's paper size, fit to page and both covers: the
/// adjustments give every exception, insert and cover the job's paper.
void BM_PrintInstructionAdjustments(benchmark::State& state) {
  ThreadModelDictionaries dictionaries;
  Job job;
  Settings& settings = job.settings();
  {
    SpecialPagesServices pages(job.components, settings);
    for (std::uint32_t i = 0; i < kItems; ++i) {
      job.Dialog(kPageOverridesTemp, i);
      settings.SetIsSpecified(Below(PathOf(kPageOverridesTemp), {kMedia}), false);
      pages.AddExceptions({RangeOf(i)}, kItems);
      job.Dialog(kInsertSheetTemp, i);
      settings.SetIsSpecified(Below(PathOf(kInsertSheetTemp), {kMedia}), false);
      pages.AddInserts({InsertPageOf(i)}, kItems);
    }
  }
  FeatureIdWithContext const media = Below(PathOf(kEffectiveCol), {kMediaCol});
  settings.SetOptionValue(Below(media, {kMediaSizeOption}), Value(kA4));
  settings.SetDimensionValue(Below(media, {kMediaSize, kXDimension}),
                             Dimension(Number(210000), Dimension::ThousandthsOfMMs));
  settings.SetDimensionValue(Below(media, {kMediaSize, kYDimension}),
                             Dimension(Number(297000), Dimension::ThousandthsOfMMs));
  settings.SetOptionValue(PathOf(kFitForceToPage), Value(kAutoScale));
  settings.SetOptionValue(Below(PathOf(kMediaCol), {kMedia}), Value(kTop));
  // The job ticket leaves media-col out, so the special pages take the job's paper.
  job.capabilities.AddSupportedFeatures(PathOf(kPrintJotf), {Feature(kCopies)}, true);
  settings.SetOptionValue(PathOf(kCoverOptions), Value(kCoverBothDifferent));
  settings.SetAttributeValue(PathOf(kCoverFront), std::make_unique<ListOfAttributes>());
  settings.SetAttributeValue(PathOf(kCoverBack), std::make_unique<ListOfAttributes>());
  job.services.NotifyObservers();

  SpecialPagesServices pages(job.components, settings);
  pages.GetInserts();
  pages.GetExceptions();
  pages.GetCovers();
  using Clock = std::chrono::steady_clock;
  Clock::duration ourTime{}, peerTime{};
  std::size_t adjusted = 0;
  for (auto _ : state) {
    // The papers the previous round gave are taken back and the lists hear of it, untimed.
    for (LONG list : {kPageOverrides, kInsertSheet}) {
      unsigned int const items = settings.GetListValueCount(PathOf(list));
      for (std::uint32_t i = 0; i < items; ++i)
        settings.SetAttributeValue(Below(ItemPath(list, i), {kMediaCol}), std::make_unique<ListOfAttributes>());
    }
    job.services.NotifyObservers();
    auto start = Clock::now();
    pages.MakePrintInstructionAdjustments();
    auto middle = Clock::now();
    settings.CopySettingsSubtree(ItemPath(kInsertSheet, 0), PathOf(kInsertSheetTemp), nullptr);
    auto end = Clock::now();
    ourTime += middle - start;
    peerTime += end - middle;
    adjusted = settings.IsSettingSpecified(Below(ItemPath(kInsertSheet, 0), {kMediaCol, kMediaSize, kXDimension}));
  }
  state.counters["ratio_to_one_copy_of_the_insert"] =
      peerTime.count() > 0 ? static_cast<double>(ourTime.count()) / static_cast<double>(peerTime.count()) : 0.0;
  if (adjusted == 0) state.SkipWithError("the inserts did not get the job's paper");
}
BENCHMARK(BM_PrintInstructionAdjustments)->Unit(benchmark::kMillisecond);

}  // namespace
