// The document events of a one-page job: an application's GDI calls from making the device
// context to deleting it, on a printer of a sample model (each call raises its event in the
// plug-in) beside the same calls on a printer whose driver package has no plug-in (a driver file
// and a data file, no user-interface module: no events). Time per job, and the process's peak
// resident size over the run (peak_growth_MB: above the size at its start).
// And a device-capabilities query on a printer of each sample model (the plug-in sets up its
// capabilities collection for each), beside the same query on the printer without a plug-in.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include "../PeakMemory.h"
#include "../ProcessTiming.h"
#include "DriverTestPrinter.h"
#include "TempRoot.h"
#include "tlmwin/gdi.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

namespace {

constexpr char16_t kPluginPrinter[] = u"Talmo Model 31";
constexpr char16_t kPlainPrinter[] = u"Plain Desk";
/// The package's sample models, a printer of each named as its model.
constexpr char const* kSampleModels[] = {"Talmo Model 22", "Talmo Model 23", "Talmo Model 31", "Talmo Model 32",
                                         "Talmo Model 33", "Talmo Model 24", "Talmo Model 25", "Talmo Model 26",
                                         "Talmo Model 07", "Talmo Model 09"};

/// A root of the run's own: the driver package installed with a printer of a sample model, and a
/// printer of the least driver package there is.
class BenchPrinters {
 public:
  static BenchPrinters& Instance() {
    static BenchPrinters printers;
    return printers;
  }
  bool Ready() const { return ready_; }

 private:
  BenchPrinters() {
    std::string const tlmhost = (tlm::bench::BinFolder() / "tlmhost").string();
    ready_ = tlm::bench::Run({tlmhost, "install"});
    for (char const* model : kSampleModels)
      ready_ = ready_ && tlm::bench::Run({tlmhost, "printer", "add", model, "--model", model});
    tlm::testing::TestDriver plain{u"Talmo Plain Bench", u"plaindrv.dll", u"plain.gpd", u"plain.gpd"};
    plain_ = std::make_unique<tlm::testing::DriverTestPrinter>(root_, kPlainPrinter, plain);
    ready_ = ready_ && plain_->Handle();
  }

  tlm::testing::TempRoot root_;
  std::unique_ptr<tlm::testing::DriverTestPrinter> plain_;
  bool ready_ = false;
};

using tlm::bench::ResetPeak;
using tlm::bench::StatusMegabytes;

/// One page printed as an application prints it; the job's number, 0 when a call failed.
int OnePageJob(char16_t const* printer) {
  HDC dc = CreateDCW(nullptr, printer, nullptr, nullptr);
  if (!dc) return 0;
  DOCINFOW info{sizeof(DOCINFOW), u"Bench page", nullptr, nullptr, 0};
  int const job = StartDocW(dc, &info);
  bool done = job > 0 && StartPage(dc) > 0;
  done = done && TextOutW(dc, 300, 300, u"Page 1", 6);
  done = done && EndPage(dc) > 0 && EndDoc(dc) > 0;
  DeleteDC(dc);
  return done ? job : 0;
}

void JobBenchmark(benchmark::State& state, char16_t const* printerName) {
  if (!BenchPrinters::Instance().Ready()) {
    state.SkipWithError("the driver package or the printers cannot be set up");
    return;
  }
  std::u16string name = printerName;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) {
    state.SkipWithError("the printer cannot be opened");
    return;
  }
  // A first job outside the measure: the modules a job needs are loaded once per process.
  if (int job = OnePageJob(printerName)) SetJobW(printer, static_cast<DWORD>(job), 0, nullptr, JOB_CONTROL_DELETE);
  ResetPeak();
  double const start = StatusMegabytes("VmRSS:");
  for (auto _ : state) {
    int const job = OnePageJob(printerName);
    if (!job) {
      state.SkipWithError("a job failed");
      break;
    }
    // The queue stays empty, as a printer that prints its jobs keeps it.
    state.PauseTiming();
    SetJobW(printer, static_cast<DWORD>(job), 0, nullptr, JOB_CONTROL_DELETE);
    state.ResumeTiming();
  }
  state.counters["peak_growth_MB"] = StatusMegabytes("VmHWM:") - start;
  state.counters["peak_rss_MB"] = StatusMegabytes("VmHWM:");
  ClosePrinter(printer);
}

void BM_OnePageJobDocumentEvents(benchmark::State& state) { JobBenchmark(state, kPluginPrinter); }
BENCHMARK(BM_OnePageJobDocumentEvents)->Unit(benchmark::kMillisecond)->MinTime(4.0);

void BM_PeerOnePageJobWithoutPlugin(benchmark::State& state) { JobBenchmark(state, kPlainPrinter); }
BENCHMARK(BM_PeerOnePageJobWithoutPlugin)->Unit(benchmark::kMillisecond)->MinTime(4.0);

/// DeviceCapabilitiesW of `capability` on `printer` without an output, as an application first
/// asks for a count, the driver's default DEVMODE.
void CapabilityBenchmark(benchmark::State& state, std::u16string const& printer, WORD capability) {
  if (!BenchPrinters::Instance().Ready()) {
    state.SkipWithError("the driver package or the printers cannot be set up");
    return;
  }
  std::u16string port = u"FILE:";
  // A first query outside the measure: the modules load once per process.
  int answer = DeviceCapabilitiesW(printer.c_str(), port.c_str(), capability, nullptr, nullptr);
  for (auto _ : state) {
    answer = DeviceCapabilitiesW(printer.c_str(), port.c_str(), capability, nullptr, nullptr);
    benchmark::DoNotOptimize(answer);
  }
  state.counters["answer"] = answer;
}

std::u16string Utf16(char const* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

/// The capabilities asked: duplex and collation (answers of the plug-in's collection), the papers
/// and the bins (lists the collection answers once the data model describes them).
struct AskedCapability {
  char const* name;
  WORD capability;
} constexpr kAskedCapabilities[] = {{"DC_DUPLEX", DC_DUPLEX}, {"DC_COLLATE", DC_COLLATE}, {"DC_PAPERS", DC_PAPERS},
                                    {"DC_BINS", DC_BINS}};

// Registered at start: a benchmark a sample model and capability, and the peer's for each capability.
[[maybe_unused]] bool const kCapabilityBenchmarks = [] {
  for (AskedCapability const& asked : kAskedCapabilities) {
    for (char const* model : kSampleModels)
      benchmark::RegisterBenchmark((std::string("BM_DeviceCapabilities/") + asked.name + "/" + model).c_str(),
                                   [model, asked](benchmark::State& state) {
                                     CapabilityBenchmark(state, Utf16(model), asked.capability);
                                   })
          ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("BM_PeerDeviceCapabilitiesWithoutPlugin/") + asked.name).c_str(),
                                 [asked](benchmark::State& state) {
                                   CapabilityBenchmark(state, kPlainPrinter, asked.capability);
                                 })
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
