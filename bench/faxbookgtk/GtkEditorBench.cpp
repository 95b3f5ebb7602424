// The GTK front end's costs over a book of 1000 entries: the list fill of the port beside a fill
// into the attached model, and ten keystrokes and a clear of the search box on the desktop (each
// reload shown and drawn) beside the same on the scripted port.
#include <benchmark/benchmark.h>

#include "../faxbook/FaxbookBenchSupport.h"
#include "CPhoneBookDlg.h"
#include "CommandLine.h"
#include "GtkEditorUi.h"
#include "ScriptedEditorUi.h"
#include "tlmwin/ui.h"

namespace {

using tlm::bench::Editor;

// The session benchmarks send this text one character at a time by index. Its first seven
// characters spell the shared book's entry n1, "x" but for the case of the N, and the last three
// run past the end of that name. Each character is plain ASCII, so one byte is one keystroke.
constexpr char kSearch[] = "N1, \"x\"abc";  // ten characters

// The book is built on the first call and then shared, so its 1000 entries are added once for all
// the benchmarks here. Callers run this before their timed loop to keep that cost out of the
// figures.
Editor& Shared() {
  static Editor editor;
  return editor;
}

// Handles events until none is pending; FALSE keeps an iteration from blocking when nothing is
// left. Called inside the timed loops, it charges the work the widgets have queued to the change
// that caused it.
void Drain() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

void BM_GtkFill_Detached(benchmark::State& state) {
  Editor& e = Shared();
  faxbook::gtk::GtkEditorUi ui{CXString()};
  // The list of toplevels belongs to the caller, the windows in it do not: g_list_delete_link
  // frees the current node and returns the next one, so the list is gone when the loop ends.
  for (GList* w = gtk_window_list_toplevels(); w; w = g_list_delete_link(w, w)) gtk_widget_show_all(GTK_WIDGET(w->data));
  for (auto _ : state) {
    ui.ShowRows(e.list);
    Drain();
  }
}
BENCHMARK(BM_GtkFill_Detached)->Unit(benchmark::kMillisecond);

// The same rows into a view that follows its model through every insertion.
void FillPeer(benchmark::State& state, bool detach) {
  Editor& e = Shared();
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 580, 362);
  // Two number columns come first and have no view column; the six strings after them are model
  // columns 2 to 7, which the loop below reaches as 2 + c. InsertRows fills this store, so the
  // order and types must agree with what it writes.
  GType types[8] = {G_TYPE_INT, G_TYPE_UINT, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING,
                    G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING};
  GtkListStore* store = gtk_list_store_newv(8, types);
  GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  // The view holds its own reference, so from here it alone keeps the store alive.
  g_object_unref(store);
  // The port's columns: fixed widths, rows of one height.
  for (int c = 0; c < 6; ++c) {
    GtkTreeViewColumn* column =
        gtk_tree_view_column_new_with_attributes("", gtk_cell_renderer_text_new(), "text", 2 + c, nullptr);
    // Fixed height mode, switched on below, requires every column to have fixed sizing.
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_fixed_width(column, 90);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
  }
  gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(view), TRUE);
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(scroller), view);
  gtk_container_add(GTK_CONTAINER(window), scroller);
  gtk_widget_show_all(window);
  Drain();
  for (auto _ : state) {
    if (detach) {
      // Taking the model from the view drops the view's reference, the last one; without this
      // extra one the store would be destroyed before it is refilled.
      g_object_ref(store);
      gtk_tree_view_set_model(GTK_TREE_VIEW(view), nullptr);
    }
    // While the store is attached, the view is told of every row removed here and every row
    // inserted next; detached, it meets the finished rows once, when the model is set again.
    gtk_list_store_clear(store);
    faxbook::gtk::InsertRows(store, e.list);
    if (detach) {
      gtk_tree_view_set_model(GTK_TREE_VIEW(view), GTK_TREE_MODEL(store));
      g_object_unref(store);
    }
    Drain();
  }
  gtk_widget_destroy(window);
}
void BM_GtkFill_Attached(benchmark::State& state) { FillPeer(state, false); }
BENCHMARK(BM_GtkFill_Attached)->Unit(benchmark::kMillisecond);
void BM_GtkFill_PeerDetached(benchmark::State& state) { FillPeer(state, true); }
BENCHMARK(BM_GtkFill_PeerDetached)->Unit(benchmark::kMillisecond);

// Clears the shared view-model before a dialog opens the same bench.tpb, so it changes state that
// outlives the caller. The fill benchmarks are registered earlier and by default run before it.
CommandLine BookLine() {
  Editor& e = Shared();
  e.book->Clear();
  CommandLine line;
  line.path = tlm::testing::WindowsName(e.File("bench.tpb"));
  return line;
}

void BM_GtkSession_TypeAndClear(benchmark::State& state) {
  // Declared first so that it is destroyed last, after the window and its port.
  tlm::platform::ScopedRecordingMessageBoxHost boxes;
  CommandLine line = BookLine();
  faxbook::gtk::GtkEditorUi ui{CXString()};
  CPhoneBookDlg window(ui, line);
  window.OnInitDialog();
  ui.Show(window);
  Drain();
  GList* toplevels = gtk_window_list_toplevels();
  GtkWidget* search = nullptr;
  for (GList* w = toplevels; w && !search; w = w->next) {
    // The search box is the main window's only entry.
    std::function<GtkWidget*(GtkWidget*)> find = [&](GtkWidget* widget) -> GtkWidget* {
      if (GTK_IS_ENTRY(widget)) return widget;
      if (!GTK_IS_CONTAINER(widget)) return nullptr;
      // The children come as a new list whose nodes must be freed; the widgets stay with their
      // container.
      GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
      GtkWidget* found = nullptr;
      for (GList* c = children; c && !found; c = c->next) found = find(GTK_WIDGET(c->data));
      g_list_free(children);
      return found;
    };
    search = find(GTK_WIDGET(w->data));
  }
  g_list_free(toplevels);
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) {
      // The insert position is the current length, so each character is appended: for i = 2 the
      // box holds two characters and the comma goes in at 2.
      gint at = gtk_entry_get_text_length(GTK_ENTRY(search));
      gtk_editable_insert_text(GTK_EDITABLE(search), kSearch + i, 1, &at);
      Drain();
    }
    // An end of -1 means up to the end of the text. The box is empty again, so each iteration
    // starts alike and makes eleven changes, ten insertions and one clear.
    gtk_editable_delete_text(GTK_EDITABLE(search), 0, -1);
    Drain();
  }
  state.counters["rows"] = window.GetList().GetItemCount();
  window.OnClose();
}
BENCHMARK(BM_GtkSession_TypeAndClear)->Unit(benchmark::kMillisecond);

// Passes the dialog the whole text after each keystroke, as N, then N1, and finally an empty text:
// the same eleven changes as the GTK session, with no widgets or event loop between.
void BM_Headless_TypeAndClear(benchmark::State& state) {
  tlm::platform::ScopedRecordingMessageBoxHost boxes;
  CommandLine line = BookLine();
  ScriptedEditorUi ui;
  CPhoneBookDlg window(ui, line);
  window.OnInitDialog();
  for (auto _ : state) {
    CXString typed;
    for (int i = 0; i < 10; ++i) {
      typed += static_cast<char16_t>(kSearch[i]);
      window.OnSearchChanged(typed);
    }
    window.OnSearchChanged(CXString());
    // Drops what the port recorded in this iteration, so the transcript does not grow with the
    // iteration count.
    ui.ClearTranscript();
  }
  state.counters["rows"] = window.GetList().GetItemCount();
  window.OnClose();
}
BENCHMARK(BM_Headless_TypeAndClear)->Unit(benchmark::kMillisecond);

}  // namespace
