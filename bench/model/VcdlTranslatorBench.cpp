// Benchmarks of the capabilities document: the import of a driver's document of several thousand
// elements, completed (policy 20) and as it stands (21), each against libxml2 parsing it alone;
// and the completion of the capabilities as the ratio of an import with it to one without.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <memory>
#include <string>
#include <vector>

#include "CapabilitiesManager.h"
#include "CapabilityId.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "ManagerFixture.h"
#include "PeerRatio.h"
#include "VcdlTranslator.h"

namespace {

using namespace DataModelIds;

constexpr LONG kFirstFeature = 1;
constexpr LONG kLastFeature = 3000;
constexpr LONG kUnspecifiedOperation = 5001;

/// A driver's capabilities: every integer feature with a range is supported at the job and
/// has its range; every context collection is supported and names the same features, so that
/// completing the capabilities copies each range into each context.
ByteBuffer DriverDocument(DataModelManager& model, std::size_t& elements) {
  CapabilitiesManager& capabilities = model.GetCapabilitiesRef();
  std::vector<FeatureId> ranged;
  std::vector<FeatureId> contexts;
  for (LONG number = kFirstFeature; number <= kLastFeature; ++number) {
    const auto feature = static_cast<tagFeatureEnum>(number);
    if (!FeatureId::DoesFeatureIdExist(feature)) continue;
    FeatureId const id(feature);
    if (id.GetParentFeatureTypeEnum() == PFE_CONTEXT_PARENT && id.GetUniqueSyntax() == AttributeValue::AVTE_LISTOFATTRIBUTES &&
        CapabilityId::DoesCapabilityIdExist(id, CAPTYPE_SUPPORTED_FEATURES)) {
      contexts.push_back(id);
      continue;
    }
    if (id.GetUniqueSyntax() != AttributeValue::AVTE_INTEGER || !CapabilityId::DoesCapabilityIdExist(id, CAPTYPE_INT_RANGE))
      continue;
    ranged.push_back(id);
  }
  capabilities.AddSupportedFeatures(FeatureIdWithContext(), ranged, true);
  capabilities.AddSupportedFeatures(FeatureIdWithContext(), contexts, true);
  for (FeatureId const& feature : ranged) capabilities.SetIntegerRange(FeatureIdWithContext(feature), 1, 9999);
  for (FeatureId const& context : contexts) capabilities.AddSupportedFeatures(FeatureIdWithContext(context), ranged, true);
  ByteBuffer document;
  model.GetVcdlTranslator(VcdlTranslator::EVCDL_DRIVER)->ExportToBuffer(document, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
  elements = 0;
  for (std::size_t i = 0; i + 1 < document.size(); ++i)
    if (document[i] == '<' && document[i + 1] != '/' && document[i + 1] != '?') ++elements;
  return document;
}

/// The document, and a model per policy that imports it again and again, so that each import
/// replaces what the same policy made.
struct Workload {
  Workload() : source(true), completed(true), asItStands(true) {
    std::vector<DataSource*> none;
    for (ManagerFixture* model : {&source, &completed, &asItStands}) model->manager->PopulateFromSourceData(none, true);
    document = DriverDocument(*source.manager, elements);
  }
  void Import(VcdlTranslator::VcdlFullyPopulateOnImportEnum policy) {
    ManagerFixture& target = policy == VcdlTranslator::EVCDL_FULLY_POPULATE_ON_IMPORT ? completed : asItStands;
    target.manager
        ->CreateVcdlTranslator(VcdlTranslator::EVCDL_DRIVER, {}, ValueId(static_cast<tagValueEnum>(kUnspecifiedOperation)),
                               DEFAULT_SETTINGS_STANDARD, policy)
        ->ImportFromBuffer(document, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION,
                           AttributeTranslator::E_ACTION_REPLACE);
  }
  void ParseAlone() const {
    xmlDocPtr doc = xmlReadMemory(reinterpret_cast<char const*>(document.data()), static_cast<int>(document.size()),
                                  nullptr, nullptr, XML_PARSE_NONET);
    benchmark::DoNotOptimize(doc);
    if (doc) xmlFreeDoc(doc);
  }
  ManagerFixture source;
  ManagerFixture completed;
  ManagerFixture asItStands;
  ByteBuffer document;
  std::size_t elements = 0;
};

void BM_VcdlDriverImport(benchmark::State& state) {
  Workload workload;
  const auto policy = static_cast<VcdlTranslator::VcdlFullyPopulateOnImportEnum>(state.range(0));
  if (workload.elements < 1000) {
    state.SkipWithError("the driver document is too small");
    return;
  }
  RunWithPeerRatio(
      state, "ratio_to_libxml2_parse", [&] { workload.Import(policy); }, [&] { workload.ParseAlone(); });
  state.counters["elements"] = static_cast<double>(workload.elements);
}
BENCHMARK(BM_VcdlDriverImport)
    ->Arg(VcdlTranslator::EVCDL_FULLY_POPULATE_ON_IMPORT)
    ->Arg(VcdlTranslator::EVCDL_DO_NOT_FULLY_POPULATE_ON_IMPORT)
    ->Unit(benchmark::kMillisecond);

void BM_FullyPopulateCapabilities(benchmark::State& state) {
  Workload workload;
  RunWithPeerRatio(
      state, "ratio_policy20_to_21", [&] { workload.Import(VcdlTranslator::EVCDL_FULLY_POPULATE_ON_IMPORT); },
      [&] { workload.Import(VcdlTranslator::EVCDL_DO_NOT_FULLY_POPULATE_ON_IMPORT); });
  state.counters["elements"] = static_cast<double>(workload.elements);
}
BENCHMARK(BM_FullyPopulateCapabilities)->Unit(benchmark::kMillisecond);

}  // namespace
