// The phonebook editor's hot paths over a book of 1000 entries of the built engine: a reload as
// the user types (the engine's scan and the row fill measured apart), sorting the rows by name
// beside std::sort of the same records, and CSV export and import beside Python's csv module
// writing and reading the same file (timed inside Python, so its start-up does not count).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "CImportExportDlg.h"
#include "FaxbookBenchSupport.h"
#include "CPhonebook.h"
#include "CsvFormat.h"
#include "ListViewUIControl.h"
#include "PhonebookTestSupport.h"
#include "RecordingEditorPort.h"
#include "TextResourceLoader.h"
#include "tlmwin/text.h"
#include "tlmwin/ui.h"

namespace {

using tlm::bench::Editor;
using tlm::bench::kEntries;

std::string Output(std::string const& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    ::pclose(p);
  }
  return out;
}

Editor& Shared() {
  static Editor editor;
  return editor;
}

// A reload that lists every entry (the search box emptied): the most one keystroke costs.
void BM_Reload_EngineScan(benchmark::State& state) {
  Editor& e = Shared();
  std::vector<PhonebookEntry> entries;
  for (auto _ : state) {
    e.book->GetDB().SetPhonebookFilter(CXString());
    e.book->GetDB().LoadPhonebookEntries(entries, true);
    benchmark::DoNotOptimize(entries.data());
  }
  state.counters["entries"] = static_cast<double>(entries.size());
}
BENCHMARK(BM_Reload_EngineScan)->Unit(benchmark::kMillisecond);

void BM_Reload_RowFill(benchmark::State& state) {
  Editor& e = Shared();
  e.book->SetFilter(CXString());
  e.book->Reload(true);
  for (auto _ : state) {
    e.book->FillList(true);
    e.port.ClearCalls();
  }
  state.counters["rows"] = e.list.GetItemCount();
}
BENCHMARK(BM_Reload_RowFill)->Unit(benchmark::kMillisecond);

void BM_Reload_Whole(benchmark::State& state) {
  Editor& e = Shared();
  e.book->SetFilter(CXString());
  for (auto _ : state) {
    e.book->Reload(true);
    e.port.ClearCalls();
  }
}
BENCHMARK(BM_Reload_Whole)->Unit(benchmark::kMillisecond);

void BM_ListView_SortByName(benchmark::State& state) {
  Editor& e = Shared();
  e.book->Reload(true);
  for (auto _ : state) {
    state.PauseTiming();
    ListViewUIControl rows(1, nullptr);
    rows.Attach(600);
    e.book->CopyAllItems(e.list, rows);
    state.ResumeTiming();
    rows.SortItems(0, false);
    benchmark::DoNotOptimize(rows.GetItemData(0));
  }
}
BENCHMARK(BM_ListView_SortByName)->Unit(benchmark::kMicrosecond);

// The same records sorted by std::sort with the same comparison done per pair.
void BM_StdSort_SortByName(benchmark::State& state) {
  Editor& e = Shared();
  std::vector<PhonebookEntry> records = e.book->GetRecords();
  auto key = [](CXString const& text) {
    std::u16string k;
    LPCWSTR p = text;
    for (int i = 0; i < 50 && p[i]; ++i)
      if (p[i] != u'[' && p[i] != u']') k.push_back(p[i]);
    CharLowerBuffW(k.data(), static_cast<DWORD>(k.size()));
    return k;
  };
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<PhonebookEntry> copy = records;
    state.ResumeTiming();
    std::sort(copy.begin(), copy.end(),
              [&](PhonebookEntry const& a, PhonebookEntry const& b) { return key(a.name) < key(b.name); });
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_StdSort_SortByName)->Unit(benchmark::kMicrosecond);

void BM_Csv_Export1000(benchmark::State& state) {
  Editor& e = Shared();
  e.book->Reload(true);
  CImportExportDlg dlg(CImportExportDlg::ModeExport, *e.book, true);
  CXString path = tlm::testing::WindowsName(e.File("export.csv"));
  for (auto _ : state) {
    e.port.AnswerNextBoxes({IDYES});
    if (!dlg.ExportFile(path)) state.SkipWithError("export");
    e.port.ClearCalls();
  }
}
BENCHMARK(BM_Csv_Export1000)->Unit(benchmark::kMillisecond);

// Each run into a fresh empty book: every record is added through the engine, durably.
void BM_Csv_Import1000(benchmark::State& state) {
  Editor& e = Shared();
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RecordingEditorPort port;
    ListViewUIControl list(1045, &port);
    list.Attach(600);
    CPhonebook target(nullptr, port);
    target.GetDB().CreatePhonebook(e.folder.Book("import" + std::to_string(run++) + ".tpb"), true);
    target.AttachMainList(&list, CPhonebook::kMainLayout);
    CImportExportDlg dlg(CImportExportDlg::ModeImport, target, true);
    state.ResumeTiming();
    dlg.ImportFile(tlm::testing::WindowsName(e.File("export.csv")));
    if (dlg.GetCounters().imported != kEntries) state.SkipWithError("import");
  }
}
BENCHMARK(BM_Csv_Import1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading the file, decoding it and splitting every record into its values: the import without
// the phonebook's writes, the work Python's reader does.
void BM_Csv_Parse1000(benchmark::State& state) {
  Editor& e = Shared();
  std::size_t values = 0;
  for (auto _ : state) {
    std::ifstream in(e.File("export.csv"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    faxbook::csv::DecodedText decoded = faxbook::csv::DecodeUtf8(bytes);
    faxbook::csv::Delimiters d{u",", u"\r\n"};
    std::u16string_view text = decoded.text;
    values = 0;
    for (std::size_t begin = 0; begin < text.size();) {
      std::size_t end = faxbook::csv::FindRecordEnd(text, begin, d, 6);
      std::size_t stop = end == std::u16string_view::npos ? text.size() : end;
      values += faxbook::csv::SplitRecord(text.substr(begin, stop - begin), d, 6).size();
      if (end == std::u16string_view::npos) break;
      begin = end + d.record.size();
    }
    benchmark::DoNotOptimize(values);
  }
  state.counters["values"] = static_cast<double>(values);
}
BENCHMARK(BM_Csv_Parse1000)->Unit(benchmark::kMillisecond);

// Seconds per run of Python's csv module over the exported file, timed inside Python.
double PythonSeconds(std::string const& what) {
  static std::map<std::string, double> measured;
  auto it = measured.find(what);
  if (it != measured.end()) return it->second;
  Editor& e = Shared();
  std::string script =
      "import csv,sys,timeit\n"
      "path=sys.argv[1]; out=sys.argv[2]\n"
      "rows=list(csv.reader(open(path,newline='',encoding='utf-8')))\n"
      "def read():\n"
      "  with open(path,newline='',encoding='utf-8') as f: return list(csv.reader(f))\n"
      "def write():\n"
      "  with open(out,'w',newline='',encoding='utf-8') as f: csv.writer(f).writerows(rows)\n"
      "n=50\n"
      "print(timeit.timeit(read if sys.argv[3]=='read' else write, number=n)/n)\n";
  std::ofstream(e.File("peer.py")) << script;
  std::string out = Output("python3 " + e.File("peer.py").string() + " " + e.File("export.csv").string() + " " +
                           e.File("peer.csv").string() + " " + what);
  return measured[what] = out.empty() ? 0 : std::stod(out);
}

void PythonPeer(benchmark::State& state, const char* what) {
  // The file the export benchmark writes is the peers' input.
  Editor& e = Shared();
  if (!std::filesystem::exists(e.File("export.csv"))) {
    CImportExportDlg dlg(CImportExportDlg::ModeExport, *e.book, true);
    dlg.ExportFile(tlm::testing::WindowsName(e.File("export.csv")));
  }
  double seconds = PythonSeconds(what);
  if (seconds <= 0) state.SkipWithError("python3 did not answer");
  for (auto _ : state) state.SetIterationTime(seconds);
}
BENCHMARK_CAPTURE(PythonPeer, Write1000, "write")->Name("BM_Python_Write1000")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PythonPeer, Read1000, "read")->Name("BM_Python_Read1000")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
