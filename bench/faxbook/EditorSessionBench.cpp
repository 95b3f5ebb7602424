// The presenters' own cost: a scripted session of the main window that opens a book of 1000
// entries, types a 10-character search one key at a time and clears it, beside the same open
// and the same eleven filtered reloads done on the bare view-model.
#include <benchmark/benchmark.h>

#include "CPhoneBookDlg.h"
#include "CommandLine.h"
#include "FaxbookBenchSupport.h"
#include "ScriptedEditorUi.h"
#include "tlmwin/ui.h"

namespace {

constexpr char16_t kSearch[] = u"N1, \"x\"abc";  // ten characters

// A book of its own, closed, so that each iteration opens it.
CXString const& BookPath() {
  static tlm::bench::Editor editor;
  static CXString path = [] {
    editor.book->Clear();
    return tlm::testing::WindowsName(editor.File("bench.tpb"));
  }();
  return path;
}

void BM_Session_OpenTypeAndClear(benchmark::State& state) {
  tlm::platform::ScopedRecordingMessageBoxHost boxes;
  CommandLine line;
  line.path = BookPath();
  for (auto _ : state) {
    ScriptedEditorUi ui;
    CPhoneBookDlg window(ui, line);
    window.OnInitDialog();
    CXString typed;
    for (int i = 0; i < 10; ++i) {
      typed += kSearch[i];
      window.OnSearchChanged(typed);
    }
    window.OnSearchChanged(CXString());
    benchmark::DoNotOptimize(window.GetList().GetItemCount());
  }
}
BENCHMARK(BM_Session_OpenTypeAndClear)->Unit(benchmark::kMillisecond);

void BM_Bare_OpenAndReloads(benchmark::State& state) {
  CXString const& path = BookPath();
  for (auto _ : state) {
    RecordingEditorPort port;
    ListViewUIControl list(1045, &port);
    list.Attach(0);
    CPhonebook book(nullptr, port);
    book.AttachMainList(&list, CPhonebook::kMainLayout);
    book.GetDB().OpenPhonebook(path, 0);
    book.Reload(true);
    book.SortByColumn(0);
    CXString typed;
    for (int i = 0; i <= 10; ++i) {
      if (i < 10) typed += kSearch[i];
      CXString filter = i < 10 ? typed : CXString();
      book.SetFilter(filter);
      book.GetDB().SetPhonebookFilter(filter);
      book.Reload(true);
    }
    benchmark::DoNotOptimize(list.GetItemCount());
  }
}
BENCHMARK(BM_Bare_OpenAndReloads)->Unit(benchmark::kMillisecond);

}  // namespace
