// Benchmarks of the page exceptions: 100 exceptions added one by one, the list rebuilt from the
// settings after each, with its ratio to the same range arithmetic on plain sorted vectors of
// pairs; and a rebuild of the list from 100 stored exceptions, with its ratio to the settings
// tree's own read (a copy) of the same collection items.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "AllFeaturesAttributeFilter.h"
#include "CurrentSettingsServices.h"
#include "ExceptionItem.h"
#include "ExceptionItemPageRangeList.h"
#include "ExceptionList.h"
#include "ListOfAttributes.h"
#include "PageRange.h"
#include "PeerRatio.h"
#include "SetOfSettingIds.h"
#include "SpecialPageFeatures.h"
#include "ThreadModelDictionaries.h"

namespace {

using namespace special_pages;

constexpr std::uint32_t kExceptions = 100;
constexpr LONG kTop = 7147;
constexpr LONG kAuto = 7148;

/// Current settings over fake services that answer support for the cover features only and
/// reset a collection to an empty one.
class BenchServices : public CurrentSettingsServices {
 public:
  bool IsFeatureSupported(FeatureIdWithContext const& path, bool) override {
    LONG const feature = path.GetFeatureId().GetFeatureEnum();
    return !path.IsFeatJob() && (feature == kCoverOptions || feature == kCoverFront || feature == kCoverBack);
  }
  void SetToDefaultValues(SetOfSettingIds const& paths, DataModelIds::FeaturesParticipatingInFormatEnum,
                          DataModelIds::IncludeOrExcludeContextsEnum, DataModelIds::IncludeOrExcludeFeaturesEnum) override {
    std::vector<SetOfSettingIds::SharedPath> members;
    paths.PopulateVector(members);
    for (auto const& path : members) GetCurrentSettingsRef().SetAttributeValue(*path.Get(), std::make_unique<ListOfAttributes>());
  }
  IStateInfoManager* GetStateInfoManagerPtr() override { return nullptr; }
  std::unique_ptr<AttributeFilter> CreateAttributeFilter(DataModelIds::FeaturesParticipatingInFormatEnum,
                                                         DataModelIds::IncludeOrExcludeContextsEnum,
                                                         DataModelIds::IncludeOrExcludeFeaturesEnum) override {
    return std::make_unique<AllFeaturesAttributeFilter>(&GetFeaturePoliciesRef(), DataModelIds::IOECONTEXT_INCLUSIVE,
                                                        DataModelIds::IOEFE_INCLUSIVE, false);
  }
};

/// Exception i: pages 4i+1 to 4i+2, on one of two papers by turns.
PageRange RangeOf(std::uint32_t i) { return PageRange(4 * i + 1, 4 * i + 2); }
LONG PaperOf(std::uint32_t i) { return i % 2 == 0 ? kTop : kAuto; }

/// The peer: each paper's pages as a sorted vector of closed ranges, merged where they touch.
using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

void AddRange(Ranges& ranges, std::pair<std::uint32_t, std::uint32_t> range) {
  auto at = std::lower_bound(ranges.begin(), ranges.end(), range);
  at = ranges.insert(at, range);
  // Merge with the neighbours that overlap or touch, counted in 64 bits.
  if (at != ranges.begin() && static_cast<std::uint64_t>(std::prev(at)->second) + 1 >= at->first) {
    std::prev(at)->second = std::max(std::prev(at)->second, at->second);
    at = std::prev(ranges.erase(at));
  }
  while (std::next(at) != ranges.end() && static_cast<std::uint64_t>(at->second) + 1 >= std::next(at)->first) {
    at->second = std::max(at->second, std::next(at)->second);
    ranges.erase(std::next(at));
  }
}

void RemoveRange(Ranges& ranges, std::pair<std::uint32_t, std::uint32_t> range) {
  Ranges kept;
  kept.reserve(ranges.size() + 1);
  for (auto const& [from, to] : ranges) {
    if (to < range.first || from > range.second) {
      kept.emplace_back(from, to);
      continue;
    }
    if (from < range.first) kept.emplace_back(from, range.first - 1);
    if (to > range.second) kept.emplace_back(range.second + 1, to);
  }
  ranges.swap(kept);
}

void StoreException(Settings& settings, std::uint32_t index) {
  settings.SetOptionValue(Below(ItemPath(kPageOverrides, index), {kMedia}), Value(PaperOf(index)));
  settings.SetRangeOfIntegerList(ExceptionItem::PagesPath(index),
                                 {ExceptionItemPageRangeList::StoredFromPageRange(RangeOf(index))});
}

void BM_ExceptionsAddedOneByOne(benchmark::State& state) {
  ThreadModelDictionaries dictionaries;
  BenchServices services;
  Settings& settings = services.GetCurrentSettingsRef();
  ExceptionList exceptions(services, settings);
  std::size_t kept = 0;
  RunWithPeerRatio(
      state, "ratio_to_sorted_vectors",
      [&] {
        exceptions.DeleteAllItems();
        for (std::uint32_t i = 0; i < kExceptions; ++i) {
          // The user interface's temporary collection holds the new exception's paper.
          settings.SetAttributeValue(PathOf(kPageOverridesTemp), std::make_unique<ListOfAttributes>());
          settings.SetOptionValue(Below(PathOf(kPageOverridesTemp), {kMedia}), Value(PaperOf(i)));
          exceptions.AddExceptions({RangeOf(i)});
        }
        kept = exceptions.GetTotalPageRanges();
      },
      [&] {
        Ranges papers[2];
        for (std::uint32_t i = 0; i < kExceptions; ++i) {
          std::pair<std::uint32_t, std::uint32_t> const range{RangeOf(i).GetFrom(), RangeOf(i).GetTo()};
          AddRange(papers[i % 2], range);
          RemoveRange(papers[1 - i % 2], range);
        }
        benchmark::DoNotOptimize(papers[0].size() + papers[1].size());
      });
  if (kept != kExceptions) state.SkipWithError("the exceptions did not keep every range");
}
BENCHMARK(BM_ExceptionsAddedOneByOne)->Unit(benchmark::kMicrosecond);

void BM_ExceptionListRebuild(benchmark::State& state) {
  ThreadModelDictionaries dictionaries;
  BenchServices services;
  Settings& settings = services.GetCurrentSettingsRef();
  for (std::uint32_t i = 0; i < kExceptions; ++i) StoreException(settings, i);
  ExceptionList exceptions(services, settings);
  RunWithPeerRatio(
      state, "ratio_to_settings_read",
      [&] {
        exceptions.ReinitializeFromSettings();
        benchmark::DoNotOptimize(exceptions.GetSize());
      },
      [&] {
        std::size_t read = 0;
        for (std::uint32_t i = 0; i < kExceptions; ++i) {
          int specified = 0;
          read += settings.GetAttributeValueCopy(ItemPath(kPageOverrides, i), specified) != nullptr;
        }
        benchmark::DoNotOptimize(read);
      });
  if (exceptions.GetSize() == 0) state.SkipWithError("the stored exceptions made no items");
}
BENCHMARK(BM_ExceptionListRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
