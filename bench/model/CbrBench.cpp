// Benchmarks of the context-based restrictions: the import of a restrictions document of 200
// instances into constraints against its import by the CBR translator alone and against libxml2
// reading it; merging 100 day-and-time rules against sorting and merging the same ranges in a
// std::vector.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "../../constraintengine/tests/RecordingConstraintsIntegrator.h"
#include "../../datamodel/cbrs/tests/CbrModel.h"
#include "CbrDataSource.h"
#include "CbrServices.h"
#include "CbrTranslator.h"
#include "DayTimePeriods.h"
#include "JobCreationTimeEntry.h"
#include "JobCreationTimes.h"
#include "NoDataModelObservers.h"
#include "PeerRatio.h"

namespace {

using namespace cbr_model;

constexpr int kInstances = 200;
constexpr int kEntries = 100;

using NoObservers = NoDataModelObservers;

// 200 restrictions of users on sides, trays and colour, a third of them limited to weekday hours.
std::string Document() {
  static const char* const kRestricted[] = {
      "<sides syntax=\"1setOf\" type=\"values\"><value syntax=\"keyword\">two-sided-long-edge</value></sides>",
      "<media syntax=\"1setOf\" type=\"values\"><value syntax=\"keyword\">tray-1</value></media>",
      "<color-effects-type syntax=\"1setOf\" type=\"values\"><value syntax=\"keyword\">color</value>"
      "</color-effects-type>"};
  std::string items;
  for (int i = 0; i < kInstances; ++i) {
    std::string context = Element("user-name", "name", "user" + std::to_string(i)) +
                          Element("user-domain", "name", "office") + Element("applications", "1setOf", "") +
                          Element("applications-all-but", "1setOf", "");
    if (i % 3 == 0)
      context += Element("job-creation-times", "1setOf", TimeEntry({"monday", "tuesday"}, {{9 * 3600, 17 * 3600}}));
    items += Element("value", "collection",
                     Element("context", "collection", context) +
                         Element("restricted", "collection", kRestricted[i % 3]) +
                         Element("restricted-all-but", "collection", ""));
  }
  return Head() + Element("context-based-restrictions", "1setOf", items) + Tail();
}

void BM_CbrImportOf200Instances(benchmark::State& state) {
  const std::string xml = Document();
  ByteBuffer bytes;
  bytes.assign(xml.begin(), xml.end());
  Model model(SETTINGS_CBRS, IOECONTEXT_EXCLUSIVE);
  NoObservers observers;
  FakeStrings strings;
  auto importAll = [&] {
    CbrDataSource source;
    recording_integrator::RecordingConstraintsIntegrator constraints;
    CbrServices services(source, constraints, model.events, model.creator, model.policies, observers, model.upgrades,
                         strings);
    services.ImportCbrXmlData(bytes, 3600);
    benchmark::DoNotOptimize(constraints.definitions.size());
  };
  // The same import into a fresh CBR settings tree over the same dictionaries and services.
  auto translatorOnly = [&] {
    Settings settings(model.Context(SETTINGS_CBRS, IOECONTEXT_EXCLUSIVE));
    CbrTranslator translator(model.Filter(FPE_CBR_FEATURES, IOECONTEXT_EXCLUSIVE), model.creator, model.policies,
                             model.upgrades, settings);
    translator.ImportFromBuffer(bytes, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                AttributeTranslator::E_ACTION_REPLACE);
  };
  auto libxml = [&] {
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    xmlFreeDoc(doc);
  };
  RunWithCpuRatios(state, importAll, std::pair<std::string, decltype(translatorOnly)>("ratio_to_cbr_translator",
                                                                                     translatorOnly),
                   std::pair<std::string, decltype(libxml)>("ratio_to_libxml2_read", libxml));
}
BENCHMARK(BM_CbrImportOf200Instances)->Unit(benchmark::kMillisecond);

void BM_JobCreationTimesMergeOf100Entries(benchmark::State& state) {
  std::vector<SharedPtr<JobCreationTimeEntry>> entries;
  std::vector<std::pair<int, int>> ranges;
  for (int i = 0; i < kEntries; ++i) {
    const int lower = (i * 7919) % 80000, upper = lower + 600 + (i * 104729) % 5000;
    ranges.emplace_back(lower, upper);
    entries.emplace_back(new JobCreationTimeEntry({JobCreationTimeEntry::GetDayOfWeekValueFromOrderIndex(i % 7)},
                                                  DayTimePeriods(RangeOfInteger(lower, upper))));
  }
  JobCreationTimes first, second;
  for (int i = 0; i < kEntries; ++i) (i % 2 ? second : first).AddJobCreationTimeEntry(entries[static_cast<std::size_t>(i)]);
  auto merge = [&] {
    JobCreationTimes merged(first);
    merged.Merge(second);
    benchmark::DoNotOptimize(merged.GetNumberOfJobCreationTimeEntries());
  };
  auto vectorMerge = [&] {
    std::vector<std::vector<std::pair<int, int>>> days(7);
    for (std::size_t i = 0; i < ranges.size(); ++i) days[i % 7].push_back(ranges[i]);
    for (auto& day : days) {
      std::sort(day.begin(), day.end());
      std::vector<std::pair<int, int>> joined;
      for (auto const& range : day) {
        if (!joined.empty() && range.first <= joined.back().second + 1)
          joined.back().second = std::max(joined.back().second, range.second);
        else
          joined.push_back(range);
      }
      benchmark::DoNotOptimize(joined.data());
    }
  };
  RunWithCpuRatios(state, merge, std::pair<std::string, decltype(vectorMerge)>("ratio_to_vector_merge", vectorMerge));
}
BENCHMARK(BM_JobCreationTimesMergeOf100Entries)->Unit(benchmark::kMicrosecond);

}  // namespace
