// Benchmark of the product-data initialisation of a printer: cold (the first, which unpacks the
// product cabinet and parses its mapping files), from the mappings cached in the printer data (a
// process that has not unpacked the cabinet) and cached (the records already known).
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ProductData.h"
#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/paths.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace {

namespace fs = std::filesystem;

// The build folder: the benchmark program lives in its bin/ folder.
fs::path BuildFolder() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

// A printer of the packed QKAV product in the current system root; false when the package is missing.
bool AddSamplePrinter(std::u16string const& name, HANDLE& handle) {
  fs::path package = BuildFolder() / "share" / "tlm" / "driver";
  if (!fs::exists(package / "tlmQKAVKq.cab")) return false;
  fs::path base = BuildFolder() / "bin" / "libtlmbase.so";
  std::u16string driverName = name + u" Driver", environment = u"Windows x64", driver = u"unidrv.dll",
                 config = u"unidrvui.dll", data = tlm::platform::UnmapPath(package / "tQKAVKq5.gpd");
  std::u16string dependent = tlm::platform::UnmapPath(base) + u'\0' +
                             tlm::platform::UnmapPath(package / "tlmQKAVKq.cab") + u'\0' + u'\0';
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = driverName.data();
  info.pEnvironment = environment.data();
  info.pDriverPath = driver.data();
  info.pDataFile = data.data();
  info.pConfigFile = config.data();
  info.pDependentFiles = dependent.data();
  if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES)) return false;
  std::u16string printerName = name, port = u"FILE:", processor = u"winprint", datatype = u"RAW";
  PRINTER_INFO_2W printer{};
  printer.pPrinterName = printerName.data();
  printer.pPortName = port.data();
  printer.pDriverName = driverName.data();
  printer.pPrintProcessor = processor.data();
  printer.pDatatype = datatype.data();
  HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
  if (!added) return false;
  ClosePrinter(added);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(printerName.data(), &handle, &defaults)) return false;
  std::u16string id = u"QKAV";
  SetPrinterDataExW(handle, u"PrinterDriverData", u"xProdUID", REG_SZ, reinterpret_cast<BYTE*>(id.data()),
                    static_cast<DWORD>((id.size() + 1) * 2));
  return true;
}

// One timed initialisation of the sample model on a printer, which is closed after it (untimed);
// false, with the benchmark stopped, when the model was not found. Called with the timing paused.
bool TimedInitialise(benchmark::State& state, HANDLE handle) {
  state.ResumeTiming();
  ProductData product(handle, u"Talmo Model 31", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
  benchmark::DoNotOptimize(product.IsValidated());
  state.PauseTiming();
  ClosePrinter(handle);
  if (!product.IsValidated()) {
    state.SkipWithError("the sample model was not found");
    return false;
  }
  state.ResumeTiming();
  return true;
}

void BM_ProductDataInitialiseCold(benchmark::State& state) {
  tlm::testing::TempRoot root;
  static int printers = 0;  // names stay new across repetitions: the process keeps the records it parsed
  for (auto _ : state) {
    state.PauseTiming();
    HANDLE handle = nullptr;
    // A new printer name each time: its records are not known yet, so its cabinet is unpacked.
    if (!AddSamplePrinter(u"Cold " + tlm::platform::Utf8ToUtf16(std::to_string(printers++)), handle)) {
      state.SkipWithError("the product cabinets are not built");
      break;
    }
    if (!TimedInitialise(state, handle)) break;
  }
}
BENCHMARK(BM_ProductDataInitialiseCold)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_ProductDataInitialiseFromPrinterData(benchmark::State& state) {
  tlm::testing::TempRoot root;
  HANDLE first = nullptr;
  if (!AddSamplePrinter(u"Source", first)) {
    state.SkipWithError("the product cabinets are not built");
    return;
  }
  // The printer-initialise event caches the mappings as "XProductData".
  ProductData source(first, u"QKAV", ProductData::MODEL_TYPE_PRODUCT_UNIQUE_ID, CXString());
  source.UnpackProductCabFile(3);
  std::vector<BYTE> cached(1 << 16);
  DWORD type = 0, size = 0;
  if (GetPrinterDataExW(first, u"PrinterDriverData", u"XProductData", &type, cached.data(),
                        static_cast<DWORD>(cached.size()), &size) != ERROR_SUCCESS) {
    state.SkipWithError("no cached mappings");
    return;
  }
  ClosePrinter(first);
  static int printers = 0;  // names stay new across repetitions: the process keeps the records it parsed
  for (auto _ : state) {
    state.PauseTiming();
    HANDLE handle = nullptr;
    if (!AddSamplePrinter(u"Cache " + tlm::platform::Utf8ToUtf16(std::to_string(printers++)), handle)) {
      state.SkipWithError("cannot add a printer");
      break;
    }
    SetPrinterDataExW(handle, u"PrinterDriverData", u"XProductData", REG_BINARY, cached.data(), size);
    if (!TimedInitialise(state, handle)) break;
  }
}
BENCHMARK(BM_ProductDataInitialiseFromPrinterData)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_ProductDataInitialiseCached(benchmark::State& state) {
  tlm::testing::TempRoot root;
  HANDLE handle = nullptr;
  if (!AddSamplePrinter(u"Cached", handle)) {
    state.SkipWithError("the product cabinets are not built");
    return;
  }
  ProductData first(handle, u"Talmo Model 31", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
  for (auto _ : state) {
    ProductData product(handle, u"Talmo Model 31", ProductData::MODEL_TYPE_MODEL_NAME, CXString());
    benchmark::DoNotOptimize(product.GetControllerFamily());
  }
  ClosePrinter(handle);
}
BENCHMARK(BM_ProductDataInitialiseCached)->Unit(benchmark::kMicrosecond);

}  // namespace
