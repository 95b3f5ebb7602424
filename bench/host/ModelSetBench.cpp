// One `model set` of the model commands, in process, on the sample model with the most constraint
// rows: the model is built once as `model set` builds it (its tables, every row of its sets, its
// device interface); each iteration then checks and sets one value as one user change, recorded
// as one transaction, and the constraints settle it, as `model set` does between building the
// model and listing what changed. The iterations go back and forth between two values, so each
// is a change. The listing of the model's settings (which `model set` makes before and after the
// change to tell what changed) is timed once beside it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "../ProcessTiming.h"
#include "CapabilitiesManager.h"
#include "ConstraintEngineMkII.h"
#include "DataModelManager.h"
#include "ModelAssignment.h"
#include "PrinterModel.h"
#include "ProductStringLoader.h"
#include "SamplePrinter.h"
#include "SpoolerClient.h"
#include "TransactionRef.h"

namespace {

namespace fs = std::filesystem;
using tlm::bench::BinFolder;
using tlm::bench::Run;

constexpr char kPrinter[] = "Bench";
// The sample model with the most constraint rows.
constexpr char kModel[] = "Talmo Model 33";

/// A home and a system root of the benchmark's own, removed with everything in them; the
/// process's environment points into them while it lives.
class OwnRoot {
 public:
  OwnRoot() {
    std::string pattern = (fs::temp_directory_path() / "tlm-modelset-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    m_path = pattern;
    fs::create_directories(m_path / "home");
    fs::create_directories(m_path / "runtime");
    fs::permissions(m_path / "runtime", fs::perms::owner_all);
    for (auto const& [name, value] : {std::pair{"HOME", m_path / "home"}, std::pair{"XDG_RUNTIME_DIR", m_path / "runtime"},
                                      std::pair{"TLM_ROOT", m_path / "root"}})
      setenv(name, value.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CACHE_HOME");
  }
  ~OwnRoot() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
  }
  OwnRoot(OwnRoot const&) = delete;
  OwnRoot& operator=(OwnRoot const&) = delete;

 private:
  fs::path m_path;
};

/// The sample printer installed in a root of its own and its model built, once a process: the
/// system's root is read once, so every run of the benchmark shares them (ReleaseSamplePrinter).
struct SamplePrinter {
  OwnRoot root;
  std::unique_ptr<tlm::host::PrinterModel> model;
  std::string problem;

  SamplePrinter() {
    std::string const tlmhost = (BinFolder() / "tlmhost").string();
    if (!Run({tlmhost, "install"}) || !Run({tlmhost, "printer", "add", kPrinter, "--model", kModel})) {
      problem = "tlmhost cannot install the sample printer";
      return;
    }
    try {
      model = std::make_unique<tlm::host::PrinterModel>(tlm::host::BuildConstrainedPrinterModel(kPrinter, ""));
    } catch (tlm::host::SpoolerFailure const& failure) {
      problem = "the model cannot be built: " + failure.message;
    }
  }
};

std::unique_ptr<SamplePrinter>& Sample() {
  static std::unique_ptr<SamplePrinter> sample;
  return sample;
}

void BM_ModelSetOnTheLargestSampleModel(benchmark::State& state) {
  if (!Sample()) Sample() = std::make_unique<SamplePrinter>();
  SamplePrinter const& sample = *Sample();
  if (!sample.model) {
    state.SkipWithError(sample.problem.c_str());
    return;
  }
  tlm::host::PrinterModel& model = *sample.model;
  DataModelManager& manager = *model.manager;
  // 0: two-sided printing and back, a change few rows follow; 1: a booklet and back, which
  // sets off the finishing, sides and layout rows.
  bool const booklet = state.range(0) == 1;
  FeatureIdWithContext const path = tlm::host::ParsePath(booklet ? "tlmd-booklet" : "sides", "bench");
  tlm::host::Assignment const changes[] = {{path, booklet ? "true" : "two-sided-long-edge"},
                                           {path, booklet ? "false" : "one-sided"}};

  auto change = [&manager](tlm::host::Assignment const& assignment) {
    tlm::host::Check(manager.GetCapabilitiesManager(), assignment);
    manager.RecordTransactions();
    std::unique_ptr<TransactionRef> const transaction = manager.GetOpenGroupTransactionRef();
    manager.BeginMassSet();
    tlm::host::Apply(manager, assignment);
    manager.EndMassSet();
    transaction->Close(true);
  };
  std::size_t next = 0;
  for (auto _ : state) change(changes[next++ % 2]);

  auto const start = std::chrono::steady_clock::now();
  std::ostringstream listing;
  tlm::host::ListSettings(*model.loader, manager.GetCurrentSettingsRef(), listing);
  std::chrono::duration<double, std::milli> const listed = std::chrono::steady_clock::now() - start;
  benchmark::DoNotOptimize(listing.str().size());
  state.counters["listing_ms"] = listed.count();
  ConstraintEngineMkII const* engine = manager.GetConstraintEngineMkII();
  state.counters["rows"] = engine ? static_cast<double>(engine->GetDefinitions().size()) : 0.0;
}
BENCHMARK(BM_ModelSetOnTheLargestSampleModel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

void tlm::bench::ReleaseSamplePrinter() { Sample().reset(); }
