// Benchmarks of the named papers: the user's list of 500 papers rebuilt with the device check and
// the used-in-job marks, with its ratio to reading the same 500 entries from the settings tree
// alone; and the export of 500 papers into the user's stock file, with its ratio to xmllint
// formatting the written file.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ICapabilitiesIntegrator.h"
#include "ManagerFixture.h"
#include "NamedPaperFeatures.h"
#include "NamedPaperItemList.h"
#include "NamedPaperServices.h"
#include "NamedPaperStockFiles.h"
#include "PeerRatio.h"
#include "Settings.h"
#include "TempRoot.h"
#include "VcdlTranslator.h"
#include "tlmwin/paths.h"
#include "tlmwin/unicode.h"

extern char** environ;

namespace {

using namespace named_paper;

constexpr std::uint32_t kPapers = 500;
constexpr LONG kStationery = 6800, kLabels = 6805, kWhite = 6751, kBlue = 6754;

/// A model with "media" and the device's media type and colour supported, the user's list active
/// and 500 user papers with a name, a type, a colour and a weight; the job uses one of them.
struct PaperModel {
  PaperModel() {
    std::vector<DataSource*> none;
    model.manager->PopulateFromSourceData(none, true);
    ICapabilitiesIntegrator& caps = model.manager->GetCapabilitiesIntegrator();
    caps.AddSupportedFeature(FeatureIdWithContext(), Feature(kMedia), true);
    caps.AddSupportedFeatures(PathOf(kMediaCol), {Feature(kMediaType), Feature(kMediaColor)}, true);
    caps.SetSupportedValues(Below(PathOf(kMediaCol), {kMediaType}), {Value(kStationery)}, false);
    caps.SetSupportedValues(Below(PathOf(kMediaCol), {kMediaColor}), {Value(kWhite), Value(kBlue)}, false);
    Settings& settings = model.manager->GetCurrentSettingsRef();
    settings.SetOptionValue(PathOf(kActiveNamedPaperList), Value(kNamedPaperUser));
    for (std::uint32_t i = 0; i < kPapers; ++i) {
      FeatureIdWithContext const entry = EntryPath(true, i);
      std::u16string const name = u"Paper " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                  tlm::platform::Utf8ToUtf16(std::to_string(i));
      names.push_back(ValueId::GetValueIdForStringValue(Feature(kMediaKey), CXString(name.c_str())));
      settings.SetOptionValue(Below(entry, {kMediaCol, kMediaKey}), names.back());
      settings.SetOptionValue(Below(entry, {kEffectiveCol, kMediaCol, kMediaType}), Value(i % 3 ? kStationery : kLabels));
      settings.SetOptionValue(Below(entry, {kMediaCol, kMediaColor}), Value(i % 2 ? kWhite : kBlue));
      settings.SetIntegerValue(Below(entry, {kMediaCol, kMediaWeightMetric}), 60 + static_cast<int>(i % 100));
    }
    settings.SetOptionValue(PathOf(kMediaOrMediaKeyName), names[7]);
    settings.SetOptionValue(PathOf(kListOrigin), Value(kNamedPaperUser));
    model.manager->NotifyObservers();
  }
  DataModelManager& Manager() { return *model.manager; }

  tlm::testing::TempRoot root;
  ManagerFixture model;
  std::vector<ValueId> names;
};

/// The peer of the rebuild: each entry's name and the members the check and the marks look at,
/// read from the tree itself.
void ReadEntries(Settings const& settings) {
  for (std::uint32_t i = 0; i < kPapers; ++i) {
    FeatureIdWithContext const entry = EntryPath(true, i);
    ValueId value = Value(kUnspecifiedValue);
    settings.GetOptionValue(Below(entry, {kMediaCol, kMediaKey}), value);
    settings.GetOptionValue(Below(entry, {kEffectiveCol, kMediaCol, kMediaType}), value);
    settings.GetOptionValue(Below(entry, {kMediaCol, kMediaColor}), value);
    int weight = 0;
    settings.GetIntegerValue(Below(entry, {kMediaCol, kMediaWeightMetric}), weight);
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(weight);
  }
}

void BM_NamedPaperRebuildWithCheckAndMarks(benchmark::State& state) {
  PaperModel papers;
  NamedPaperServices& services = papers.Manager().GetNamedPaperServices();
  if (services.GetNamedPaperItemList().GetSize() != kPapers) {
    state.SkipWithError("the user's list does not hold the papers");
    return;
  }
  Settings const& settings = papers.Manager().GetCurrentSettingsRef();
  RunWithPeerRatio(state, "rebuild/read", [&] { services.ReinitializeFromSettings(); }, [&] { ReadEntries(settings); });
}
BENCHMARK(BM_NamedPaperRebuildWithCheckAndMarks)->Unit(benchmark::kMillisecond);

/// xmllint formatting `file` into /dev/null, started without a shell; false when it fails.
bool XmllintFormat(std::string const& file) {
  std::vector<std::string> arguments{"xmllint", "--nonet", "--format", "--output", "/dev/null", file};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xmllint", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_NamedPaperExport(benchmark::State& state) {
  PaperModel papers;
  std::unique_ptr<VcdlTranslator> translator = papers.Manager().CreateVcdlTranslator(
      VcdlTranslator::EVCDL_USER_STOCKS, {}, Value(kUnspecifiedValue), DataModelIds::DEFAULT_SETTINGS_STANDARD,
      VcdlTranslator::EVCDL_FULLY_POPULATE_ON_IMPORT);
  CXString const folder = StockFolder();
  std::filesystem::create_directories(tlm::platform::MapPath(std::u16string(folder)));
  CXString const path = UserStockFilePath(folder);
  std::string const file = tlm::platform::MapPath(std::u16string(path)).string();
  translator->ExportFile(path, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
  if (!XmllintFormat(file)) {
    state.SkipWithError("xmllint cannot format the file");
    return;
  }
  RunWithPeerRatio(
      state, "export/xmllint",
      [&] { translator->ExportFile(path, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true); },
      [&] { benchmark::DoNotOptimize(XmllintFormat(file)); });
}
BENCHMARK(BM_NamedPaperExport)->Unit(benchmark::kMillisecond);

}  // namespace
