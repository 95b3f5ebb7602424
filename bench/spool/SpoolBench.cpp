// Spooling a printed job: the base driver's PCL XL page stream (the job's PJL and session, each
// page begun with its settings, its content and its end) written page by page into a spooler job,
// against writing the same bytes with fwrite; the stream's bytes per page at each job length show
// that it grows linearly with its pages.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "PclXlPageStream.h"
#include "TempRoot.h"
#include "tlmwin/spooler.h"

namespace {

constexpr int kDpi = 600;

// A root with one printer to spool to.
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
  std::filesystem::path Folder() const { return root_.Path(); }

 private:
  tlm::testing::TempRoot root_;
  HANDLE handle_ = nullptr;
};

// The settings of a job that asks for everything a page can: copies, two sides, landscape, a tray.
JobSettings Settings() {
  JobSettings settings;
  settings.copies = 2;
  settings.sides = JobSides::kLongEdge;
  settings.landscape = true;
  settings.paper = 1;
  settings.source = 2;
  settings.mediaType = 1;
  return settings;
}

// The job's stream as the base driver writes it, one piece an event: the opening, each page, the
// end, each made by the job's one stream writer.
std::vector<std::string> Pieces(long pages) {
  JobSettings const settings = Settings();
  PclXlJobStream stream;
  std::vector<std::string> pieces{stream.Opening(settings, kDpi, PclXlClass{}, {})};
  for (long page = 1; page <= pages; ++page)
    pieces.push_back(stream.Page(settings, static_cast<DWORD>(page), 300, 300, 100));
  pieces.push_back(stream.Closing());
  return pieces;
}

std::size_t Bytes(std::vector<std::string> const& pieces) {
  std::size_t bytes = 0;
  for (std::string const& piece : pieces) bytes += piece.size();
  return bytes;
}

// A job spooled as the benchmark below does; with `pages`, each page's piece also between
// StartPagePrinter and EndPagePrinter, as a printer device context spools its pages (each page's
// end writes the job's progress into its record).
void SpoolJob(benchmark::State& state, bool pages) {
  BenchPrinter printer;
  if (!printer.Get()) {
    state.SkipWithError("cannot set up the printer");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::u16string document = u"Bench", datatype = u"RAW";
    DOC_INFO_1W doc{document.data(), nullptr, datatype.data()};
    DWORD const job = StartDocPrinterW(printer.Get(), 1, reinterpret_cast<LPBYTE>(&doc));
    if (!job) {
      state.SkipWithError("cannot start a job");
      break;
    }
    // The stream is made as it is spooled, a piece a document event.
    JobSettings const settings = Settings();
    auto write = [&](std::string const& piece) {
      DWORD written = 0;
      WritePrinter(printer.Get(), const_cast<char*>(piece.data()), static_cast<DWORD>(piece.size()), &written);
      bytes = written;
    };
    PclXlJobStream stream;
    write(stream.Opening(settings, kDpi, PclXlClass{}, {}));
    for (long page = 1; page <= state.range(0); ++page) {
      if (pages) StartPagePrinter(printer.Get());
      write(stream.Page(settings, static_cast<DWORD>(page), 300, 300, 100));
      if (pages) EndPagePrinter(printer.Get());
    }
    write(stream.Closing());
    EndDocPrinter(printer.Get());
    SetJobW(printer.Get(), job, 0, nullptr, JOB_CONTROL_DELETE);
  }
  benchmark::DoNotOptimize(bytes);
  std::size_t const total = Bytes(Pieces(state.range(0)));
  state.counters["bytes"] = static_cast<double>(total);
  state.counters["bytes_per_page"] = static_cast<double>(total) / static_cast<double>(state.range(0));
}
void SpoolPclXlJob(benchmark::State& state) { SpoolJob(state, false); }
BENCHMARK(SpoolPclXlJob)->Arg(10)->Arg(100)->Arg(1000);

void SpoolPclXlJobInPages(benchmark::State& state) { SpoolJob(state, true); }
BENCHMARK(SpoolPclXlJobInPages)->Arg(10)->Arg(100)->Arg(1000);

// The spooler's writes alone: the same pieces made beforehand, as the peer writes them, each
// handed to WritePrinter; the job's start and end (its record, spool file and deletion) are not
// timed.
void SpoolWritesPclXlJob(benchmark::State& state) {
  BenchPrinter printer;
  if (!printer.Get()) {
    state.SkipWithError("cannot set up the printer");
    return;
  }
  std::vector<std::string> const pieces = Pieces(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::u16string document = u"Bench", datatype = u"RAW";
    DOC_INFO_1W doc{document.data(), nullptr, datatype.data()};
    DWORD const job = StartDocPrinterW(printer.Get(), 1, reinterpret_cast<LPBYTE>(&doc));
    if (!job) {
      state.SkipWithError("cannot start a job");
      break;
    }
    state.ResumeTiming();
    for (std::string const& piece : pieces) {
      DWORD written = 0;
      WritePrinter(printer.Get(), const_cast<char*>(piece.data()), static_cast<DWORD>(piece.size()), &written);
      benchmark::DoNotOptimize(written);
    }
    state.PauseTiming();
    EndDocPrinter(printer.Get());
    SetJobW(printer.Get(), job, 0, nullptr, JOB_CONTROL_DELETE);
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(Bytes(pieces));
}
BENCHMARK(SpoolWritesPclXlJob)->Arg(10)->Arg(100)->Arg(1000);

// The fixed costs of a job, each step timed alone on an empty document: its start (the record
// made in one transaction and the spool file created), its end (the spool file's fsync, the
// record's progress and end of spooling in one transaction) and its deletion (the record and the
// spool file removed).
enum class JobStep { kStart, kEnd, kDelete };
void SpoolJobStep(benchmark::State& state, JobStep step) {
  BenchPrinter printer;
  if (!printer.Get()) {
    state.SkipWithError("cannot set up the printer");
    return;
  }
  for (auto _ : state) {
    if (step != JobStep::kStart) state.PauseTiming();
    std::u16string document = u"Bench", datatype = u"RAW";
    DOC_INFO_1W doc{document.data(), nullptr, datatype.data()};
    DWORD const job = StartDocPrinterW(printer.Get(), 1, reinterpret_cast<LPBYTE>(&doc));
    if (!job) {
      state.SkipWithError("cannot start a job");
      break;
    }
    if (step == JobStep::kStart) state.PauseTiming();
    if (step == JobStep::kEnd) state.ResumeTiming();
    EndDocPrinter(printer.Get());
    if (step == JobStep::kEnd) state.PauseTiming();
    if (step == JobStep::kDelete) state.ResumeTiming();
    SetJobW(printer.Get(), job, 0, nullptr, JOB_CONTROL_DELETE);
    if (step != JobStep::kDelete) state.ResumeTiming();
  }
}
void SpoolJobStart(benchmark::State& state) { SpoolJobStep(state, JobStep::kStart); }
BENCHMARK(SpoolJobStart);
void SpoolJobEnd(benchmark::State& state) { SpoolJobStep(state, JobStep::kEnd); }
BENCHMARK(SpoolJobEnd);
void SpoolJobDelete(benchmark::State& state) { SpoolJobStep(state, JobStep::kDelete); }
BENCHMARK(SpoolJobDelete);

// The stream alone, made piece by piece as the base driver makes it, without the spooler.
void MakePclXlJob(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Pieces(state.range(0)));
}
BENCHMARK(MakePclXlJob)->Arg(10)->Arg(100)->Arg(1000);

// The peer: the same bytes, made beforehand, written a piece at a time with fwrite into a new file.
void FwritePclXlJob(benchmark::State& state) {
  BenchPrinter printer;
  std::vector<std::string> const pieces = Pieces(state.range(0));
  std::string const file = (printer.Folder() / "peer.out").string();
  for (auto _ : state) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
      state.SkipWithError("cannot open the peer's file");
      break;
    }
    for (std::string const& piece : pieces) std::fwrite(piece.data(), 1, piece.size(), out);
    std::fclose(out);
    std::remove(file.c_str());
  }
  state.counters["bytes"] = static_cast<double>(Bytes(pieces));
}
BENCHMARK(FwritePclXlJob)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
