// The spooler's hot paths: printer-data reads and writes through a printer handle, and the
// OpenPrinterW/ClosePrinter cycle that every by-name wrapper of the driver makes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace {

// A root with one printer; the handle has all access.
class BenchPrinter {
 public:
  BenchPrinter() {
    std::u16string name = u"Bench Driver", driver = u"unidrv.dll", data = u"bench.gpd", config = u"unidrvui.dll";
    DRIVER_INFO_2W info{3, name.data(), nullptr, driver.data(), data.data(), config.data()};
    AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    std::u16string printer = u"Bench", port = u"LPT1:";
    PRINTER_INFO_2W p{};
    p.pPrinterName = printer.data();
    p.pPortName = port.data();
    p.pDriverName = name.data();
    handle_ = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
  }
  ~BenchPrinter() {
    if (handle_) ClosePrinter(handle_);
  }
  HANDLE Get() const { return handle_; }

 private:
  tlm::testing::TempRoot root_;
  HANDLE handle_ = nullptr;
};

void PrinterDataRead(benchmark::State& state) {
  BenchPrinter printer;
  std::vector<BYTE> value(static_cast<std::size_t>(state.range(0)), 0x5A), back(value.size());
  if (!printer.Get() || SetPrinterDataExW(printer.Get(), u"PrinterDriverData", u"xValue", REG_BINARY, value.data(),
                                          static_cast<DWORD>(value.size())) != ERROR_SUCCESS) {
    state.SkipWithError("cannot set up the printer");
    return;
  }
  for (auto _ : state) {
    DWORD type = 0, needed = 0;
    GetPrinterDataExW(printer.Get(), u"PrinterDriverData", u"xValue", &type, back.data(),
                      static_cast<DWORD>(back.size()), &needed);
    benchmark::DoNotOptimize(back.data());
  }
}
BENCHMARK(PrinterDataRead)->Arg(4)->Arg(4096);

void PrinterDataWrite(benchmark::State& state) {
  BenchPrinter printer;
  std::vector<BYTE> value(static_cast<std::size_t>(state.range(0)), 0x5A);
  if (!printer.Get()) {
    state.SkipWithError("cannot set up the printer");
    return;
  }
  for (auto _ : state) {
    value[0] = static_cast<BYTE>(value[0] + 1);
    SetPrinterDataExW(printer.Get(), u"PrinterDriverData", u"xValue", REG_BINARY, value.data(),
                      static_cast<DWORD>(value.size()));
  }
}
BENCHMARK(PrinterDataWrite)->Arg(4)->Arg(4096);

void OpenClosePrinter(benchmark::State& state) {
  BenchPrinter printer;
  std::u16string name = u"Bench";
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, static_cast<ACCESS_MASK>(state.range(0))};
  for (auto _ : state) {
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.data(), &handle, &defaults)) {
      state.SkipWithError("cannot open the printer");
      break;
    }
    ClosePrinter(handle);
  }
}
BENCHMARK(OpenClosePrinter)->Arg(PRINTER_ACCESS_USE)->Arg(PRINTER_ALL_ACCESS);

}  // namespace
