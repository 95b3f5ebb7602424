// Benchmarks of the settings tree: typed reads at depths 1 to 4 in a tree of 400 settings, with
// their ratio to a hash map from the path's checksum to the value; the setter for a scalar and
// for a list of 100 items, with their ratio to replacing the value in such a hash map; assigning one tree of 400 settings to another, with its ratio to a
// deep clone of the values.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

#include "AttributeFilterCreator.h"
#include "FeatureIdWithContext.h"
#include "FeaturePolicies.h"
#include "IntegerValue.h"
#include "ListOfAttributes.h"
#include "ListOfValues.h"
#include "PeerRatio.h"
#include "PlainFeatureRow.h"
#include "RangeOfIntegerValue.h"
#include "Settings.h"
#include "ThreadModelDictionaries.h"

namespace {

using namespace DataModelIds;

constexpr int kPerDepth = 100;
constexpr int kDepths = 4;
// Three nested collections hold the settings below the top: depth d lies in the first d - 1.
constexpr LONG kCollections[] = {500, 501, 502};
constexpr LONG kRanges = 503;  // a list of 100 ranges

// Integer features numbered from 3, leaving out the numbers that the tree treats as members of
// "media-col".
std::vector<LONG> IntegerFeatures() {
  static const LONG kMediaMembers[] = {163, 164, 168, 174, 175, 176, 177, 178, 179, 180, 181, 182,
                                       183, 184, 185, 193, 238, 443, 444, 483, 578, 711, 732};
  std::vector<LONG> features;
  for (LONG n = 3; features.size() < static_cast<std::size_t>(kPerDepth * kDepths); ++n) {
    if (std::find(std::begin(kMediaMembers), std::end(kMediaMembers), n) == std::end(kMediaMembers)) features.push_back(n);
  }
  return features;
}

FeatureTableRow Row(LONG feature, WCHAR const* name, AttributeValue::AttributeValueEnum syntax,
                    WCHAR const* listName = nullptr) {
  FeatureTableRow row = PlainFeatureRow(feature, name, listName, syntax);
  row.cpssSyntax = CpssSyntax::ECPSS_INTEGER;
  return row;
}

class Policies : public FeaturePolicies {
 public:
  Policies() : FeaturePolicies(DM_MODE_DOC_AND_DEVICE) {}
  bool IsRequired(FeatureIdWithContext const&) const override { return false; }
  bool IsReadOnly(FeatureIdWithContext const&, bool) const override { return false; }
  bool IsExportableToJotf(FeatureIdWithContext const&) const override { return false; }
  bool IsImportableFromJotf(FeatureIdWithContext const&) const override { return false; }
  bool IsPrintedToJotf(FeatureIdWithContext const&) const override { return false; }
};

FeatureId F(LONG n) { return FeatureId(static_cast<tagFeatureEnum>(n)); }

/// The dictionaries of the tree's features in this thread, a tree of 400 integers and their paths.
class Tree {
 public:
  Tree()
      : m_rows(Rows()),
        m_dictionaries(FeatureDictionaryTables{{m_rows.data(), m_rows.size()}, {}, {}, {}, {}, {}, {}, nullptr, 0},
                       ValueDictionaryTables{}, CapabilityDictionaryTables{}),
        m_creator(&m_policies, DM_MODE_DOC_AND_DEVICE) {
    m_settings = NewSettings();
    std::vector<LONG> const features = IntegerFeatures();
    for (int depth = 1; depth <= kDepths; ++depth) {
      for (int i = 0; i < kPerDepth; ++i) {
        FeatureIdWithContext path;
        for (int level = 0; level < depth - 1; ++level) path.PushSetting(F(kCollections[level]));
        path.PushSetting(F(features[static_cast<std::size_t>((depth - 1) * kPerDepth + i)]));
        m_settings->SetIntegerValue(path, i);
        m_peer[path.GetSettingIdWithContextChecksum()] = i;
        m_paths[depth - 1].push_back(path);
      }
    }
  }

  std::unique_ptr<Settings> NewSettings() {
    SettingsContext context(SettingsInstanceId(SETTINGS_CURRENT), nullptr, nullptr, &m_creator, nullptr, nullptr,
                            &m_policies, nullptr, true, IOECONTEXT_EXCLUSIVE);
    return std::make_unique<Settings>(context);
  }

  static std::vector<FeatureTableRow> Rows() {
    std::vector<FeatureTableRow> rows;
    rows.push_back(Row(2, u"tlmd-job", AttributeValue::AVTE_LISTOFATTRIBUTES));
    for (LONG n : IntegerFeatures()) rows.push_back(Row(n, u"", AttributeValue::AVTE_INTEGER));
    for (LONG n : kCollections) rows.push_back(Row(n, u"", AttributeValue::AVTE_LISTOFATTRIBUTES));
    rows.push_back(Row(kRanges, u"range", AttributeValue::AVTE_RANGEOFINTEGER, u"ranges"));
    return rows;
  }

  std::vector<FeatureTableRow> m_rows;
  ThreadModelDictionaries m_dictionaries;  // outlives the settings below
  Policies m_policies;
  AttributeFilterCreator m_creator;
  std::unique_ptr<Settings> m_settings;
  std::vector<FeatureIdWithContext> m_paths[kDepths];
  std::unordered_map<std::uint32_t, int> m_peer;
};

void BM_SettingsTypedRead(benchmark::State& state) {
  Tree tree;
  auto const& paths = tree.m_paths[state.range(0) - 1];
  std::size_t next = 0;
  RunWithPeerRatio(
      state, "ratio_to_checksum_hash_map",
      [&] {
        int value = 0;
        benchmark::DoNotOptimize(tree.m_settings->GetIntegerValue(paths[next % paths.size()], value));
        benchmark::DoNotOptimize(value);
      },
      [&] {
        auto found = tree.m_peer.find(paths[next % paths.size()].GetSettingIdWithContextChecksum());
        benchmark::DoNotOptimize(found->second);
        ++next;
      });
}
BENCHMARK(BM_SettingsTypedRead)->DenseRange(1, kDepths);

void BM_SettingsSetValueHelperScalar(benchmark::State& state) {
  Tree tree;
  FeatureIdWithContext const& path = tree.m_paths[1][7];
  // The peer replaces the value kept under the path's checksum in a hash map.
  std::unordered_map<std::uint32_t, std::unique_ptr<AttributeValue>> peer;
  std::uint32_t const key = path.GetSettingIdWithContextChecksum();
  LONG value = 0, peerValue = 0;
  RunWithPeerRatio(
      state, "ratio_to_checksum_hash_map",
      [&] {
        tree.m_settings->SetValueHelper(path, std::make_unique<IntegerValue>(++value), nullptr, true, false, nullptr);
      },
      [&] { benchmark::DoNotOptimize(peer[key] = std::make_unique<IntegerValue>(++peerValue)); });
}
BENCHMARK(BM_SettingsSetValueHelperScalar);

void BM_SettingsSetValueHelperList(benchmark::State& state) {
  Tree tree;
  FeatureIdWithContext path;
  path.PushSetting(F(kRanges));
  // Both sides build the same 100-item list; the peer then keeps it under the path's checksum in a
  // hash map in place of the list before.
  auto build = [](LONG offset) {
    auto list = std::make_unique<ListOfValues>();
    for (LONG i = 0; i < 100; ++i) list->AddAttributeValue(std::make_unique<RangeOfIntegerValue>(i, i + offset));
    return list;
  };
  std::unordered_map<std::uint32_t, std::unique_ptr<AttributeValue>> peer;
  std::uint32_t const key = path.GetSettingIdWithContextChecksum();
  LONG offset = 0, peerOffset = 0;
  RunWithPeerRatio(
      state, "ratio_to_checksum_hash_map",
      [&] { tree.m_settings->SetValueHelper(path, build(++offset), nullptr, false, false, nullptr); },
      [&] { benchmark::DoNotOptimize(peer[key] = build(++peerOffset)); });
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_SettingsSetValueHelperList);

void BM_SettingsAssign(benchmark::State& state) {
  Tree tree;
  std::unique_ptr<Settings> target = tree.NewSettings();
  RunWithPeerRatio(
      state, "ratio_to_deep_clone", [&] { *target = *tree.m_settings; },
      [&] { benchmark::DoNotOptimize(tree.m_settings->GetRootList()->Clone()); });
  state.SetItemsProcessed(state.iterations() * kPerDepth * kDepths);
}
BENCHMARK(BM_SettingsAssign);

}  // namespace
