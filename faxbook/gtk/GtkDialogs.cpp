// GtkDialogs: the modal dialogs of the GTK front end: entry, group, add members, CSV import
// and export, the conversion prompt and About. Each builds its widgets under the presenter's
// control ids, lets the presenter start it, and hands it the user's actions until it ends.
#include "AboutBox.h"
#include "CAddGroupMemberDlg.h"
#include "CConvertPhonebookDlg.h"
#include "CImportExportDlg.h"
#include "CPhoneBookDlg.h"
#include "CPhonebookEntryDlg.h"
#include "CPhonebookGroupDlg.h"
#include "EditorHelp.h"
#include "EditorText.h"
#include "GtkEditorUi.h"
#include "GtkText.h"
#include "ListViewUIControl.h"
#include "ScriptedEditorUi.h"
#include "UIFileSelectionDialog.h"
#include "tlmwin/ui.h"

namespace faxbook::gtk {

namespace {

// The answer of a dialog closed by the window manager or Escape.
bool IsCancel(int response) { return response == IDCANCEL || response < 0; }

// Ends the life token of a dialog's callbacks when the runner returns.
struct Alive {
  // The flag lives on the heap and is shared, so a queued command that outlasts the runner's stack
  // frame can still read it. A plain local bool would be gone by then.
  std::shared_ptr<bool> token = std::make_shared<bool>(true);
  // This runs on every way out of the runner, an exception included. From then on a command that
  // was queued but has not yet run finds false and leaves the presenter alone.
  ~Alive() { *token = false; }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Builders.

GtkWidget* GtkEditorUi::NewDialog(int window) {
  // The caller still has to put the window id on the dialog under "tlm-window" before it calls
  // AddResponse, which reads it back. ActiveWindow() is asked for the parent before Register()
  // adds the new dialog.
  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_transient_for(GTK_WINDOW(dialog), ActiveWindow());
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  Register(window, dialog);
  return dialog;
}

// The label starts without text. The words come later by control id, from the SetText calls in
// RunCsvDialog for example, so the label has to be registered before they are set.
GtkWidget* GtkEditorUi::NewLabel(int window, int control) {
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  AddControl(window, control, label);
  return label;
}

GtkWidget* GtkEditorUi::NewEntry(int window, int control) {
  GtkWidget* entry = gtk_entry_new();
  gtk_widget_set_hexpand(entry, TRUE);
  AddControl(window, control, entry);
  return entry;
}

// The click handler does not run the command itself but passes it to Later() with a copy of the
// life token. The command holds references to the runner's presenter, so it may run only while the
// token is true. These buttons are no dialog responses, so a click does not make gtk_dialog_run
// return, and Help or Previous leave the dialog open.
GtkWidget* GtkEditorUi::NewButton(int window, int control, std::shared_ptr<bool> const& alive,
                                  std::function<void()> command) {
  GtkWidget* button = gtk_button_new();
  AddControl(window, control, button);
  // One Click belongs to each signal connection. GLib calls the destroy function below when the
  // connection goes away, normally with the button, and that frees it.
  struct Click {
    GtkEditorUi* ui;
    std::shared_ptr<bool> alive;
    std::function<void()> command;
  };
  g_signal_connect_data(button, "clicked", Callback(+[](GtkButton*, gpointer data) {
                          auto* click = static_cast<Click*>(data);
                          // The token and the command are copied out of the Click because the
                          // Click can be freed with the button before the queued call comes up.
                          // Capturing the pointer alone would leave the call reading freed memory.
                          auto alive = click->alive;
                          auto command = click->command;
                          click->ui->Later([alive, command] {
                            // The token is tested when the command runs, not when the button was
                            // clicked, since the dialog may have ended in between.
                            if (*alive) command();
                          });
                        }),
                        new Click{this, alive, std::move(command)},
                        +[](gpointer data, GClosure*) { delete static_cast<Click*>(data); }, G_CONNECT_DEFAULT);
  return button;
}

// An empty box that holds a place in the layout. The picture is put in later by control id, as
// SetSideImage does for the CSV dialog.
GtkWidget* GtkEditorUi::NewImagePlace(int window, int control) {
  GtkWidget* place = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  AddControl(window, control, place);
  return place;
}

// The button is made without a label and registered as a control, so its text can be set by id
// like any other. The window id comes from the dialog's "tlm-window" data; were that not set,
// g_object_get_data would give null and the button would be registered under window 0.
void GtkEditorUi::AddResponse(GtkWidget* dialog, int control, int response) {
  GtkWidget* button = gtk_dialog_add_button(GTK_DIALOG(dialog), "", response);
  AddControl(static_cast<int>(reinterpret_cast<std::intptr_t>(g_object_get_data(G_OBJECT(dialog), "tlm-window"))),
             control, button);
}

// Keeps a dialog open until `done` accepts a response. Showing happens once, before the loop, and
// gtk_widget_show_all passes over widgets marked no-show-all, which is how the CSV dialog keeps
// its optional controls hidden.
int GtkEditorUi::RunModal(GtkWidget* dialog, std::function<bool(int)> const& done) {
  gtk_widget_show_all(dialog);
  for (;;) {
    // This runs a nested main loop, so signals are handled while it waits. It returns at each
    // response without destroying the dialog, even when the window is closed, so the loop can run
    // the same dialog again with the user's input intact.
    int response = gtk_dialog_run(GTK_DIALOG(dialog));
    if (done(response)) return response;
  }
}

// The common end of the entry, group and add-members dialogs. The caller has built and registered
// its controls; this adds OK and Cancel, starts the presenter, and loops until the presenter holds
// a result. The presenter, not the response, decides when the dialog ends and what is returned.
template <class Presenter>
int GtkEditorUi::RunOkCancelDialog(GtkWidget* dialog, int window, Presenter& presenter, void (Presenter::*onOk)(),
                                   char const* name, bool okByDefault) {
  // The response code and the control id are the same number, so a response can be compared with
  // IDOK directly and the presenter can reach the button under that id. Both buttons must exist
  // before Start() is called.
  AddResponse(dialog, IDOK, IDOK);
  AddResponse(dialog, IDCANCEL, IDCANCEL);
  // With a default response, Enter can stand for OK. The add-members dialog passes false here.
  if (okByDefault) gtk_dialog_set_default_response(GTK_DIALOG(dialog), IDOK);
  presenter.Start();
  RunModal(dialog, [&](int response) {
    // Closing the window gives a negative response, GTK_RESPONSE_DELETE_EVENT being -4, and takes
    // the same path as the Cancel button. A response that is neither cancel nor IDOK calls nothing
    // and just leads to the result check.
    if (IsCancel(response)) presenter.OnCancel();
    else if (response == IDOK) (presenter.*onOk)();
    // When OnOk leaves the result empty, this is false and RunModal shows the same dialog again,
    // so the user can correct the input.
    return presenter.GetResult().has_value();
  });
  // RunModal returns only after has_value() was true, so there is a value to take. It is copied
  // before the window is unregistered.
  int result = *presenter.GetResult();
  Unregister(window);
  // Closes the "run" note the runner made at its start. `name` has to be the word used there for
  // the two to pair up, as in "run group" and "end group" followed by the result.
  Recorded([&](ScriptedEditorUi& t) { t.Note(std::string("end ") + name + " " + std::to_string(result)); });
  return result;
}

// ---------------------------------------------------------------------------------------------
// Entry dialog.

int GtkEditorUi::RunEntryDialog(CPhonebookEntryDlg& presenter) {
  constexpr int w = kEntryWindow;
  Alive alive;
  Recorded([&](ScriptedEditorUi& t) { t.Note("run entry"); });
  GtkWidget* dialog = NewDialog(w);
  // The id is stored in the pointer itself, with nothing allocated. It has to be in place before
  // RunOkCancelDialog, whose AddResponse calls read it.
  g_object_set_data(G_OBJECT(dialog), "tlm-window", reinterpret_cast<gpointer>(static_cast<std::intptr_t>(w)));
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(row), 8);
  gtk_box_pack_start(GTK_BOX(content), row, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(row), NewImagePlace(w, 1317), FALSE, FALSE, 0);
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 4);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 6);
  gtk_box_pack_start(GTK_BOX(row), grid, TRUE, TRUE, 0);
  // Labels, required marks and fields, top to bottom.
  static constexpr struct { int label, mark, field; } kRows[] = {
      {1234, 1235, CPhonebookEntryDlg::kName},  {1232, 1233, CPhonebookEntryDlg::kFax},
      {1236, 0, CPhonebookEntryDlg::kOrganization}, {1237, 0, CPhonebookEntryDlg::kPhone},
      {1238, 0, CPhonebookEntryDlg::kEmail},    {1239, 0, CPhonebookEntryDlg::kMailbox}};
  // `i` is both the grid row and the field index the presenter is given, so the order of kRows
  // must match the presenter's own. Row 1, for example, is the kFax entry, filtered by GetEdit(1)
  // and reported through SetFieldText(1, ...). The row count is written out here too, so a new row
  // needs this bound raised.
  for (int i = 0; i < 6; ++i) {
    GtkWidget* label = NewLabel(w, kRows[i].label);
    gtk_grid_attach(GTK_GRID(grid), label, 0, i, 1, 1);
    // A mark of 0 means the row has none. Column 1 then stays empty, and the entry still goes into
    // column 2, so the fields line up.
    if (kRows[i].mark) gtk_grid_attach(GTK_GRID(grid), NewLabel(w, kRows[i].mark), 1, i, 1, 1);
    GtkWidget* entry = NewEntry(w, kRows[i].field);
    // Makes the label's access key move the focus to this entry; a label cannot take it itself.
    gtk_label_set_mnemonic_widget(GTK_LABEL(label), entry);
    gtk_grid_attach(GTK_GRID(grid), entry, 2, i, 1, 1);
    // The filter is given a function that fetches the edit, not the edit itself. The function
    // refers to the presenter, which therefore has to outlive the entry.
    FilterEdit(entry, [&presenter, i] { return &presenter.GetEdit(i); });
    struct Field {
      GtkEditorUi* ui;
      CPhonebookEntryDlg* presenter;
      int index;
    };
    g_signal_connect_data(entry, "changed", Callback(+[](GtkEditable* editable, gpointer data) {
                            auto* f = static_cast<Field*>(data);
                            // GTK emits "changed" for text set by the program as well as for
                            // typing. A count above zero means the UI is writing to its controls
                            // itself, and such text must not be reported back as the user's input.
                            if (f->ui->m_nApplying) return;
                            f->presenter->SetFieldText(f->index, Utf16(gtk_entry_get_text(GTK_ENTRY(editable))));
                          }),
                          new Field{this, &presenter, i}, +[](gpointer data, GClosure*) { delete static_cast<Field*>(data); },
                          G_CONNECT_DEFAULT);
  }
  GtkWidget* personal = gtk_check_button_new();
  AddControl(w, CPhonebookEntryDlg::kPersonalBox, personal);
  // The presenter itself is the callback data here, so unlike the entries above there is no struct
  // to free with the connection.
  g_signal_connect(personal, "toggled", Callback(+[](GtkToggleButton* box, gpointer data) {
                     static_cast<CPhonebookEntryDlg*>(data)->SetAddToPersonal(gtk_toggle_button_get_active(box));
                   }),
                   &presenter);
  gtk_grid_attach(GTK_GRID(grid), personal, 0, 6, 3, 1);
  GtkWidget* steps = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_grid_attach(GTK_GRID(grid), steps, 0, 7, 3, 1);
  // Previous and Next work on the presenter within the one dialog run. As plain buttons, not
  // responses, they neither end the dialog nor lead to the result check in RunOkCancelDialog.
  gtk_box_pack_start(GTK_BOX(steps), NewButton(w, CPhonebookEntryDlg::kPrevious, alive.token, [&presenter] { presenter.OnPrevious(); }),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(steps), NewButton(w, CPhonebookEntryDlg::kNext, alive.token, [&presenter] { presenter.OnNext(); }),
                     FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(steps), NewButton(w, CPhonebookEntryDlg::kHelpButton, alive.token, [&presenter] { presenter.OnHelp(); }),
                   FALSE, FALSE, 0);
  return RunOkCancelDialog(dialog, w, presenter, &CPhonebookEntryDlg::OnOk, "entry", true);
}

// ---------------------------------------------------------------------------------------------
// Group dialog.

int GtkEditorUi::RunGroupDialog(CPhonebookGroupDlg& presenter) {
  constexpr int w = kGroupWindow;
  Alive alive;
  Recorded([&](ScriptedEditorUi& t) { t.Note("run group"); });
  GtkWidget* dialog = NewDialog(w);
  g_object_set_data(G_OBJECT(dialog), "tlm-window", reinterpret_cast<gpointer>(static_cast<std::intptr_t>(w)));
  // Only the starting size; the user can still resize the window. The member list is packed to
  // expand and takes up the extra height.
  gtk_window_set_default_size(GTK_WINDOW(dialog), 480, 360);
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(row), 8);
  gtk_box_pack_start(GTK_BOX(content), row, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(row), NewImagePlace(w, 1380), FALSE, FALSE, 0);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(row), box, TRUE, TRUE, 0);
  GtkWidget* nameRow = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_box_pack_start(GTK_BOX(box), nameRow, FALSE, FALSE, 0);
  GtkWidget* nameLabel = NewLabel(w, 1254);
  gtk_box_pack_start(GTK_BOX(nameRow), nameLabel, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(nameRow), NewLabel(w, 1256), FALSE, FALSE, 0);
  GtkWidget* name = NewEntry(w, CPhonebookGroupDlg::kName);
  gtk_label_set_mnemonic_widget(GTK_LABEL(nameLabel), name);
  gtk_box_pack_start(GTK_BOX(nameRow), name, TRUE, TRUE, 0);
  FilterEdit(name, [&presenter] { return &presenter.GetNameEdit(); });
  // The pair carries the UI for its m_nApplying count and the presenter for the new name. It is
  // owned by the connection and freed by the destroy function below.
  g_signal_connect_data(name, "changed", Callback(+[](GtkEditable* editable, gpointer data) {
                     auto* p = static_cast<std::pair<GtkEditorUi*, CPhonebookGroupDlg*>*>(data);
                     if (!p->first->m_nApplying) p->second->SetName(Utf16(gtk_entry_get_text(GTK_ENTRY(editable))));
                   }),
                   new std::pair<GtkEditorUi*, CPhonebookGroupDlg*>(this, &presenter),
                   +[](gpointer data, GClosure*) { delete static_cast<std::pair<GtkEditorUi*, CPhonebookGroupDlg*>*>(data); },
                   G_CONNECT_DEFAULT);
  gtk_box_pack_start(GTK_BOX(box), NewLabel(w, 1261), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), AddList(w, CPhonebookGroupDlg::kMembers, true), TRUE, TRUE, 0);
  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_box_pack_start(GTK_BOX(box), buttons, FALSE, FALSE, 0);
  // The member commands go through NewButton, so they run from Later() with the token checked, and
  // the group dialog stays open behind whatever they bring up.
  gtk_box_pack_start(GTK_BOX(buttons), NewButton(w, CPhonebookGroupDlg::kPropertiesButton, alive.token,
                                                 [&presenter] { presenter.OnMemberProperties(); }), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(buttons), NewButton(w, CPhonebookGroupDlg::kRemoveButton, alive.token,
                                                 [&presenter] { presenter.OnRemove(); }), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(buttons), NewButton(w, CPhonebookGroupDlg::kAddButton, alive.token,
                                                 [&presenter] { presenter.OnAddMembers(); }), FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(buttons), NewButton(w, CPhonebookGroupDlg::kHelpButton, alive.token,
                                               [&presenter] { presenter.OnHelp(); }), FALSE, FALSE, 0);
  return RunOkCancelDialog(dialog, w, presenter, &CPhonebookGroupDlg::OnOK, "group", true);
}

// ---------------------------------------------------------------------------------------------
// Add-members dialog.

int GtkEditorUi::RunAddMembersDialog(CAddGroupMemberDlg& presenter) {
  constexpr int w = kAddMembersWindow;
  Alive alive;
  Recorded([&](ScriptedEditorUi& t) { t.Note("run addmembers"); });
  GtkWidget* dialog = NewDialog(w);
  g_object_set_data(G_OBJECT(dialog), "tlm-window", reinterpret_cast<gpointer>(static_cast<std::intptr_t>(w)));
  gtk_window_set_default_size(GTK_WINDOW(dialog), 640, 400);
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
  gtk_grid_set_row_spacing(GTK_GRID(grid), 4);
  gtk_container_set_border_width(GTK_CONTAINER(grid), 8);
  gtk_box_pack_start(GTK_BOX(content), grid, TRUE, TRUE, 0);
  // A search entry is its own widget type, so it is registered here by hand and not through
  // NewEntry. The handler listens to "changed", which comes at every edit, where GTK's
  // "search-changed" waits a moment for the typing to pause.
  GtkWidget* search = gtk_search_entry_new();
  AddControl(w, CAddGroupMemberDlg::kSearchBox, search);
  g_signal_connect_data(search, "changed", Callback(+[](GtkEditable* editable, gpointer data) {
                     auto* p = static_cast<std::pair<GtkEditorUi*, CAddGroupMemberDlg*>*>(data);
                     if (!p->first->m_nApplying) p->second->OnSearchChanged(Utf16(gtk_entry_get_text(GTK_ENTRY(editable))));
                   }),
                   new std::pair<GtkEditorUi*, CAddGroupMemberDlg*>(this, &presenter),
                   +[](gpointer data, GClosure*) { delete static_cast<std::pair<GtkEditorUi*, CAddGroupMemberDlg*>*>(data); },
                   G_CONNECT_DEFAULT);
  // The grid runs from left to right as picture, all entries, the add and remove buttons, chosen
  // members, picture. Both pictures span the three rows for search box, lists and lower buttons.
  gtk_grid_attach(GTK_GRID(grid), NewImagePlace(w, 1406), 0, 0, 1, 3);
  gtk_grid_attach(GTK_GRID(grid), search, 1, 0, 1, 1);
  GtkWidget* entries = AddList(w, CAddGroupMemberDlg::kEntries, true);
  // Both lists expand sideways and share any extra width, while the button column between them
  // keeps its natural size.
  gtk_widget_set_hexpand(entries, TRUE);
  gtk_widget_set_vexpand(entries, TRUE);
  gtk_grid_attach(GTK_GRID(grid), entries, 1, 1, 1, 1);
  GtkWidget* middle = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_valign(middle, GTK_ALIGN_CENTER);
  gtk_grid_attach(GTK_GRID(grid), middle, 2, 1, 1, 1);
  gtk_box_pack_start(GTK_BOX(middle), NewButton(w, CAddGroupMemberDlg::kAddButton, alive.token, [&presenter] { presenter.OnAdd(); }),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(middle), NewButton(w, CAddGroupMemberDlg::kRemoveButton, alive.token,
                                                [&presenter] { presenter.OnRemove(); }), FALSE, FALSE, 0);
  gtk_grid_attach(GTK_GRID(grid), NewLabel(w, 1282), 3, 0, 1, 1);
  GtkWidget* chosen = AddList(w, CAddGroupMemberDlg::kChosen, true);
  gtk_widget_set_hexpand(chosen, TRUE);
  gtk_grid_attach(GTK_GRID(grid), chosen, 3, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), NewImagePlace(w, 1407), 4, 0, 1, 3);
  gtk_grid_attach(GTK_GRID(grid), NewButton(w, CAddGroupMemberDlg::kEntryProperties, alive.token,
                                            [&presenter] { presenter.OnEntryProperties(); }), 1, 2, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), NewButton(w, CAddGroupMemberDlg::kMemberProperties, alive.token,
                                            [&presenter] { presenter.OnMemberProperties(); }), 3, 2, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), NewButton(w, CAddGroupMemberDlg::kHelpButton, alive.token, [&presenter] { presenter.OnHelp(); }),
                  2, 2, 1, 1);
  // OK is not made the default response here, unlike in the entry and group dialogs.
  return RunOkCancelDialog(dialog, w, presenter, &CAddGroupMemberDlg::OnOk, "addmembers", false);
}

// ---------------------------------------------------------------------------------------------
// CSV import and export.

int GtkEditorUi::RunCsvDialog(CImportExportDlg& presenter, int sideImage) {
  // This dialog does not use RunOkCancelDialog: its presenter is not started and holds no result
  // for the loop to read. The runner sets the texts, images and first state itself and takes the
  // result from the response.
  constexpr int w = 156;
  // Import and export share the whole layout. The mode picks the window title, the browse dialog's
  // title and flags, and the help topic.
  bool import = presenter.GetMode() == CImportExportDlg::ModeImport;
  Alive alive;
  Recorded([&](ScriptedEditorUi& t) { t.Note("run csv " + std::to_string(presenter.GetMode()) + " image " + std::to_string(sideImage)); });
  GtkWidget* dialog = NewDialog(w);
  g_object_set_data(G_OBJECT(dialog), "tlm-window", reinterpret_cast<gpointer>(static_cast<std::intptr_t>(w)));
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(row), 8);
  gtk_box_pack_start(GTK_BOX(content), row, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(row), NewImagePlace(w, 1405), FALSE, FALSE, 0);
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_column_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_row_spacing(GTK_GRID(grid), 4);
  gtk_box_pack_start(GTK_BOX(row), grid, TRUE, TRUE, 0);

  gtk_grid_attach(GTK_GRID(grid), NewLabel(w, 1208), 0, 0, 1, 1);
  GtkWidget* file = NewEntry(w, 1210);
  gtk_grid_attach(GTK_GRID(grid), file, 1, 0, 2, 1);
  gtk_grid_attach(GTK_GRID(grid), NewButton(w, 1223, alive.token, [this, file, import] {
                    UIFileSelectionDialog browse(
                        UIFileSelectionDialog::ModeOpen, u".csv", CXString(),
                        import ? OFN_HIDEREADONLY
                               : OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN,
                        UIFileSelectionDialog::BuildFilter({{669, u"*.csv"}, {670, u"*.txt"}, {668, u"*.*"}}));
                    browse.SetTitle(import ? Text(659) : Text(1201));
                    unsigned long error = 0;
                    // The entry changes only when Show() returns true, so a path typed earlier
                    // survives a cancelled browse. The entry has no "changed" handler; its text is
                    // read when OK is pressed.
                    if (browse.Show(*this, error)) gtk_entry_set_text(GTK_ENTRY(file), Utf8(browse.GetPath()).c_str());
                  }), 3, 0, 1, 1);

  // The delimiter lists with their custom edits.
  struct Delimiters {
    int label, list, edit;
    // The order of these texts is the order of the combo's entries, so a text's position is the
    // number handed to the presenter. In the record list text 656 is entry 2, and picking it calls
    // ChooseRecordDelimiter(2). The texts cannot be reordered without changing what a choice
    // means.
    std::vector<faxbook::TextId> texts;
    int custom;
  };
  // Index 0 is the record delimiter and index 1 the field delimiter. The arrays in `sync` and the
  // `list` member of Choice use the same numbering.
  Delimiters const lists[] = {{1213, 1216, 1224, {41471, 41475, 656, 41472}, 3}, {1215, 1217, 1225, {645, 644, 654}, 2}};
  GtkWidget* combos[2] = {};
  GtkWidget* edits[2] = {};
  for (int i = 0; i < 2; ++i) {
    gtk_grid_attach(GTK_GRID(grid), NewLabel(w, lists[i].label), 0, 1 + i, 1, 1);
    GtkWidget* combo = gtk_combo_box_text_new();
    for (faxbook::TextId text : lists[i].texts) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), Utf8(Text(text)).c_str());
    AddControl(w, lists[i].list, combo);
    gtk_grid_attach(GTK_GRID(grid), combo, 1, 1 + i, 1, 1);
    GtkWidget* edit = NewEntry(w, lists[i].edit);
    gtk_entry_set_max_length(GTK_ENTRY(edit), CImportExportDlg::kMaxCustomDelimiter);
    // Keeps RunModal's gtk_widget_show_all from revealing a custom edit that does not apply. From
    // here on its visibility is set by `sync` alone.
    gtk_widget_set_no_show_all(edit, TRUE);
    gtk_grid_attach(GTK_GRID(grid), edit, 2, 1 + i, 1, 1);
    combos[i] = combo;
    edits[i] = edit;
  }
  // Shows the lists as the presenter holds them: the choice, and the custom edit with its text.
  auto sync = std::make_shared<std::function<void()>>([this, &presenter, combos, edits] {
    // Setting the active entry emits the combo's "changed" signal. While the count is raised that
    // handler returns at once; otherwise it would report the choice to the presenter and call
    // `sync` again from inside itself.
    ++m_nApplying;
    int choices[2] = {presenter.GetRecordChoice(), presenter.GetFieldChoice()};
    bool custom[2] = {presenter.IsCustomRecordEditShown(), presenter.IsCustomFieldEditShown()};
    CXString const* texts[2] = {&presenter.GetRecordDelimiter(), &presenter.GetFieldDelimiter()};
    for (int i = 0; i < 2; ++i) {
      gtk_combo_box_set_active(GTK_COMBO_BOX(combos[i]), choices[i]);
      // The text is loaded only as the edit goes from hidden to shown, so a sync while it is
      // already visible does not overwrite what the user has typed. The test looks at the edit's
      // own visible flag, so it also works for the first sync, before the dialog is on screen.
      if (custom[i] && !gtk_widget_get_visible(edits[i])) gtk_entry_set_text(GTK_ENTRY(edits[i]), Utf8(*texts[i]).c_str());
      gtk_widget_set_visible(edits[i], custom[i]);
    }
    --m_nApplying;
  });
  // Each of the four connections below has its own Choice, deleted by `freeChoice` when the
  // connection goes. They share one `sync` through the shared pointer, which lives as long as the
  // last of them.
  struct Choice {
    GtkEditorUi* ui;
    CImportExportDlg* presenter;
    int list;
    std::shared_ptr<std::function<void()>> sync;
  };
  auto freeChoice = +[](gpointer data, GClosure*) { delete static_cast<Choice*>(data); };
  for (int i = 0; i < 2; ++i) {
    g_signal_connect_data(combos[i], "changed", Callback(+[](GtkComboBox* combo, gpointer data) {
                            auto* c = static_cast<Choice*>(data);
                            if (c->ui->m_nApplying) return;
                            // The combo already shows the new choice at this point, so `sync` puts
                            // back the one the presenter holds.
                            if (c->ui->Working()) return (*c->sync)();  // the presenter is the import's
                            int entry = gtk_combo_box_get_active(combo);
                            // The presenter is told first and `sync` then reads everything back
                            // from it. That shows or hides the custom edit to match, and if the
                            // presenter keeps another choice the combo follows it.
                            if (c->list == 0) c->presenter->ChooseRecordDelimiter(entry);
                            else c->presenter->ChooseFieldDelimiter(entry);
                            (*c->sync)();
                          }),
                          new Choice{this, &presenter, i, sync}, freeChoice, G_CONNECT_DEFAULT);
    // A custom delimiter reaches the presenter when its edit loses the focus, not at every key, so
    // half-typed text is not passed on.
    g_signal_connect_data(edits[i], "focus-out-event", Callback(+[](GtkWidget* edit, GdkEvent*, gpointer data) -> gboolean {
                            auto* c = static_cast<Choice*>(data);
                            if (c->ui->Working()) return FALSE;  // the presenter is the import's
                            CXString text = Utf16(gtk_entry_get_text(GTK_ENTRY(edit)));
                            if (c->list == 0) c->presenter->SetCustomRecordDelimiter(text);
                            else c->presenter->SetCustomFieldDelimiter(text);
                            (*c->sync)();
                            // FALSE lets the event go on to the entry's own handler, which GTK
                            // needs to end the entry's focused state properly.
                            return FALSE;
                          }),
                          new Choice{this, &presenter, i, sync}, freeChoice, G_CONNECT_DEFAULT);
  }

  // The field check-list: a check, whether it is indeterminate, and the field's name.
  gtk_grid_attach(GTK_GRID(grid), NewLabel(w, 1218), 0, 3, 1, 1);
  GtkListStore* store = gtk_list_store_new(3, G_TYPE_BOOLEAN, G_TYPE_BOOLEAN, G_TYPE_STRING);
  GtkWidget* fields = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  // The tree view holds its own reference, so this gives up the one from creation. The bare
  // `store` pointer used in `fill` stays valid as long as the tree view keeps the model.
  g_object_unref(store);
  AddControl(w, 1219, fields);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(fields), FALSE);
  GtkCellRenderer* toggle = gtk_cell_renderer_toggle_new();
  // The renderer reads its state from store columns 0 and 1. A click does not change the store by
  // itself; the "toggled" handler further down does that through the presenter.
  gtk_tree_view_append_column(GTK_TREE_VIEW(fields), gtk_tree_view_column_new_with_attributes(
                                                         "", toggle, "active", 0, "inconsistent", 1, nullptr));
  gtk_tree_view_append_column(GTK_TREE_VIEW(fields),
                              gtk_tree_view_column_new_with_attributes("", gtk_cell_renderer_text_new(), "text", 2, nullptr));
  gtk_grid_attach(GTK_GRID(grid), fields, 1, 3, 2, 2);
  GtkWidget* moves = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_grid_attach(GTK_GRID(grid), moves, 3, 3, 1, 1);
  auto fill = std::make_shared<std::function<void(int)>>([this, &presenter, store, fields](int select) {
    // The list is rebuilt in full from the presenter, so after a move or a toggle it shows the
    // presenter's state. Clearing the store loses the selection, which is why the caller passes
    // the row to select afterwards, or -1 for none.
    ++m_nApplying;
    gtk_list_store_clear(store);
    for (auto const& item : presenter.GetFields()) {
      GtkTreeIter iter;
      // Position -1 appends, and the column and value pairs end with another -1. Column 1 is FALSE
      // for every row, so no check is drawn as indeterminate.
      gtk_list_store_insert_with_values(store, &iter, -1, 0, item.checked, 1, FALSE, 2, Utf8(item.text).c_str(), -1);
    }
    if (select >= 0) {
      GtkTreePath* path = gtk_tree_path_new_from_indices(select, -1);
      gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(fields)), path);
      gtk_tree_path_free(path);
    }
    --m_nApplying;
  });
  auto selected = [fields] {
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    // Gives -1 when no row is selected. This call needs the tree view's default single selection;
    // it does not work with multiple selection.
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(fields)), &model, &iter)) return -1;
    GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
    // The list is flat, so the first index of the path is the row number. The array belongs to the
    // path, so the number is copied out before the path is freed.
    int index = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return index;
  };
  GtkWidget* up = NewButton(w, 1221, alive.token, [&presenter, fill, selected] {
    int at = selected();
    // The rows are refilled only if the presenter made the move, and the selection follows the
    // moved field: row 3 moves to 2 and `fill(2)` selects it again, so repeated clicks carry one
    // field upwards. With no selection the presenter is passed -1.
    if (presenter.MoveUp(at)) (*fill)(at - 1);
  });
  GtkWidget* down = NewButton(w, 1222, alive.token, [&presenter, fill, selected] {
    int at = selected();
    // The mirror of the move up: row 2 goes to 3 and stays selected there.
    if (presenter.MoveDown(at)) (*fill)(at + 1);
  });
  gtk_box_pack_start(GTK_BOX(moves), up, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(moves), down, FALSE, FALSE, 0);
  auto buttons = std::make_shared<std::function<void()>>([&presenter, up, down, selected] {
    // The presenter judges which moves are possible, and -1 is passed on when nothing is selected.
    // `fill` changes the selection as it rebuilds the list, so this also runs through the signal
    // below after a move.
    int at = selected();
    gtk_widget_set_sensitive(up, presenter.CanMoveUp(at));
    gtk_widget_set_sensitive(down, presenter.CanMoveDown(at));
  });
  // The handler does not look at m_nApplying, on purpose of keeping the move buttons in step while
  // `fill` clears and reselects. The std::function on the heap holds a share of `buttons` and is
  // deleted with the connection.
  g_signal_connect_data(gtk_tree_view_get_selection(GTK_TREE_VIEW(fields)), "changed",
                        Callback(+[](GtkTreeSelection*, gpointer data) { (*static_cast<std::function<void()>*>(data))(); }),
                        new std::function<void()>([buttons] { (*buttons)(); }),
                        +[](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); }, G_CONNECT_DEFAULT);
  struct Toggle {
    GtkEditorUi* ui;
    CImportExportDlg* presenter;
    std::shared_ptr<std::function<void(int)>> fill;
  };
  g_signal_connect_data(toggle, "toggled", Callback(+[](GtkCellRendererToggle*, gchar* path, gpointer data) {
                          auto* t = static_cast<Toggle*>(data);
                          if (t->ui->Working()) return;
                          // In a flat list the path is just the row number as text, so "3" becomes
                          // 3. The range check below guards the indexing of the field vector.
                          int index = std::atoi(path);
                          auto const& items = t->presenter->GetFields();
                          if (index < 0 || index >= static_cast<int>(items.size())) return;
                          // The new state is the opposite of what the presenter holds, not of what
                          // the cell shows. `fill` then redraws the check from the presenter and
                          // leaves the toggled row selected.
                          t->presenter->SetChecked(index, !items[static_cast<std::size_t>(index)].checked);
                          (*t->fill)(index);
                        }),
                        new Toggle{this, &presenter, fill}, +[](gpointer data, GClosure*) { delete static_cast<Toggle*>(data); },
                        G_CONNECT_DEFAULT);

  GtkWidget* utf8 = gtk_check_button_new();
  AddControl(w, 1400, utf8);
  gtk_grid_attach(GTK_GRID(grid), utf8, 0, 5, 3, 1);
  gtk_grid_attach(GTK_GRID(grid), NewLabel(w, 1401), 0, 6, 3, 1);
  struct Utf8Box {
    GtkEditorUi* ui;
    CImportExportDlg* presenter;
  };
  g_signal_connect_data(utf8, "toggled", Callback(+[](GtkToggleButton* box, gpointer data) {
                          auto* u = static_cast<Utf8Box*>(data);
                          // Setting the box at start from IsUtf8() may also come through here, and
                          // then only writes back the value just read. While work is running the
                          // presenter is left alone.
                          if (!u->ui->Working()) u->presenter->SetUtf8(gtk_toggle_button_get_active(box));
                        }),
                        new Utf8Box{this, &presenter}, +[](gpointer data, GClosure*) { delete static_cast<Utf8Box*>(data); },
                        G_CONNECT_DEFAULT);
  gtk_grid_attach(GTK_GRID(grid), NewButton(w, 1396, alive.token, [this, import] {
                    // Without a main window there is no help to ask, and the button does nothing.
                    if (m_pMain) m_pMain->GetHelp().ShowTopic(import ? EditorHelp::kImport : EditorHelp::kExport);
                  }), 3, 6, 1, 1);
  // The two buttons must be registered before the texts are set, because SetText finds them by the
  // ids IDOK and IDCANCEL.
  AddResponse(dialog, IDOK, IDOK);
  AddResponse(dialog, IDCANCEL, IDCANCEL);

  // The dialog's texts, images and state at start.
  SetText(*this, w, 0, import ? faxbook::TextId(642) : faxbook::TextId(1020));
  SetBoldText(*this, w, 1208, 127);
  SetBoldText(*this, w, 1213, 643);
  SetBoldText(*this, w, 1215, 657);
  SetBoldText(*this, w, 1218, 658);
  SetText(*this, w, IDOK, 165);
  SetText(*this, w, IDCANCEL, 166);
  SetText(*this, w, 1396, 203);
  SetText(*this, w, 1400, 1622);
  SetText(*this, w, 1401, 1620);
  faxbook::SetTooltip(*this, w, 1223, 1654);
  faxbook::SetTooltip(*this, w, 1221, 40127);
  faxbook::SetTooltip(*this, w, 1222, 40129);
  faxbook::SetImageButton(*this, w, 1223, 224, 226, 24, 25);
  faxbook::SetImageButton(*this, w, 1221, 180, 182, 24, 25);
  faxbook::SetImageButton(*this, w, 1222, 174, 183, 24, 25);
  SetSideImage(w, 1405, sideImage);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(utf8), presenter.IsUtf8());
  // RunModal shows all widgets later, so a box that is not wanted is kept hidden by excluding it
  // from that. Calling gtk_widget_hide here would be undone by it.
  gtk_widget_set_no_show_all(utf8, !presenter.IsUtf8BoxShown());
  (*sync)();
  (*fill)(-1);
  (*buttons)();

  // Cancelling ends the dialog without asking the presenter. OK passes it the path as typed, and
  // the dialog ends only if OnOk returns true; otherwise it runs again with the fields as they
  // were.
  int result = RunModal(dialog, [&](int response) {
    if (IsCancel(response)) return true;
    return response == IDOK && presenter.OnOk(Utf16(gtk_entry_get_text(GTK_ENTRY(file))));
  });
  // Folds the negative codes of a closed window into IDCANCEL, so a response of -4 is returned as
  // IDCANCEL and the caller sees one of two values.
  result = IsCancel(result) ? IDCANCEL : IDOK;
  Unregister(w);
  Recorded([&](ScriptedEditorUi& t) { t.Note("end csv " + std::to_string(result)); });
  return result;
}

// ---------------------------------------------------------------------------------------------
// Conversion prompt and About.

int GtkEditorUi::RunConversionPrompt(CConvertPhonebookDlg& presenter) {
  constexpr int w = CConvertPhonebookDlg::kTemplate;
  Alive alive;
  Recorded([&](ScriptedEditorUi& t) { t.Note("run prompt"); });
  GtkWidget* dialog = NewDialog(w);
  g_object_set_data(G_OBJECT(dialog), "tlm-window", reinterpret_cast<gpointer>(static_cast<std::intptr_t>(w)));
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(row), 8);
  gtk_box_pack_start(GTK_BOX(content), row, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(row), NewImagePlace(w, 1404), FALSE, FALSE, 0);
  GtkWidget* texts = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(row), texts, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(texts), NewLabel(w, 1403), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(texts), NewLabel(w, 1402), FALSE, FALSE, 0);
  // Help is a plain button, not a response. The loop below ends at the first response, so as a
  // response Help would answer the prompt.
  gtk_box_pack_end(GTK_BOX(texts), NewButton(w, 9, alive.token, [&presenter] { presenter.OnHelp(); }), FALSE, FALSE, 0);
  AddResponse(dialog, IDYES, IDYES);
  AddResponse(dialog, IDNO, IDNO);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), IDYES);
  presenter.Start();
  int response = RunModal(dialog, [](int) { return true; });
  // Anything but Yes counts as No, including Escape and closing the window. The value returned is
  // the one the presenter gives, not the GTK response.
  int result = response == IDYES ? presenter.OnYes() : presenter.OnNo();
  Unregister(w);
  Recorded([&](ScriptedEditorUi& t) { t.Note("end prompt " + std::to_string(result)); });
  return result;
}

// There is no life token here because the box has no NewButton commands that could come up late,
// and nothing is returned since OK and closing mean the same.
void GtkEditorUi::RunAbout(AboutBox& box) {
  constexpr int w = AboutBox::kTemplate;
  Recorded([&](ScriptedEditorUi& t) { t.Note("run about"); });
  GtkWidget* dialog = NewDialog(w);
  g_object_set_data(G_OBJECT(dialog), "tlm-window", reinterpret_cast<gpointer>(static_cast<std::intptr_t>(w)));
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(row), 12);
  gtk_box_pack_start(GTK_BOX(content), row, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(row), NewImagePlace(w, AboutBox::kImagePlace), FALSE, FALSE, 0);
  GtkWidget* texts = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(row), texts, TRUE, TRUE, 0);
  GtkWidget* name = NewLabel(w, AboutBox::kName);
  gtk_label_set_line_wrap(GTK_LABEL(name), TRUE);
  gtk_box_pack_start(GTK_BOX(texts), name, FALSE, FALSE, 0);
  for (int control : {AboutBox::kVersion, AboutBox::kCopyright, AboutBox::kNotice}) {
    GtkWidget* label = NewLabel(w, control);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    // Limits the width the label asks for, so a long notice wraps onto more lines and does not
    // stretch the window.
    gtk_label_set_max_width_chars(GTK_LABEL(label), 48);
    gtk_box_pack_start(GTK_BOX(texts), label, FALSE, FALSE, 0);
  }
  AddResponse(dialog, IDOK, IDOK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), IDOK);
  box.Start();
  // The program's name is the box's heading: larger than the other texts.
  PangoAttrList* large = pango_attr_list_new();
  // The list takes ownership of each attribute, so they are not freed one by one. A new Pango
  // attribute covers the whole text by default, so the length of the name does not matter.
  pango_attr_list_insert(large, pango_attr_scale_new(PANGO_SCALE_XX_LARGE));
  pango_attr_list_insert(large, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
  // The label takes its own reference to the list, so the one held here can be dropped next. This
  // comes after box.Start(), so anything Start() does to the label comes before it.
  gtk_label_set_attributes(GTK_LABEL(name), large);
  pango_attr_list_unref(large);
  RunModal(dialog, [](int) { return true; });
  Unregister(w);
  Recorded([&](ScriptedEditorUi& t) { t.Note("end about"); });
}

}  // namespace faxbook::gtk
