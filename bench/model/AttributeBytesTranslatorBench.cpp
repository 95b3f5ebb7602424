// Benchmarks of the attribute-bytes list translator: export and import of a settings tree of
// 2,000 settings, each reported with its ratio to encoding, or decoding, the same attribute
// bytes alone (the records built from, or read into, plain vectors).
#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

#include "../../datamodel/translators/tests/ModelServices.h"
#include "AttributeBytesListTranslator.h"
#include "AttributeBytesRawList.h"
#include "PeerRatio.h"
#include "RangeSettingsWorkload.h"
#include "Settings.h"

namespace {

using namespace DataModelIds;

/// One settings tree and what it reports through.
struct Model : translator_model::ModelServices {
  SettingsContext context{Context(SETTINGS_CURRENT)};
  Settings settings{context};
};

using namespace range_workload;

void BM_AttributeBytesExport2000Settings(benchmark::State& state) {
  const auto ranges = Ranges();
  Model model;
  Populate(model.settings, ranges);
  AttributeBytesListTranslator translator(model.Filter(FPE_ALL_FEATURES), model.settings);
  RunWithPeerRatio(
      state, "ratio_to_encoding_alone", [&] { benchmark::DoNotOptimize(translator.ExportSettings()); },
      [&] { benchmark::DoNotOptimize(Encode(ranges)); });
}
BENCHMARK(BM_AttributeBytesExport2000Settings)->Unit(benchmark::kMillisecond);

void BM_AttributeBytesImport2000Settings(benchmark::State& state) {
  const auto ranges = Ranges();
  Model source;
  Populate(source.settings, ranges);
  const AttributeBytesRawList list =
      AttributeBytesListTranslator(source.Filter(FPE_ALL_FEATURES), source.settings).ExportSettings();
  RunWithPeerRatio(
      state, "ratio_to_decoding_alone",
      [&] {
        Model target;
        AttributeBytesListTranslator(target.Filter(FPE_ALL_FEATURES), target.settings)
            .ImportSettings(list, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION, AttributeTranslator::E_ACTION_REPLACE);
      },
      [&] { benchmark::DoNotOptimize(Decode(list)); });
}
BENCHMARK(BM_AttributeBytesImport2000Settings)->Unit(benchmark::kMillisecond);

}  // namespace
