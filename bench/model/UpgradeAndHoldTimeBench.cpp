// Benchmarks of the handlers of imported and delayed settings: an import of 2,000 settings of
// outside data, which the upgrade observers hear (and whose deprecated trays they move), against
// the same import as current data, which no upgrade observer hears; and the fix-up of a hold
// time against one localtime_r and mktime pair, the least any local-time fix-up costs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesListTranslator.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "CXString.h"
#include "DataModelManager.h"
#include "DataSource.h"
#include "FeatureIdWithContext.h"
#include "HandlerIds.h"
#include "ICapabilitiesIntegrator.h"
#include "PeerRatio.h"
#include "ProductData.h"
#include "ProductStringLoader.h"
#include "SettableClock.h"
#include "SourceDataIntegratorInterfaces.h"
#include "UtcTime.h"

namespace {

using namespace DataModelIds;
using handler_ids::F;
using handler_ids::Path;

constexpr LONG kMediaColor = 174, kMediaType = 175, kMediaWeight = 179, kMediaColDatabase = 567, kTrayNoParent = 803;
constexpr LONG kStationery = 6800, kTop = 7147, kNoColor = 6750;
constexpr int kEntries = 500;  // four settings each

/// A device whose media database holds the type, colour, weight and deprecated tray of each entry.
class Device : public DataSource {
 public:
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    caps.AddSupportedFeatures(FeatureIdWithContext(), {F(kMediaColDatabase)}, true);
    caps.AddSupportedFeatures(Path({kMediaColDatabase}),
                              {F(kMediaType), F(kMediaColor), F(kMediaWeight), F(kTrayNoParent)}, true);
  }
  void UpdateCurrentSettings(FeatureServices&) override {}
};

struct Model {
  Model() : loader(product) {
    manager = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CXString(u"/nonexistent"), loader, nullptr,
                                                 false, false);
    std::vector<DataSource*> sources{&device};
    manager->PopulateFromSourceData(sources, true);
  }
  void Import(AttributeBytesRawList const& list, AttributeTranslator::SourceOfTranslatorDataEnum source) {
    manager->GetAttributeBytesListTranslator(FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE)
        ->ImportSettings(list, source, AttributeTranslator::E_ACTION_REPLACE);
  }
  ProductData product;
  ProductStringLoader loader;
  Device device;
  std::unique_ptr<DataModelManager> manager;
};

/// 2,000 settings: the media database's entries, each with its deprecated tray.
AttributeBytesRawList Settings2000() {
  auto option = [](LONG feature, LONG value) {
    return AttributeBytes(AttributeBytesFeatureId(feature), AttributeBytesOptionValue(AttributeBytesValueId(value)));
  };
  AttributeBytesRawList items;
  for (int i = 0; i < kEntries; ++i) {
    AttributeBytesRawList entry;
    entry.AddAttributeBytes(option(kMediaType, kStationery));
    entry.AddAttributeBytes(option(kMediaColor, kNoColor));
    entry.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(kMediaWeight), AttributeBytesIntegerValue(80 + i % 50)));
    entry.AddAttributeBytes(option(kTrayNoParent, kTop));
    items.AddAttributeBytes(AttributeBytes(AttributeBytesListOfValuesItemId(i), AttributeBytesListValue(1, entry)));
  }
  AttributeBytesRawList list;
  list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(kMediaColDatabase), AttributeBytesListValue(0, items)));
  return list;
}

void BM_ImportWithUpgradeObservers(benchmark::State& state) {
  Model ours, peer;
  AttributeBytesRawList const list = Settings2000();
  RunWithCpuRatios(
      state, [&] { ours.Import(list, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION); },
      std::pair{std::string("ratio_to_import_without_upgrades"),
                [&] { peer.Import(list, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION); }});
}
BENCHMARK(BM_ImportWithUpgradeObservers)->Unit(benchmark::kMillisecond);

void BM_HoldTimeFixUp(benchmark::State& state) {
  std::int64_t const now = 1781085600;  // a fixed moment, so that every run does the same work
  ScopedSettableClock clock(now);
  UtcTime twoDaysAhead;
  twoDaysAhead.SetWithTime64(now + 2 * 86400 + 5400);
  std::time_t const at = static_cast<std::time_t>(now + 2 * 86400 + 5400);
  RunWithCpuRatios(
      state,
      [&] {
        UtcTime time = twoDaysAhead;
        benchmark::DoNotOptimize(time.EnsureTimeIsWithinOneDayAfterCurrentTime());
        benchmark::DoNotOptimize(time.GetAsTime64());
      },
      std::pair{std::string("ratio_to_localtime_mktime"), [&] {
                  std::tm fields{};
                  localtime_r(&at, &fields);
                  fields.tm_isdst = -1;
                  benchmark::DoNotOptimize(std::mktime(&fields));
                }});
}
BENCHMARK(BM_HoldTimeFixUp);

}  // namespace
