// Benchmark of the data model's saved state: a round trip (export of the whole model, import
// into a fresh model) of 2,000 settings in the current and in the standard default settings,
// reported with its CPU-time ratio to encoding and decoding the same attribute bytes alone (the
// name spaces built from, and read back into, plain vectors).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "ByteBuffer.h"
#include "CXString.h"
#include "DataModelManager.h"
#include "DefaultSettings.h"
#include "PeerRatio.h"
#include "RangeSettingsWorkload.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "Settings.h"

namespace {

using namespace DataModelIds;

struct Host {
  ProductData productData;
  ProductStringLoader loader{productData};

  std::unique_ptr<DataModelManager> MakeModel() {
    return std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CXString(u"/nonexistent"), loader, nullptr, false,
                                              false);
  }
};

using namespace range_workload;

void BM_ModelStateRoundTrip2000Settings(benchmark::State& state) {
  const auto ranges = Ranges();
  Host host;
  auto source = host.MakeModel();
  Populate(source->GetCurrentSettingsRef(), ranges);
  Populate(source->GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_STANDARD), ranges);
  RunWithCpuRatios(
      state,
      [&] {
        ByteBuffer saved;
        source->ExportDataModelState(saved, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
        auto target = host.MakeModel();
        target->ImportDataModelState(saved, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION,
                                     AttributeTranslator::E_ACTION_REPLACE, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE,
                                     IOEFE_INCLUSIVE);
      },
      std::pair{std::string("ratio_to_attribute_bytes_alone"), [&] {
        AttributeBytesNameSpaces nameSpaces;
        nameSpaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(SETTINGS_CURRENT), Encode(ranges));
        nameSpaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(DEFAULT_SETTINGS_STANDARD), Encode(ranges));
        ByteBuffer saved;
        nameSpaces.GetAttributeBytesNameSpacesState(saved);
        AttributeBytesNameSpaces const read(saved, nullptr);
        for (LONG id : {static_cast<LONG>(SETTINGS_CURRENT), static_cast<LONG>(DEFAULT_SETTINGS_STANDARD)}) {
          AttributeBytesRawList list;
          read.GetNameSpaceAttributes(AttributeBytesNameSpacesId(id), list);
          benchmark::DoNotOptimize(Decode(list));
        }
      }});
}
BENCHMARK(BM_ModelStateRoundTrip2000Settings)->Unit(benchmark::kMillisecond);

}  // namespace
