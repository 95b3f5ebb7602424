// Benchmarks of the data model's dictionaries over synthetic tables of the generated tables' size:
// lookups by feature enum, by feature and keyword and by feature name, each reported with its
// ratio to a std::unordered_map of the same keys, and the construction of a thread's dictionaries.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "PeerRatio.h"
#include "CapabilityDictionary.h"
#include "FeatureDictionary.h"
#include "ValueDictionary.h"

namespace {

constexpr int kFeatures = 940;
constexpr int kValuesPerFeature = 5;
constexpr int kLookups = 256;


// Tables shaped like the driver's: every feature an option with a default name, five values each,
// one supported-values capability each.
struct SyntheticTables {
  std::vector<std::u16string> featureNames, valueNames, capabilityNames;
  std::vector<LONG> valueFeatures;
  std::vector<FeatureTableRow> featureRows;
  std::vector<ValueTableRow> valueRows;
  std::vector<CapabilityTableRow> capabilityRows;
  FeatureDictionaryTables features{};
  ValueDictionaryTables values{};
  CapabilityDictionaryTables capabilities{};

  SyntheticTables() {
    using namespace DataModelIds;
    featureNames.reserve(kFeatures);
    capabilityNames.reserve(kFeatures);
    valueNames.reserve(kValuesPerFeature);
    valueFeatures.reserve(kFeatures);
    for (int v = 0; v < kValuesPerFeature; ++v) valueNames.push_back(u"keyword-value-" + std::u16string(1, u'a' + v));
    for (int f = 0; f < kFeatures; ++f) {
      std::string name = "feature-number-" + std::to_string(f + 2);
      featureNames.emplace_back(name.begin(), name.end());
      capabilityNames.push_back(featureNames.back() + u"-supported");
      valueFeatures.push_back(f + 2);
    }
    for (int f = 0; f < kFeatures; ++f) {
      featureRows.push_back(FeatureTableRow{
          f + 2, featureNames[f].c_str(), nullptr, AttributeValue::AVTE_OPTION, DM_MODE_DOCUMENT, E_CAPSOURCE_OTHER,
          RE_NEVER_REQUIRED, ME_ALWAYS_MUTABLE, SE_NOT_STATUS, JCE_JOTF_ALL, CDE_NOT_CODE_DRIVEN, SIDE_SAVE_IN_DEVMODE,
          LDE_LOAD_DEVMODE_AFFECTS, SSSE_ADD_TO_SAVED_SETTINGS, LSSE_LOAD_SETTINGS_AFFECTS,
          SDSE_ADD_TO_DEFAULT_SETTINGS, LDSE_LOAD_DEFAULT_SETTINGS_AFFECTS, DDSE_DRIVER_DEFAULTS_AFFECTS,
          SLPE_NOT_IN_STOCK_LIST, VCE_FULLY_VALIDATED, KFE_NORMAL, PFE_NOT_A_PARENT, MPE_NOT_A_PARENT,
          DNE_XXX_DEFAULT_NAME, CpssSyntax::ECPSS_KEYWORD, nullptr, 0});
      for (int v = 0; v < kValuesPerFeature; ++v)
        valueRows.push_back(ValueTableRow{5001 + f * kValuesPerFeature + v, &valueFeatures[f], 1,
                                          AttributeValue::AVTE_OPTION, valueNames[v].c_str()});
      capabilityRows.push_back(CapabilityTableRow{capabilityNames[f].c_str(), f + 2, CAPTYPE_SUPPORTED_VALUES, true,
                                                  AttributeValue::AVTE_OPTION, CpssSyntax::ECPSS_1SETOF_KEYWORD,
                                                  ESS_CPSS_DEFINED});
    }
    features.core = {featureRows.data(), featureRows.size()};
    values.some = {valueRows.data(), valueRows.size()};
    capabilities.first = {capabilityRows.data(), capabilityRows.size()};
  }
};

SyntheticTables const& Tables() {
  static SyntheticTables const tables;
  return tables;
}

// A pseudo-random sequence of feature positions, the same in every run.
std::vector<int> Positions() {
  std::vector<int> positions;
  unsigned int x = 12345;
  for (int i = 0; i < kLookups; ++i) {
    x = x * 1103515245u + 12345u;
    positions.push_back(static_cast<int>((x >> 8) % kFeatures));
  }
  return positions;
}

// Runs both per iteration with the ratio of the dictionary's time over the map's.
template <class Dictionary, class Peer>
void RunWithMapRatio(benchmark::State& state, Dictionary dictionary, Peer peer) {
  RunWithPeerRatio(state, "ratio_to_unordered_map", dictionary, peer);
  state.SetItemsProcessed(state.iterations() * kLookups);
}

void BM_FeatureLookupByEnum(benchmark::State& state) {
  FeatureDictionary dictionary(Tables().features);
  std::unordered_map<LONG, FeatureDictionaryEntry const*> peer;
  for (int f = 0; f < kFeatures; ++f)
    peer.emplace(f + 2, &dictionary.GetFeatureEntryRef(static_cast<DataModelIds::tagFeatureEnum>(f + 2)));
  std::vector<int> positions = Positions();
  RunWithMapRatio(
      state,
      [&] {
        for (int p : positions)
          benchmark::DoNotOptimize(&dictionary.GetFeatureEntryRef(static_cast<DataModelIds::tagFeatureEnum>(p + 2)));
      },
      [&] {
        for (int p : positions) benchmark::DoNotOptimize(peer.find(p + 2)->second);
      });
}
BENCHMARK(BM_FeatureLookupByEnum);

void BM_FeatureLookupByName(benchmark::State& state) {
  FeatureDictionary dictionary(Tables().features);
  std::unordered_map<std::u16string, FeatureDictionaryEntry const*> peer;
  std::vector<CXString> names;
  for (int f = 0; f < kFeatures; ++f) {
    names.emplace_back(Tables().featureNames[f].c_str());
    peer.emplace(Tables().featureNames[f], &dictionary.GetFeatureEntryRef(names.back()));
  }
  std::vector<int> positions = Positions();
  RunWithMapRatio(
      state,
      [&] {
        for (int p : positions) benchmark::DoNotOptimize(&dictionary.GetFeatureEntryRef(names[p]));
      },
      [&] {
        for (int p : positions) benchmark::DoNotOptimize(peer.find(Tables().featureNames[p])->second);
      });
}
BENCHMARK(BM_FeatureLookupByName);

void BM_ValueLookupByFeatureAndKeyword(benchmark::State& state) {
  ValueDictionary dictionary(Tables().values);
  // The peer holds the same keys ("%.5d%s") and makes each from the feature and keyword as well.
  auto key = [](int feature, std::u16string const& keyword) {
    std::string digits = std::to_string(feature);
    std::u16string text(digits.size() < 5 ? 5 - digits.size() : 0, u'0');
    text.append(digits.begin(), digits.end());
    return text + keyword;
  };
  std::unordered_map<std::u16string, ValueDictionaryEntry const*> peer;
  std::vector<CXString> keywords;
  for (auto const& keyword : Tables().valueNames) keywords.emplace_back(keyword.c_str());
  for (int f = 0; f < kFeatures; ++f)
    for (int v = 0; v < kValuesPerFeature; ++v)
      peer.emplace(key(f + 2, Tables().valueNames[v]),
                   &dictionary.GetValueEntryRef(static_cast<DataModelIds::tagFeatureEnum>(f + 2), keywords[v]));
  std::vector<int> positions = Positions();
  RunWithMapRatio(
      state,
      [&] {
        for (int p : positions)
          benchmark::DoNotOptimize(&dictionary.GetValueEntryRef(static_cast<DataModelIds::tagFeatureEnum>(p + 2),
                                                                keywords[p % kValuesPerFeature]));
      },
      [&] {
        for (int p : positions)
          benchmark::DoNotOptimize(peer.find(key(p + 2, Tables().valueNames[p % kValuesPerFeature]))->second);
      });
}
BENCHMARK(BM_ValueLookupByFeatureAndKeyword);

// A thread's three dictionaries built from tables of the generated tables' size, against filling
// unordered_maps with the same entries (CPU time).
void BM_PerThreadDictionaryConstruction(benchmark::State& state) {
  RunWithCpuRatios(
      state,
      [] {
        FeatureDictionary features(Tables().features);
        ValueDictionary values(Tables().values);
        CapabilityDictionary capabilities(Tables().capabilities);
        benchmark::DoNotOptimize(&features);
        benchmark::DoNotOptimize(&values);
        benchmark::DoNotOptimize(&capabilities);
      },
      std::pair{std::string("ratio_to_unordered_map"), [] {
        std::unordered_map<LONG, std::u16string> features, values;
        std::unordered_map<std::u16string, LONG> capabilities;
        for (auto const& row : Tables().featureRows) features.emplace(row.feature, row.name);
        for (auto const& row : Tables().valueRows) values.emplace(row.value, row.name);
        for (auto const& row : Tables().capabilityRows) capabilities.emplace(row.name, row.feature);
        benchmark::DoNotOptimize(&features);
        benchmark::DoNotOptimize(&values);
        benchmark::DoNotOptimize(&capabilities);
      }});
}
BENCHMARK(BM_PerThreadDictionaryConstruction)->Unit(benchmark::kMillisecond);

}  // namespace
