// The LAN-fax job's data file on its hot paths: writing and importing 50, 200 and 1000
// recipients through the batch form beside plain write and read calls of the same bytes; and
// FaxJob's latency on a printer device context with and without a cover sheet.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../../complugins/talmoui/tests/DevmodeWithAttributes.h"
#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesListValue.h"
#include "AttributeBytesNameSpaces.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesValue.h"
#include "FaxDataFile.h"
#include "JobDataEscapes.h"
#include "LanFaxVerticalFeature.h"
#include "PersistentAttributes.h"
#include "TempRoot.h"
#include "XDevmode.h"
#include "tlmwin/errors.h"
#include "tlmwin/paths.h"
#include "tlmwin/spooler.h"
#include "tlmwin/ui.h"

namespace {

namespace fs = std::filesystem;

// Times a fax job's data file being built and saved, imported, and carried through FaxJob, with
// bare write and read calls on the same serialized bytes as baselines. Each benchmark makes its
// own FaxBench, which sets up a temporary root, registers a driver and a printer, and asks the
// feature where its data file lives. The loops all work on that one path, and Document supplies
// the contents. The import and FaxJob loops put the file back with the timer paused, so each round
// starts from the same bytes.
constexpr char16_t kPrinter[] = u"Fax Bench";

RecipientRecord Recipient(int i) {
  RecipientRecord r;
  // Names repeat after 26 recipients: index 27 gives 'A' + 1, "Recipient B", as index 1 does. One
  // letter each keeps the names equally long.
  std::u16string const n = u"Recipient " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
  r.Set(RecipientRecord::kName, CXString(n.c_str()));
  r.Set(RecipientRecord::kFaxNumber, CXString(u"+44 20 7946 0000"));
  r.Set(RecipientRecord::kEmail, CXString(u"someone@example.org"));
  // The largest run has 1000 recipients, so the indexes end at 999 and the mailbox numbers within
  // one document are distinct.
  r.Set(RecipientRecord::kMailbox, i % 1000);
  return r;
}

/// The document WriteDataFile makes for `count` recipients.
FaxDataFile Document(int count) {
  FaxDataFile file;
  file.SetNumber("General", "Version", 5);
  // Read as little-endian UTF-16, these bytes are the letter h and its terminator. Size is
  // therefore the byte count, 4, and has to change together with the array and the length given to
  // SetStruct.
  BYTE const note[4] = {'h', 0, 0, 0};
  file.SetNumber("Cover Sheet Note", "Size", 4);
  file.SetStruct("Cover Sheet Note", "Text", note, 4);
  file.SetNumber("General", "Recipients", count);
  for (int i = 0; i < count; ++i) {
    RecipientRecord const r = Recipient(i);
    // Keys count from 1 while the loop counts from 0, so 50 recipients are stored as Recipient_1
    // to Recipient_50, and the last number equals the Recipients value in General.
    file.SetStruct("Recipients", "Recipient_" + std::to_string(i + 1), r.data(), RecipientRecord::kSize);
  }
  return file;
}

/// A root of the benchmark's own with one printer and the feature made for it.
class FaxBench {
 public:
  FaxBench() {
    // The variable is process-wide and the last argument overwrites an old value, so each new
    // fixture points it at its own root. It is set before the spooler calls below so that they
    // already see it.
    setenv("XDG_DATA_HOME", (root_.Path() / "xdg").c_str(), 1);
    std::u16string driver = u"Fax Bench Driver", path = u"unidrv.dll", data = u"model.gpd", config = u"unidrvui.dll",
                   name = kPrinter, port = u"LPT1:";
    DRIVER_INFO_2W info{3, driver.data(), nullptr, path.data(), data.data(), config.data()};
    // The driver goes in first because the printer record below refers to it by name. The strings
    // are mutable locals since these structures hold non-const pointers, and they stay alive until
    // both calls are done.
    AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    PRINTER_INFO_2W printer{};
    printer.pPrinterName = name.data();
    printer.pPortName = port.data();
    printer.pDriverName = driver.data();
    printer.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    // AddPrinterW returns an open handle that the fixture owns. It is null on failure, which is
    // why the destructor tests it before closing.
    printer_ = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
    feature.Initialize(printer_, nullptr, false);
    feature.SetPdlFlags(0x80);
    file = tlm::platform::MapPath(std::u16string_view(feature.GetFaxDataFilePath(),
                                                      feature.GetFaxDataFilePath().GetLength()));
    // Opening a file for writing creates the file but not its missing parent directories, so they
    // are made once here for all the loops.
    fs::create_directories(file.parent_path());
  }
  ~FaxBench() {
    if (printer_) ClosePrinter(printer_);
  }
  HANDLE Printer() const { return printer_; }

  // Declared first, the root is destroyed last, after the destructor body has closed the printer
  // handle and the feature is gone.
  tlm::testing::TempRoot root_;
  HANDLE printer_ = nullptr;
  fs::path file;

  /// The feature whose cover sheet is a fixed stream, made or not.
  class Feature : public LanFaxVerticalFeature {
   public:
    // Replaces real rendering with a fixed result. With coverSheet false it returns E_NOTIMPL and
    // leaves the stream alone; with true it stores a new buffer of 64 * 1024 = 65536 bytes, each
    // 0x20, so the sheet's size is the same in each run.
    HRESULT CreateCoverSheet(HDC, DEVMODEW const*, MsFeatureManager*, WorkflowBase*) override {
      if (!coverSheet) return E_NOTIMPL;
      m_coverSheetStream = ByteBuffer(64 * 1024, 0x20);
      return S_OK;
    }
    bool coverSheet = false;
  } feature;
};

void BM_FaxDataFileWrite(benchmark::State& state) {
  FaxBench bench;
  int const count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // The document is rebuilt inside the timed loop, so the result covers making the recipients
    // and filling the sections as well as Save. The plain-write peer serializes before its loop
    // and times file calls alone.
    FaxDataFile const document = Document(count);
    benchmark::DoNotOptimize(document.Save(bench.file));
  }
}
BENCHMARK(BM_FaxDataFileWrite)->Arg(50)->Arg(200)->Arg(1000);

void BM_PeerPlainWrite(benchmark::State& state) {
  FaxBench bench;
  std::string const bytes = Document(static_cast<int>(state.range(0))).Serialize();
  for (auto _ : state) {
    // O_TRUNC empties the file left by the previous round, so each write starts at length zero.
    int const fd = ::open(bench.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    ::close(fd);
  }
}
BENCHMARK(BM_PeerPlainWrite)->Arg(50)->Arg(200)->Arg(1000);

void BM_ImportDataFile(benchmark::State& state) {
  FaxBench bench;
  std::string const bytes = Document(static_cast<int>(state.range(0))).Serialize();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(bench.file);
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // whole file is on disk before the import opens it.
    std::ofstream(bench.file, std::ios::binary) << bytes;
    bench.feature.SetKeepFileFlags(true, false);
    state.ResumeTiming();
    benchmark::DoNotOptimize(bench.feature.ImportDataFile(true, false));
  }
}
BENCHMARK(BM_ImportDataFile)->Arg(50)->Arg(200)->Arg(1000);

void BM_PeerPlainRead(benchmark::State& state) {
  FaxBench bench;
  std::string const bytes = Document(static_cast<int>(state.range(0))).Serialize();
  std::ofstream(bench.file, std::ios::binary) << bytes;
  // The buffer gets its full size before the loop, which keeps allocation out of the timed reads.
  std::string buffer(bytes.size(), '\0');
  for (auto _ : state) {
    int const fd = ::open(bench.file.c_str(), O_RDONLY);
    benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
    ::close(fd);
  }
}
BENCHMARK(BM_PeerPlainRead)->Arg(50)->Arg(200)->Arg(1000);

/// A fax job's DEVMODE with its fax collection.
std::vector<BYTE> FaxDevmode() {
  AttributeBytesRawList fax;
  fax.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(334), AttributeBytesOptionValue(AttributeBytesValueId(8211))));
  AttributeBytesRawList list;
  list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(36), AttributeBytesOptionValue(AttributeBytesValueId(7894))));
  // The inner list is nested as the value of feature 332, so it has to be filled before this line
  // wraps it.
  list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(332), AttributeBytesListValue(0, fax)));
  return tlm::testing::DevmodeWithAttributes(kPrinter, list);
}

void FaxJobLatency(benchmark::State& state, bool coverSheet) {
  FaxBench bench;
  bench.feature.coverSheet = coverSheet;
  // CreateDCW and FaxJob are both handed pointers into this vector, so it has to outlive the loop.
  std::vector<BYTE> const dm = FaxDevmode();
  std::string const bytes = Document(10).Serialize();
  DWORD const marker = 0x474B5321u;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(bench.file);
    std::ofstream(bench.file, std::ios::binary) << bytes;
    HDC dc = CreateDCW(nullptr, kPrinter, nullptr, reinterpret_cast<DEVMODEW const*>(dm.data()));
    DOCINFOW info{};
    info.cbSize = sizeof info;
    info.lpszDocName = u"fax";
    // The job number exists once StartDocW has returned, so the document must be started before
    // the number can be stored as item 16 below.
    DWORD const job = static_cast<DWORD>(StartDocW(dc, &info));
    EscapeSetJobData(dc, 19, reinterpret_cast<BYTE const*>(&marker), 4);
    EscapeSetJobData(dc, 16, reinterpret_cast<BYTE const*>(&job), 4);
    state.ResumeTiming();
    bench.feature.FaxJob(dc, reinterpret_cast<DEVMODEW const*>(dm.data()), nullptr, nullptr);
    state.PauseTiming();
    EndDoc(dc);
    DeleteDC(dc);
    // The timer must be running again here, because the next round opens with PauseTiming, which
    // expects a running timer.
    state.ResumeTiming();
  }
}

void BM_FaxJobWithoutCoverSheet(benchmark::State& state) { FaxJobLatency(state, false); }
BENCHMARK(BM_FaxJobWithoutCoverSheet);
void BM_FaxJobWithCoverSheet(benchmark::State& state) { FaxJobLatency(state, true); }
BENCHMARK(BM_FaxJobWithCoverSheet);

}  // namespace
