// Benchmarks of the engine's records: the value states of a 50-value option feature that 20
// restrictions constrain (with and without messages) against a std::vector<bool> mask of the same
// restrictions; choosing a value for that feature against picking the first free value of the
// mask; and IntegerFeatureInfo::RestrictRanges with 100 restrictions against subtracting the same
// values from a sorted std::vector of ranges.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ConstraintMkIIOptions.h"
#include "EngineTestHost.h"
#include "InterpretedState.h"
#include "IntegerFeatureInfo.h"
#include "OptionFeatureInfo.h"
#include "PeerRatio.h"
#include "ValSet.h"

namespace {

using namespace engine_test;
using namespace model_fixture;

// The options are numbered from here without gaps, 6001 to 6050, so a value's place in the mask is
// its number minus 6001.
constexpr LONG kFirst = 6001;
constexpr int kValues = 50;
// Has to stay below kValues: the mask is written at these indexes, and the choosing benchmark
// needs a value left free.
constexpr int kRestrictions = 20;

ValueId Id(LONG value) { return ValueId(static_cast<DataModelIds::tagValueEnum>(value)); }

/// A required option feature of 50 values holding the first; the first 20 values are disabled.
struct RestrictedOption {
  ModelFixture model;
  // Declared ahead of the engine because the engine's initializer reads it; the pointer is kept so
  // that the benchmarks can still reach the rows and the log.
  EngineTestHost* host = new EngineTestHost;
  ConstraintEngineMkII engine{SharedPtr<IConstraintEngineMkIIHost>(host)};
  // Declared after the engine, so the constraints are destroyed before it. Holding them by pointer
  // keeps each one's address when the vector grows.
  std::vector<std::unique_ptr<ConstraintMkII>> constraints;
  std::vector<ValueId> candidates;
  std::vector<bool> mask = std::vector<bool>(kValues, false);
  OptionFeatureInfo* record = nullptr;

  RestrictedOption() {
    engine.Initialize();
    StoreRow& row = host->Row(Path({kMedia}));
    row.option = true;
    row.required = true;
    row.value = kFirst;
    for (int i = 0; i < kValues; ++i) {
      row.options.push_back(kFirst + i);
      candidates.push_back(Id(kFirst + i));
    }
    // Requested only once the row is complete with its flags, current value and options.
    record = static_cast<OptionFeatureInfo*>(host->GetOrCreateFeatureInfo(Path({kMedia}), true).Get());
    for (int i = 0; i < kRestrictions; ++i) {
      constraints.push_back(ScriptedConstraint(engine, kMediaType, kMedia,
                                               ConstraintMkIIOptions(std::uint32_t{49901}), 20 + i));
      ValSet one;
      one.Add(Id(kFirst + i));
      // Each constraint forbids one value, 6001 up to 6020. The value the row holds, 6001, is thus
      // itself restricted, and the first free one is 6021 at index 20.
      record->UpdateValueRestrictions(DataModelIds::CSE_TRUE, DataModelIds::NOT_EQUAL_TO, one, *constraints.back());
      mask[static_cast<std::size_t>(i)] = true;
    }
    host->log.clear();
  }
};

void BM_OptionValueStates(benchmark::State& state) {
  bool const withMessages = state.range(0) != 0;
  RestrictedOption feature;
  RunWithPeerRatio(
      state, "ratio_to_vector_bool_mask",
      [&] {
        std::vector<InterpretedState> states;
        CXString restriction, information;
        feature.record->GetOptionValueStates(feature.candidates, states, withMessages, restriction, information);
        benchmark::DoNotOptimize(states.data());
      },
      [&] {
        std::vector<InterpretedState> states;
        for (ValueId const& value : feature.candidates) {
          // For example, 6007 gives index 6, which is restricted, and 6021 gives 20, which is
          // free. A number below 6001 would wrap to a huge index, which the size test then treats
          // as unrestricted.
          std::size_t const index = static_cast<std::size_t>(value.GetValueEnum() - kFirst);
          states.emplace_back(index < feature.mask.size() && feature.mask[index], CXString(), CXString());
        }
        benchmark::DoNotOptimize(states.data());
      });
}
BENCHMARK(BM_OptionValueStates)->Arg(0)->Arg(1);

void BM_ChooseOptionValue(benchmark::State& state) {
  RestrictedOption feature;
  auto chooser = ScriptedConstraint(feature.engine, kMedia, kMediaType, ConstraintMkIIOptions(), 20);
  ValSet current;
  current.Add(Id(kFirst));
  RunWithPeerRatio(
      state, "ratio_to_first_free_in_mask",
      [&] {
        FeaturePriority blocking;
        // Asks for "equal to 6001" to become false, so the feature has to move off the value it
        // holds.
        feature.record->AttemptToSatisfyValueSetCondition(DataModelIds::CSE_FALSE, DataModelIds::EQUAL_TO, current,
                                                          ConditionOptions(), *chooser, false, false, false, blocking);
        // Without this the next round would start from a value that already meets the condition.
        // The cache is reset after the row is written, and the log is emptied so that it doesn't
        // grow with the iterations.
        feature.host->Row(Path({kMedia})).value = kFirst;  // back for the next round
        feature.record->ResetCurrentValueCache();
        feature.host->log.clear();
      },
      [&] {
        // Starts past index 0, the value being left, and stops at index 20.
        auto free = std::find(feature.mask.begin() + 1, feature.mask.end(), false);
        benchmark::DoNotOptimize(free);
      });
}
BENCHMARK(BM_ChooseOptionValue);

void BM_RestrictRanges(benchmark::State& state) {
  std::vector<SharedPtr<AttributeValue>> cuts;
  std::vector<LONG> values;
  for (LONG i = 0; i < 100; ++i) {
    // Gives 1, 998, 1995 and so on to 98704, all distinct and ascending. The first trims the
    // range's low end and the other 99 each split a range, leaving 100 ranges.
    values.push_back(1 + i * 997 % 100000);
    cuts.emplace_back(new IntegerValue(values.back()));
  }
  RunWithPeerRatio(
      state, "ratio_to_sorted_vector_subtraction",
      [&] {
        IntegerFeatureInfo::Ranges ranges{{1, 100000}};
        for (auto const& cut : cuts) IntegerFeatureInfo::RestrictRanges(ranges, DataModelIds::NOT_EQUAL_TO, cut);
        benchmark::DoNotOptimize(ranges.data());
      },
      [&] {
        std::vector<std::pair<LONG, LONG>> ranges{{1, 100000}};
        for (LONG b : values) {
          // Finds the first range starting after b; the one before it is the only range that can
          // hold b.
          auto it = std::upper_bound(ranges.begin(), ranges.end(), b,
                                     [](LONG v, std::pair<LONG, LONG> const& r) { return v < r.first; });
          if (it == ranges.begin()) continue;
          --it;
          if (b > it->second) continue;
          // Tested before the single-end cases, which would turn a one-value range into one whose
          // low end exceeds its high end.
          if (it->first == b && it->second == b) {
            ranges.erase(it);
          } else if (it->first == b) {
            it->first = b + 1;
          } else if (it->second == b) {
            it->second = b - 1;
          } else {
            // Saved before the range is shortened: cutting 998 from 2 to 100000 leaves 2 to 997
            // and inserts 999 to 100000 behind it, keeping the order.
            LONG const hi = it->second;
            it->second = b - 1;
            ranges.insert(it + 1, {b + 1, hi});
          }
        }
        benchmark::DoNotOptimize(ranges.data());
      });
}
BENCHMARK(BM_RestrictRanges);

}  // namespace
