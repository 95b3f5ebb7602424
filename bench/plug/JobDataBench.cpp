// The per-job data channel and the DEVMODE value mapping on the job's path: an item set and
// fetched through a printer device context's escapes beside a std::unordered_map insert and
// find of the same bytes; the feature manager over a DEVMODE reading every mapped setting beside
// an import of the same settings as attribute bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "ApplicationFeatureServices.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesRawList.h"
#include "JobDataEscapes.h"
#include "MsFeatureManager.h"
#include "TempRoot.h"
#include "XDevmode.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

namespace {

// The watermark description a start of document hands over: a few hundred bytes of text.
std::vector<BYTE> Item() {
  std::u16string const text = u"<JobInfo><Watermark name=\"Confidential\" angle=\"45\" size=\"72\"/></JobInfo>";
  // One extra character of zeros ends the text: its 72 characters give (72 + 1) * 2 = 146 bytes,
  // and the copy below fills the first 144.
  std::vector<BYTE> bytes((text.size() + 1) * 2, 0);
  std::memcpy(bytes.data(), text.data(), text.size() * 2);
  return bytes;
}

// A root of the benchmark's own with one printer, and a device context of it.
class PrinterContext {
 public:
  PrinterContext() {
    // The spooler structures take non-const pointers, so the names live in local strings that must
    // last until the calls below return.
    std::u16string driver = u"Bench Driver", path = u"unidrv.dll", data = u"model.gpd", config = u"unidrvui.dll",
                   name = u"Bench", port = u"LPT1:";
    DRIVER_INFO_2W info{3, driver.data(), nullptr, path.data(), data.data(), config.data()};
    // The order matters: the printer names this driver, and the device context further down names
    // the printer.
    AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    PRINTER_INFO_2W printer{};
    printer.pPrinterName = name.data();
    printer.pPortName = port.data();
    printer.pDriverName = driver.data();
    printer.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    printer_ = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
    // Only dmSize is filled in; with dmFields at zero, the DEVMODE marks no setting as specified.
    DEVMODEW devmode{};
    devmode.dmSize = sizeof devmode;
    dc_ = CreateDCW(nullptr, name.c_str(), nullptr, &devmode);
  }
  // The context is deleted before the printer handle is closed, and both go before root_, whose
  // destructor runs after this body. Either may be null if its creation failed.
  ~PrinterContext() {
    if (dc_) DeleteDC(dc_);
    if (printer_) ClosePrinter(printer_);
  }
  HDC Dc() const { return dc_; }

 private:
  tlm::testing::TempRoot root_;
  HANDLE printer_ = nullptr;
  HDC dc_ = nullptr;
};

// The root, driver, printer and context are made once per call of this function, outside the timed
// loop, so only the set and the fetch are measured.
void BM_JobDataThroughEscapes(benchmark::State& state) {
  PrinterContext context;
  if (!context.Dc()) {
    state.SkipWithError("no printer device context");
    return;
  }
  std::vector<BYTE> const item = Item();
  ByteBuffer back;
  for (auto _ : state) {
    // The same id, 37, is set on the same context each time, so from the second pass on the job
    // already holds an item under it.
    EscapeSetJobData(context.Dc(), 37, item.data(), static_cast<std::uint32_t>(item.size()));
    benchmark::DoNotOptimize(EscapeGetJobData(context.Dc(), 37, back));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_JobDataThroughEscapes);

void BM_PeerUnorderedMapInsertAndFind(benchmark::State& state) {
  std::vector<BYTE> const item = Item();
  std::unordered_map<std::int32_t, std::vector<BYTE>> items;
  std::vector<BYTE> back;
  for (auto _ : state) {
    // Only the first pass inserts a node. Later ones assign the same number of bytes into a vector
    // that already has the capacity, so the steady cost is two lookups and two copies without
    // allocation.
    items[37].assign(item.begin(), item.end());
    // The result needs no check against end(), since the line above has just ensured that key 37
    // exists.
    auto it = items.find(37);
    back.assign(it->second.begin(), it->second.end());
    benchmark::DoNotOptimize(back.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PeerUnorderedMapInsertAndFind);

// Builds a DEVMODE with a 32-byte private part, shared by both mapping benchmarks so that they
// work from the same settings. dmDriverExtra must match the bytes allocated after the public part.
std::vector<BYTE> PostScriptDevmode() {
  std::vector<BYTE> bytes(sizeof(DEVMODEW) + 32, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = 32;
  dm->dmOrientation = DMORIENT_LANDSCAPE;
  dm->dmDuplex = DMDUP_VERTICAL;
  dm->dmCopies = 2;
  dm->dmScale = 100;
  dm->dmCollate = DMCOLLATE_TRUE;
  dm->dmPrintQuality = 600;
  dm->dmColor = DMCOLOR_COLOR;
  dm->dmTTOption = 2;
  dm->dmICMMethod = 1;
  dm->dmICMIntent = 1;
  bytes[sizeof(DEVMODEW) + 26] = 3;
  return bytes;
}

// Every mapped setting of the manager, as the model's current settings take them.
std::vector<std::pair<int, int>> MappedSettings(MsFeatureManager& manager) {
  // Each pair is a feature's number and its value. The entries only supply the features; the value
  // is asked of the manager, so its mapping work is part of what a caller times.
  std::vector<std::pair<int, int>> settings;
  for (MsDevmodeBase::Entry const& entry : manager.GetMsDevmode()->GetEntries())
    if (MsDevmodeValueMapper::CountsForMapping(*entry.feature))
      settings.emplace_back(entry.feature->feature, manager.GetMsFeatureEnumValue(entry.feature->feature));
  return settings;
}

void BM_MsFeatureManagerFromDevmode(benchmark::State& state) {
  std::vector<BYTE> devmode = PostScriptDevmode();
  XDevmode xdevmode;
  // xdevmode and the manager's own DEVMODE object are given the same buffer, so devmode must
  // outlive both and keep its storage.
  xdevmode.AttachDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()));
  ApplicationFeatureServices services(nullptr, false);
  for (auto _ : state) {
    // A new manager on each pass means that construction, the reading of all mapped settings and
    // destruction are timed together. It owns the DEVMODE object moved into it, but gets plain
    // pointers to xdevmode and services, which therefore live outside the loop.
    MsFeatureManager manager(nullptr,
                             std::make_unique<MsDevmodeUsingReverseEngineering>(
                                 nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()),
                                 MsDevmodeBase::DriverWords{0x200, 0, 0}, 5),
                             &xdevmode, &services);
    benchmark::DoNotOptimize(MappedSettings(manager).size());
  }
}
BENCHMARK(BM_MsFeatureManagerFromDevmode);

void BM_PeerAttributeBytesImport(benchmark::State& state) {
  std::vector<BYTE> devmode = PostScriptDevmode();
  XDevmode xdevmode;
  xdevmode.AttachDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()));
  ApplicationFeatureServices services(nullptr, false);
  // This manager runs once, ahead of the loop, to supply the settings to encode; its cost is not
  // in the result.
  MsFeatureManager manager(nullptr,
                           std::make_unique<MsDevmodeUsingReverseEngineering>(
                               nullptr, reinterpret_cast<DEVMODEW*>(devmode.data()),
                               MsDevmodeBase::DriverWords{0x200, 0, 0}, 5),
                           &xdevmode, &services);
  AttributeBytesRawList list;
  for (auto const& [feature, value] : MappedSettings(manager))
    list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(feature),
                                          AttributeBytesOptionValue(AttributeBytesValueId(value))));
  // The settings are turned into bytes once, so the loop below times decoding alone.
  ByteBuffer const encoded = list.GetAttributeBytesRawListState();
  for (auto _ : state) {
    AttributeBytesRawList imported(encoded);
    AttributeBytesRawListIterator iterator = imported.GetRawListIterator();
    std::vector<std::pair<int, int>> settings;
    // The iterator is checked before each fetch, so an empty list gives no passes. The fetch has
    // to move the iterator on, as nothing else in the loop does.
    while (imported.IsValidRawListIterator(iterator)) {
      AttributeBytesSharedPtr record = imported.GetNextAttributeBytesFromRawListIterator(iterator);
      benchmark::DoNotOptimize(record.Get());
      // Adding a pair per record makes the vector grow as it does in MappedSettings, so both
      // benchmarks bear that cost; the record's own numbers are not read out here.
      settings.emplace_back(0, 0);
    }
    benchmark::DoNotOptimize(settings.size());
  }
}
BENCHMARK(BM_PeerAttributeBytesImport);

}  // namespace
