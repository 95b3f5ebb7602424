// GtkMainWindow: the main phonebook window of the GTK front end: its menu bar rebuilt from the
// presenter's menu state, the accelerators, search box, list, image buttons, dropped files,
// its size and the loop that runs until it closes.
#include <algorithm>

#include "CPhoneBookDlg.h"
#include "ColumnWidthsFile.h"
#include "EditorText.h"
#include "GtkEditorUi.h"
#include "GtkText.h"
#include "ListViewUIControl.h"
#include "LocalFiles.h"
#include "ScriptedEditorUi.h"
#include "tlmwin/paths.h"

namespace faxbook::gtk {

namespace {

constexpr int kWindow = kMainWindow;
// Both minimums serve twice: as the geometry hint the user cannot shrink below, and as the default
// size, where Show may raise the width but keeps this height.
constexpr int kMinWidth = 580;
constexpr int kMinHeight = 362;
// The four image buttons under the list, in their order.
constexpr int kButtons[] = {CPhoneBookDlg::kPropertiesButton, CPhoneBookDlg::kNewEntryButton,
                            CPhoneBookDlg::kNewGroupButton, CPhoneBookDlg::kDeleteButton};

}  // namespace

// Builds the widgets and connects their signals without showing anything. The handlers look
// m_pMain up at the time of each signal, so while it is still null, before Show, no event reaches
// a presenter.
void GtkEditorUi::BuildMainWindow() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  Register(kWindow, window);
  m_oMain.window = window;
  GdkGeometry hints{};
  hints.min_width = kMinWidth;
  hints.min_height = kMinHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_default_size(GTK_WINDOW(window), kMinWidth, kMinHeight);
  m_pAccel = gtk_accel_group_new();
  gtk_window_add_accel_group(GTK_WINDOW(window), m_pAccel);
  // The window holds its own reference to the group, so the one from creation is dropped here.
  // m_pAccel is then a borrowed pointer, valid as long as the window lives, and SetMenu relies on
  // it for each new bar.
  g_object_unref(m_pAccel);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_add(GTK_CONTAINER(window), box);
  // The holder keeps the menu's place above the body: SetMenu destroys the bar and packs a new one
  // in here without having to reorder the outer box.
  m_pMenuHolder = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(box), m_pMenuHolder, FALSE, FALSE, 0);

  GtkWidget* body = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(body), 8);
  gtk_box_pack_start(GTK_BOX(box), body, TRUE, TRUE, 0);
  GtkWidget* search = gtk_search_entry_new();
  AddControl(kWindow, CPhoneBookDlg::kSearchBox, search);
  gtk_box_pack_start(GTK_BOX(body), search, FALSE, FALSE, 0);
  g_signal_connect(search, "changed", Callback(+[](GtkEditable* editable, gpointer data) {
                     auto* ui = static_cast<GtkEditorUi*>(data);
                     // Setting the entry's text from code emits "changed" as well. m_nApplying is
                     // above zero during such a setter, so the presenter does not get its own text
                     // back as if the user had typed it.
                     if (ui->m_nApplying || !ui->m_pMain || ui->Working()) return;
                     ui->m_pMain->OnSearchChanged(Utf16(gtk_entry_get_text(GTK_ENTRY(editable))));
                   }),
                   this);
  gtk_box_pack_start(GTK_BOX(body), AddList(kWindow, CPhoneBookDlg::kList, true), TRUE, TRUE, 0);
  // AddList has to come first, since the result of FindList is used here without a null check.
  FindList(CPhoneBookDlg::kList)->remembersWidths = true;
  m_oStoredWidths = ColumnWidthsFile(g_get_user_config_dir()).Read();

  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_box_pack_start(GTK_BOX(body), buttons, FALSE, FALSE, 0);
  for (int control : kButtons) {
    GtkWidget* button = gtk_button_new();
    AddControl(kWindow, control, button);
    // The buttons start greyed, so none can be clicked before it has been enabled.
    gtk_widget_set_sensitive(button, FALSE);
    // The handler is a lambda without captures and its one data pointer is already taken by the
    // port, so the control id travels on the button itself.
    g_object_set_data(G_OBJECT(button), "tlm-control", GINT_TO_POINTER(control));
    g_signal_connect(button, "clicked", Callback(+[](GtkButton* button, gpointer data) {
                       auto* ui = static_cast<GtkEditorUi*>(data);
                       int control = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "tlm-control"));
                       // The command runs after "clicked" has returned, when the window may have
                       // closed in the meantime; hence m_pMain is tested inside the deferred part.
                       // The id is captured by value, so the button is no longer needed by then.
                       ui->Later([ui, control] {
                         if (!ui->m_pMain) return;
                         ui->m_pMain->OnButton(control);
                         if (ui->m_pMain->IsClosed()) gtk_main_quit();
                       });
                     }),
                     this);
    gtk_box_pack_start(GTK_BOX(buttons), button, FALSE, FALSE, 0);
  }

  // Files dropped from the desktop: a list of URIs, of which only local regular files count.
  gtk_drag_dest_set(window, GTK_DEST_DEFAULT_ALL, nullptr, 0, GDK_ACTION_COPY);
  gtk_drag_dest_add_uri_targets(window);
  g_signal_connect(window, "drag-data-received",
                   Callback(+[](GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint,
                                  guint time, gpointer self) {
                     auto* ui = static_cast<GtkEditorUi*>(self);
                     if (ui->Working()) {  // the open book is being converted: nothing opens now
                       gtk_drag_finish(context, FALSE, FALSE, time);
                       return;
                     }
                     std::vector<CXString> files;
                     bool unusable = false;
                     if (gchar** uris = gtk_selection_data_get_uris(data)) {
                       for (gchar** uri = uris; *uri; ++uri) {
                         auto local = LocalFileOfUri(*uri);
                         if (local) files.emplace_back(tlm::platform::UnmapPath(*local).c_str());
                         else unusable = true;
                       }
                       // GTK hands over a newly allocated array of strings, which the receiver
                       // must free; the paths in files are copies and outlive it.
                       g_strfreev(uris);
                     }
                     gtk_drag_finish(context, !files.empty(), FALSE, time);
                     // A drop that names anything but local files opens nothing.
                     if (unusable || !ui->m_pMain) return;
                     // files is captured by value because the local vector is gone when the
                     // deferred call runs.
                     ui->Later([ui, files] {
                       if (ui->m_pMain) ui->m_pMain->OnDropFiles(files);
                     });
                   }),
                   this);

  g_signal_connect(window, "configure-event", Callback(+[](GtkWidget* widget, GdkEvent*, gpointer data) -> gboolean {
                     auto* ui = static_cast<GtkEditorUi*>(data);
                     int width = 0, height = 0;
                     gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
                     if (ui->m_pMain) ui->m_pMain->OnSize(width, height);
                     // FALSE lets GTK go on with its own handling of the new size.
                     return FALSE;
                   }),
                   this);
  g_signal_connect(window, "delete-event", Callback(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     auto* ui = static_cast<GtkEditorUi*>(data);
                     if (ui->Working()) return TRUE;  // it closes once the work has ended
                     if (ui->m_pMain) ui->m_pMain->OnClose();
                     gtk_main_quit();
                     // TRUE also keeps GTK from destroying the window, so once gtk_main returns,
                     // Run can still measure the list's columns in StoreColumnWidths.
                     return TRUE;  // the window stays until the port goes
                   }),
                   this);
}

// Each call replaces the whole bar. This is why the items' commands go through Later: a command
// that led back here directly would destroy its own menu item while that item's "activate" signal
// was still running.
void GtkEditorUi::SetMenu(std::vector<MenuPopup> const& menu) {
  Recorded([&](ScriptedEditorUi& t) { t.SetMenu(menu); });
  // The bar is made anew from the state, each item greyed as the presenter says.
  if (m_pMenuBar) gtk_widget_destroy(m_pMenuBar);
  m_pMenuBar = gtk_menu_bar_new();
  AddControl(kWindow, 1, m_pMenuBar);
  for (auto const& popup : menu) {
    GtkWidget* top = gtk_menu_item_new_with_mnemonic(MenuLabel(faxbook::StoredText(popup.textId)).c_str());
    GtkWidget* items = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(items), m_pAccel);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), items);
    for (auto const& item : popup.items) {
      // Command 0 marks a separator; it gets no name, accelerator or handler.
      if (item.command == 0) {
        gtk_menu_shell_append(GTK_MENU_SHELL(items), gtk_separator_menu_item_new());
        continue;
      }
      CXString text = faxbook::StoredText(item.textId);
      GtkWidget* entry = gtk_menu_item_new_with_mnemonic(MenuLabel(text).c_str());
      NameControl(entry, kWindow, static_cast<int>(item.command));
      guint key = 0;
      GdkModifierType modifiers{};
      std::string accelerator = MenuAccelerator(text);
      if (!accelerator.empty()) gtk_accelerator_parse(accelerator.c_str(), &key, &modifiers);
      // key stays 0 when the text has no accelerator or GTK cannot parse it, and the item then
      // works without a shortcut. The accelerator belongs to the entry and goes when the bar is
      // destroyed, so rebuilding does not pile up shortcuts.
      if (key) gtk_widget_add_accelerator(entry, "activate", m_pAccel, key, modifiers, GTK_ACCEL_VISIBLE);
      gtk_widget_set_sensitive(entry, !item.greyed);
      g_object_set_data(G_OBJECT(entry), "tlm-command", GUINT_TO_POINTER(item.command));
      g_signal_connect(entry, "activate", Callback(+[](GtkMenuItem* entry, gpointer data) {
                         auto* ui = static_cast<GtkEditorUi*>(data);
                         unsigned command = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(entry), "tlm-command"));
                         ui->Later([ui, command] {
                           if (!ui->m_pMain) return;
                           ui->m_pMain->OnCommand(command);
                           if (ui->m_pMain->IsClosed()) gtk_main_quit();
                         });
                       }),
                       this);
      gtk_menu_shell_append(GTK_MENU_SHELL(items), entry);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(m_pMenuBar), top);
  }
  gtk_box_pack_start(GTK_BOX(m_pMenuHolder), m_pMenuBar, FALSE, FALSE, 0);
  // New widgets start hidden, and the window may already be on the screen when the menu is
  // rebuilt, so the bar must be shown here.
  gtk_widget_show_all(m_pMenuBar);
}

void GtkEditorUi::Show(CPhoneBookDlg& window) {
  // Set before the window appears, so that the size events caused by showing it already reach the
  // presenter.
  m_pMain = &window;
  // Wide enough for every column as the list set it up (a size kept from the last run, set
  // before, wins): the window's natural width holds the list's.
  // The window's contents are shown first, as only shown widgets are measured.
  gtk_widget_show_all(gtk_bin_get_child(GTK_BIN(m_oMain.window)));
  int natural = 0;
  gtk_widget_get_preferred_width(m_oMain.window, nullptr, &natural);
  // A natural width of 700 opens the window at 700 by 362, one of 400 at 580 by 362. This has to
  // precede the show below, as the default size counts when a window is first shown.
  gtk_window_set_default_size(GTK_WINDOW(m_oMain.window), std::max(kMinWidth, natural), kMinHeight);
  gtk_widget_show(m_oMain.window);
}

// Blocks until a handler calls gtk_main_quit. The widths are stored while the widgets still exist,
// and clearing m_pMain afterwards turns any command still waiting in Later into a no-op.
void GtkEditorUi::Run(CPhoneBookDlg& window) {
  Show(window);
  gtk_main();
  StoreColumnWidths();
  m_pMain = nullptr;
}

void GtkEditorUi::StoreColumnWidths() {
  ListView* list = FindList(CPhoneBookDlg::kList);
  // columns is -1 until the list is given its columns, so a list that was never set up leaves the
  // stored widths untouched.
  if (!list || list->columns <= 0) return;
  std::vector<int> widths;
  for (int c = 0; c < list->columns; ++c)
    if (GtkTreeViewColumn* column = gtk_tree_view_get_column(list->view, c))
      widths.push_back(gtk_tree_view_column_get_width(column));
  // Only a list that was laid out has widths worth keeping.
  if (std::find(widths.begin(), widths.end(), 0) != widths.end()) return;
  // One zero is enough to skip the write: measured widths of 120, 0 and 80 keep the earlier file
  // as it was.
  ColumnWidthsFile(g_get_user_config_dir()).Write(widths);
}

}  // namespace faxbook::gtk
