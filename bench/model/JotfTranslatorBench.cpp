// Benchmark of the job ticket: the PJL form of a job's current settings (about 400 settings:
// "copies", "job-name" and 398 page ranges) against libxml2 saving the same document's DOM.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <memory>
#include <string>
#include <vector>

#include "ICapabilitiesIntegrator.h"
#include "JotfTranslator.h"
#include "ManagerFixture.h"
#include "PeerRatio.h"
#include "RangeSettingsWorkload.h"

namespace {

using namespace DataModelIds;
using namespace range_workload;

constexpr int kJobSettings = 398;  // page ranges, with "copies" and "job-name": about 400 settings

std::string LibXmlSave(xmlDocPtr doc) {
  xmlBufferPtr buffer = xmlBufferCreate();
  xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_FORMAT);
  xmlSaveDoc(save, doc);
  xmlSaveClose(save);
  std::string out(reinterpret_cast<char const*>(xmlBufferContent(buffer)),
                  static_cast<std::size_t>(xmlBufferLength(buffer)));
  xmlBufferFree(buffer);
  return out;
}

void BM_JotfPjlExportOfAJob(benchmark::State& state) {
  ManagerFixture fixture(true);
  std::vector<DataSource*> none;
  fixture.manager->PopulateFromSourceData(none, true);
  std::vector<std::pair<LONG, LONG>> ranges = Ranges();
  ranges.resize(kJobSettings);
  Populate(fixture.manager->GetCurrentSettingsRef(), ranges);
  std::unique_ptr<JotfTranslator> translator = fixture.manager->GetJotfTranslator(FPE_JOTF_FILE_FEATURES);
  auto exportPjl = [&] {
    ByteBuffer out;
    translator->ExportToBuffer(out, AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_ZVTK_PJL_COMMENT, true);
    return out;
  };
  ByteBuffer raw;
  translator->ExportToBuffer(raw, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
  xmlDocPtr doc = xmlReadMemory(reinterpret_cast<char const*>(raw.data()), static_cast<int>(raw.size()), nullptr,
                                nullptr, XML_PARSE_NONET);
  if (!doc || exportPjl().empty()) {
    state.SkipWithError("the job ticket did not export");
    if (doc) xmlFreeDoc(doc);
    return;
  }
  RunWithPeerRatio(
      state, "ratio_to_libxml2_save", [&] { benchmark::DoNotOptimize(exportPjl()); },
      [&] { benchmark::DoNotOptimize(LibXmlSave(doc)); });
  xmlFreeDoc(doc);
}
BENCHMARK(BM_JotfPjlExportOfAJob)->Unit(benchmark::kMicrosecond);

}  // namespace
