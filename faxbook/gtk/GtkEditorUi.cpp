// GtkEditorUi: the main window, the setters, lists, message boxes, file choosers, help pages,
// progress and the transcript of the GTK front end.
#include "GtkEditorUi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "BitmapButton.h"
#include "ColumnWidthsFile.h"
#include "CPhoneBookDlg.h"
#include "EditorProgram.h"
#include "EditorHelp.h"
#include "EditorText.h"
#include "GtkText.h"
#include "ListViewUIControl.h"
#include "LocalFiles.h"
#include "ScriptedEditorUi.h"
#include "UIFileSelectionDialog.h"
#include "WorkProgress.h"
#include "WorkerUnderLoop.h"
#include "XEdit.h"
#include "tlmwin/paths.h"
#include "tlmwin/ui.h"

namespace faxbook::gtk {

namespace {

// The main window's smallest size in pixels.
constexpr int kMinWidth = 580;
constexpr int kMinHeight = 362;
// The width the list's percentages refer to when the list has not been laid out yet.
constexpr int kDefaultListWidth = 560;
// Store columns of a list: the row's index in its model, its item data, then the six texts.
constexpr int kIndexColumn = 0;
constexpr int kDataColumn = 1;
// Text c of a row lives in store column kFirstText + c, so text 3 is in column 5, and a store has
// kFirstText + kColumns columns. AddList, InsertRows, FillList and RepaintRow all count this way;
// a new leading column must move this constant and be added in AddList and InsertRows as well.
constexpr int kFirstText = 2;
// The search prompt of the text library: the search boxes show it as their placeholder.
constexpr int kTextSearchPrompt = 648;
// The image of the dialogs' help buttons.
constexpr int kHelpImage = 248;

// Theme icons for the images of the image buttons (the editor ships no bitmaps).
struct ButtonIcon {
  int image;
  char const* icon;
};
// The first number is the image a presenter names in its BitmapButton, the second the theme icon
// shown in its place. The order does not matter, since no image number occurs twice.
constexpr ButtonIcon kButtonIcons[] = {
    {232, "document-properties"}, {236, "contact-new"},    {234, "system-users"},    {233, "edit-delete"},
    {240, "list-remove"},         {230, "list-add"},       {188, "go-previous"},     {189, "go-next"},
    {248, "help-browser"},        {224, "document-open"},  {180, "go-up"},           {174, "go-down"}};

// Searches the table from the front: image 233 gives "edit-delete". An image the table does not
// list still gets an icon name, so SetImageButton needs no test for a missing one.
char const* IconOf(int image) {
  for (auto const& b : kButtonIcons)
    if (b.image == image) return b.icon;
  return "image-missing";
}

}  // namespace

namespace {

// A column whose values read left to right whatever the layout: each value is shown as a
// left-to-right isolate, so that a right-to-left list keeps "+49 (711) 3" as it was typed.
void ShowLeftToRight(GtkTreeViewColumn* column, int storeColumn) {
  // The list of cells belongs to the caller and is freed here, while the renderers in it stay the
  // column's. Only the first renderer is used; FillList packs exactly one into each column.
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
  GtkCellRenderer* cell = cells ? GTK_CELL_RENDERER(cells->data) : nullptr;
  g_list_free(cells);
  if (!cell) return;
  // GTK calls this function each time it prepares a cell, after the column's "text" attribute was
  // applied, so the text set here is the one shown. The store keeps the plain value: the isolate
  // characters exist only on the screen and do not get into the model or the rows.
  gtk_tree_view_column_set_cell_data_func(
      column, cell,
      +[](GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter, gpointer data) {
        gchar* value = nullptr;
        // The store hands out a copy of the string, which is why it is freed below. A null or
        // empty value is shown as an empty string without isolates around it.
        gtk_tree_model_get(model, iter, GPOINTER_TO_INT(data), &value, -1);
        // U+2066 LEFT-TO-RIGHT ISOLATE ... U+2069 POP DIRECTIONAL ISOLATE
        std::string shown = value && *value ? "\u2066" + std::string(value) + "\u2069" : std::string();
        g_free(value);
        g_object_set(cell, "text", shown.c_str(), nullptr);
      },
      GINT_TO_POINTER(storeColumn), nullptr);
}

// The width a column needs to show its title whole: its header button's natural width.
int TitleWidth(GtkTreeViewColumn* column) {
  // The header button gives a useful width only once the column belongs to a view, so FillList
  // appends the column before it asks. Without a button the answer is 0, and the percentage alone
  // then decides the width.
  GtkWidget* button = gtk_tree_view_column_get_button(column);
  if (!button) return 0;
  int natural = 0;
  gtk_widget_get_preferred_width(button, nullptr, &natural);
  return natural;
}

}  // namespace

// Appends one store row for each model row, in the model's order, and does not clear the store
// first; FillList does that. The position of a row in the store is therefore its index in the
// model, which the selection code, RepaintRow and the double click rely on.
void InsertRows(GtkListStore* store, ListViewUIControl const& model) {
  gint columns[kFirstText + ListViewUIControl::kColumns];
  // g_value_init needs zeroed values, hence the empty braces. The eight values are set up once and
  // reused for every row: setting a new string frees the one of the row before, and the unset at
  // the end frees the last.
  GValue values[kFirstText + ListViewUIControl::kColumns] = {};
  for (int c = 0; c < kFirstText + ListViewUIControl::kColumns; ++c) columns[c] = c;
  g_value_init(&values[kIndexColumn], G_TYPE_INT);
  g_value_init(&values[kDataColumn], G_TYPE_UINT);
  for (int c = 0; c < ListViewUIControl::kColumns; ++c) g_value_init(&values[kFirstText + c], G_TYPE_STRING);
  for (int row = 0; row < model.GetItemCount(); ++row) {
    auto const& r = model.GetRow(row);
    g_value_set_int(&values[kIndexColumn], row);
    g_value_set_uint(&values[kDataColumn], r.data);
    for (int c = 0; c < ListViewUIControl::kColumns; ++c)
      g_value_take_string(&values[kFirstText + c], g_strdup(Utf8(r.texts[static_cast<std::size_t>(c)]).c_str()));
    // One insertion with every column: one signal a row instead of seven.
    GtkTreeIter iter;
    // Position -1 appends. The store copies the values, so they can be overwritten for the next
    // row at once.
    gtk_list_store_insert_with_valuesv(store, &iter, -1, columns, values, kFirstText + ListViewUIControl::kColumns);
  }
  // Needed also for an empty model, where the loop did not run: each value was initialised and
  // must be unset once.
  for (auto& value : values) g_value_unset(&value);
}

namespace {

// Runs when a signal closure goes away. Each handler in AddList gets a pair of its own, so that
// disconnecting one does not free the data of another.
void FreePair(gpointer data, GClosure*) { delete static_cast<std::pair<GtkEditorUi*, GtkEditorUi::ListView*>*>(data); }

}  // namespace

// Turns a Windows path into the Linux path it is mapped to. A path that cannot be mapped gives an
// empty string, and the reason in the error code is dropped, so callers can only test for empty.
std::string LinuxPath(CXString const& windowsPath) {
  std::filesystem::path out;
  DWORD error = 0;
  if (!tlm::platform::MapPathChecked(static_cast<LPCWSTR>(windowsPath), out, error)) return std::string();
  return out.string();
}

// Gives a widget the id "window/control", for instance "0/1" for the bar of the progress window,
// both as its accessible id and as its widget name. Tools that drive the desktop can find a
// control by it whatever the language of its label.
void NameControl(GtkWidget* widget, int window, int control) {
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  std::string id = std::to_string(window) + "/" + std::to_string(control);
  if (accessible) atk_object_set_accessible_id(accessible, id.c_str());
  gtk_widget_set_name(widget, id.c_str());
}

// ---------------------------------------------------------------------------------------------
// Construction, the main window and its loop.

GtkEditorUi::GtkEditorUi(CXString const& helpIndex) : m_sHelpIndex(helpIndex) { BuildMainWindow(); }

// The order matters here: the progress timer goes first, then the lists are cut off from their
// models, then the windows are destroyed. The ListView objects are freed only after that, because
// the signal handlers of the views hold plain pointers to them.
GtkEditorUi::~GtkEditorUi() {
  HideProgress();
  // The row models may be gone: nothing the views do while they go reaches them.
  ++m_nApplying;
  for (auto& [id, list] : m_oLists) list->model = nullptr;
  for (auto& [id, window] : m_oWindows)
    if (window.window) gtk_widget_destroy(window.window);
  m_oLists.clear();
  if (m_pTranscriptFile) std::fclose(m_pTranscriptFile);
}

// Opens the transcript file and creates the ScriptedEditorUi that words the lines. Until this has
// succeeded m_pTranscript is null and Recorded does nothing, so the calls made before it, such as
// those of the constructor, are not in the transcript.
bool GtkEditorUi::RecordTranscriptTo(std::string const& file) {
  // A new file only: nothing there is overwritten, and no link planted at the name is followed.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // From here the stream owns the descriptor, and the destructor's fclose closes both. Only when
  // fdopen fails is the descriptor still ours to close.
  m_pTranscriptFile = ::fdopen(fd, "w");
  if (!m_pTranscriptFile) {
    ::close(fd);
    return false;
  }
  m_pTranscript = std::make_unique<ScriptedEditorUi>();
  return true;
}

// Repeats a call on the scripted port, which turns it into transcript lines, and writes these out
// at once. Most methods record first and then act on the widgets, so a call for a control that
// does not exist is recorded too. Calls whose result comes from the user are recorded after the
// answer is known.
void GtkEditorUi::Recorded(std::function<void(ScriptedEditorUi&)> const& call) {
  if (!m_pTranscript) return;
  call(*m_pTranscript);
  FlushTranscript();
}

void GtkEditorUi::FlushTranscript() {
  if (!m_pTranscript || !m_pTranscriptFile) return;
  auto const& lines = m_pTranscript->Transcript();
  for (; m_nTranscriptWritten < lines.size(); ++m_nTranscriptWritten)
    std::fprintf(m_pTranscriptFile, "%s\n", lines[m_nTranscriptWritten].c_str());
  std::fflush(m_pTranscriptFile);
}

// Makes the widget the window's top level, stored as control 0, which is how SetTitle,
// SetControlText and ActiveWindow find it. A window registered again is first taken out of the
// open order and then put at its end, so it is there once and counts as the one opened last.
void GtkEditorUi::Register(int window, GtkWidget* widget) {
  Window& w = m_oWindows[window];
  m_oOpenOrder.erase(std::remove(m_oOpenOrder.begin(), m_oOpenOrder.end(), window), m_oOpenOrder.end());
  m_oOpenOrder.push_back(window);
  w.window = widget;
  w.controls[0] = widget;
  NameControl(widget, window, 0);
}

// Takes a window down and forgets its controls and lists. An id that was not registered, or is
// already gone, is ignored.
void GtkEditorUi::Unregister(int window) {
  auto found = m_oWindows.find(window);
  if (found == m_oWindows.end()) return;
  // Destroying the views may change their selection. The raised counter keeps
  // OnListSelectionChanged from passing that on to the model as if the user had done it.
  ++m_nApplying;
  if (found->second.window) gtk_widget_destroy(found->second.window);
  --m_nApplying;
  // m_oLists is keyed by the control's number alone, while a number may occur in more than one
  // window. Only a list whose view is the very widget of this window is removed.
  for (auto const& [control, widget] : found->second.controls) {
    auto list = m_oLists.find(control);
    if (list != m_oLists.end() && GTK_WIDGET(list->second->view) == widget) m_oLists.erase(list);
  }
  m_oWindows.erase(found);
  m_oOpenOrder.erase(std::remove(m_oOpenOrder.begin(), m_oOpenOrder.end(), window), m_oOpenOrder.end());
}

// The lookup behind the setters: null for an unknown window as well as for an unknown control. It
// uses find and not the index operator, so asking does not create an entry for the window.
GtkWidget* GtkEditorUi::Control(int window, int control) const {
  auto w = m_oWindows.find(window);
  if (w == m_oWindows.end()) return nullptr;
  auto c = w->second.controls.find(control);
  return c == w->second.controls.end() ? nullptr : c->second;
}

// The index operator creates the window's entry if Register has not run yet, so controls may be
// added before their window is registered. A control number used again replaces the earlier widget
// in the map.
void GtkEditorUi::AddControl(int window, int control, GtkWidget* widget) {
  m_oWindows[window].controls[control] = widget;
  NameControl(widget, window, control);
}

GtkWindow* GtkEditorUi::ActiveWindow() const {
  // The dialogs are modal and nested: the one opened last is on top.
  for (auto id = m_oOpenOrder.rbegin(); id != m_oOpenOrder.rend(); ++id) {
    // Windows that are registered but hidden are passed over. If none of the registered ones is
    // visible, the main window is the parent, and before that exists the result is null, which GTK
    // takes as no parent.
    GtkWidget* w = Control(*id, 0);
    if (w && gtk_widget_get_visible(w)) return GTK_WINDOW(w);
  }
  return m_oMain.window ? GTK_WINDOW(m_oMain.window) : nullptr;
}

// Callbacks for a heap-allocated function given to GLib. Run executes it and removes the source;
// Free is the source's destroy notification, so the function is deleted once, whether it ran or
// the source was removed before.
struct Signals {
  static gboolean Run(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
  }
  static void Free(gpointer data) { delete static_cast<std::function<void()>*>(data); }
};

// Queues a command for the main loop's idle time, so that it runs after the signal handler that
// asked for it has returned. The command may then open a dialog or change the widget that sent the
// signal. Whether work is running is tested when the command comes due, not when it is queued.
void GtkEditorUi::Later(std::function<void()> command) {
  // A command that comes due while a piece of work runs under the progress window is dropped,
  // as input to a window a modal one disabled: it would reach the book the work has.
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, &Signals::Run, new std::function<void()>([this, command = std::move(command)] {
                    if (!Working()) command();
                  }),
                  &Signals::Free);
}

// ---------------------------------------------------------------------------------------------
// Setters.

void GtkEditorUi::SetTitle(int window, CXString const& title) {
  Recorded([&](ScriptedEditorUi& t) { t.SetTitle(window, title); });
  if (GtkWidget* w = Control(window, 0)) gtk_window_set_title(GTK_WINDOW(w), Utf8(title).c_str());
}

void GtkEditorUi::EnableControl(int window, int control, bool enabled) {
  Recorded([&](ScriptedEditorUi& t) { t.EnableControl(window, control, enabled); });
  if (GtkWidget* w = Control(window, control)) gtk_widget_set_sensitive(w, enabled);
}

void GtkEditorUi::ShowControl(int window, int control, bool shown) {
  Recorded([&](ScriptedEditorUi& t) { t.ShowControl(window, control, shown); });
  if (GtkWidget* w = Control(window, control)) {
    // A hidden control must also be left out of show_all, or the gtk_widget_show_all of the window
    // around it would bring it back.
    gtk_widget_set_no_show_all(w, !shown);
    gtk_widget_set_visible(w, shown);
  }
}

void GtkEditorUi::SetControlText(int window, int control, int textId, CXString const& text) {
  Recorded([&](ScriptedEditorUi& t) { t.SetControlText(window, control, textId, text); });
  GtkWidget* w = Control(window, control);
  if (!w) return;
  // Setting text emits the same signals as typing. With the counter raised, the handlers that test
  // it, among them the filter of FilterEdit, let the program's text through unchanged. It is a
  // counter and not a flag because such sections can be nested.
  ++m_nApplying;
  std::string utf8 = Utf8(text);
  // Control 0 is the window itself, so its text is the title. The other branches go by the kind of
  // widget, and a widget of another kind is left as it is.
  if (control == 0 && GTK_IS_WINDOW(w)) {
    gtk_window_set_title(GTK_WINDOW(w), utf8.c_str());
  } else if (GTK_IS_ENTRY(w)) {
    if (textId == kTextSearchPrompt) {
      // The search prompt is the box's placeholder: shown while the box is empty.
      gtk_entry_set_placeholder_text(GTK_ENTRY(w), utf8.c_str());
      // The prompt replaces what was in the box: GTK shows a placeholder only while the entry is
      // empty.
      gtk_entry_set_text(GTK_ENTRY(w), "");
    } else if (utf8 != gtk_entry_get_text(GTK_ENTRY(w))) {
      gtk_entry_set_text(GTK_ENTRY(w), utf8.c_str());
    }
  } else if (GTK_IS_LABEL(w)) {
    gtk_label_set_text_with_mnemonic(GTK_LABEL(w), MenuLabel(text).c_str());
  } else if (GTK_IS_BUTTON(w)) {
    gtk_button_set_label(GTK_BUTTON(w), MenuLabel(text).c_str());
    gtk_button_set_use_underline(GTK_BUTTON(w), TRUE);
  }
  --m_nApplying;
}

void GtkEditorUi::SetBold(int window, int control) {
  Recorded([&](ScriptedEditorUi& t) { t.SetBold(window, control); });
  GtkWidget* w = Control(window, control);
  if (!w || !GTK_IS_LABEL(w)) return;
  // The label takes its own reference to the attribute list, so the one from pango_attr_list_new
  // is released below.
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
  gtk_label_set_attributes(GTK_LABEL(w), attributes);
  pango_attr_list_unref(attributes);
}

void GtkEditorUi::SetTooltip(int window, int control, int textId, CXString const& text) {
  Recorded([&](ScriptedEditorUi& t) { t.SetTooltip(window, control, textId, text); });
  GtkWidget* w = Control(window, control);
  if (!w) return;
  gtk_widget_set_tooltip_text(w, Utf8(text).c_str());
  // An image button has no text of its own: its tooltip is also what assistive tools call it.
  if (GTK_IS_BUTTON(w)) {
    // A button with a label keeps that label as its accessible name. Only a null or empty label
    // lets the tooltip take its place.
    const char* label = gtk_button_get_label(GTK_BUTTON(w));
    if (!label || !*label) atk_object_set_name(gtk_widget_get_accessible(w), Utf8(text).c_str());
  }
}

void GtkEditorUi::SetImageButton(int window, int control, BitmapButton const& button) {
  Recorded([&](ScriptedEditorUi& t) { t.SetImageButton(window, control, button); });
  GtkWidget* w = Control(window, control);
  if (!w || !GTK_IS_BUTTON(w)) return;
  gtk_button_set_image(GTK_BUTTON(w), gtk_image_new_from_icon_name(IconOf(button.GetNormalImage()), GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(w), TRUE);
  gtk_widget_set_size_request(w, button.GetWidth(), button.GetHeight());
  // The help buttons, which the presenters give no tooltip, are called what the CSV dialog's
  // help button says.
  if (button.GetNormalImage() == kHelpImage) {
    CXString help = faxbook::Text(203);
    gtk_widget_set_tooltip_text(w, Utf8(help).c_str());
    atk_object_set_name(gtk_widget_get_accessible(w), Utf8(help).c_str());
  }
}

GtkWidget* GtkEditorUi::SideImage(int imageId) const {
  // A PNG with alpha of that number in the program's image folder, when it was installed.
  std::string file = (std::filesystem::path(LinuxPath(faxbook::ProgramFolder())) / "faxbook-images" /
                      (std::to_string(imageId) + ".png")).string();
  // Only a regular file counts. A missing image or a folder of that name gives null, and
  // SetSideImage then leaves its container unchanged instead of showing a broken picture.
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  return gtk_image_new_from_file(file.c_str());
}

void GtkEditorUi::SetSideImage(int window, int control, int imageId) {
  Recorded([&](ScriptedEditorUi& t) { t.SetSideImage(window, control, imageId); });
  GtkWidget* w = Control(window, control);
  if (!w || !GTK_IS_CONTAINER(w)) return;
  if (GtkWidget* image = SideImage(imageId)) {
    gtk_container_add(GTK_CONTAINER(w), image);
    gtk_widget_show(image);
  }
}

void GtkEditorUi::SetEditLimit(int window, int control, int limit) {
  Recorded([&](ScriptedEditorUi& t) { t.SetEditLimit(window, control, limit); });
  GtkWidget* w = Control(window, control);
  // GTK takes 0 as "no limit", so a limit of 0 or below leaves the entry unlimited: -1 becomes 0,
  // while 40 stays 40.
  if (w && GTK_IS_ENTRY(w)) gtk_entry_set_max_length(GTK_ENTRY(w), std::max(0, limit));
}

void GtkEditorUi::SetReadOnly(int window, int control, bool readOnly) {
  Recorded([&](ScriptedEditorUi& t) { t.SetReadOnly(window, control, readOnly); });
  GtkWidget* w = Control(window, control);
  if (w && GTK_IS_EDITABLE(w)) gtk_editable_set_editable(GTK_EDITABLE(w), !readOnly);
}

void GtkEditorUi::SetFocus(int window, int control) {
  Recorded([&](ScriptedEditorUi& t) { t.SetFocus(window, control); });
  if (GtkWidget* w = Control(window, control)) gtk_widget_grab_focus(w);
}

void GtkEditorUi::SetDirection(bool rightToLeft) {
  Recorded([&](ScriptedEditorUi& t) { t.SetDirection(rightToLeft); });
  // The default direction applies to widgets that have no direction of their own, also to those
  // created later.
  gtk_widget_set_default_direction(rightToLeft ? GTK_TEXT_DIR_RTL : GTK_TEXT_DIR_LTR);
}

void GtkEditorUi::SetWindowSize(int width, int height) {
  Recorded([&](ScriptedEditorUi& t) { t.SetWindowSize(width, height); });
  // Each side is raised to its minimum on its own: 400 x 500 becomes 580 x 500. The transcript
  // keeps the size that was asked for, not the corrected one.
  if (m_oMain.window) gtk_window_resize(GTK_WINDOW(m_oMain.window), std::max(width, kMinWidth), std::max(height, kMinHeight));
}

// ---------------------------------------------------------------------------------------------
// Lists.

GtkWidget* GtkEditorUi::AddList(int window, int control, bool multiple) {
  // Creates the store and the view of a list and returns the scrolled window around it, which the
  // caller has to place. The list has no columns, rows or model yet; these come with the first
  // ShowRows, and until then the handlers find a null model and do nothing.
  auto list = std::make_unique<ListView>();
  list->owner = this;
  GType types[kFirstText + ListViewUIControl::kColumns];
  types[kIndexColumn] = G_TYPE_INT;
  types[kDataColumn] = G_TYPE_UINT;
  for (int i = 0; i < ListViewUIControl::kColumns; ++i) types[kFirstText + i] = G_TYPE_STRING;
  list->store = gtk_list_store_newv(kFirstText + ListViewUIControl::kColumns, types);
  list->view = GTK_TREE_VIEW(gtk_tree_view_new_with_model(GTK_TREE_MODEL(list->store)));
  g_object_unref(list->store);  // the view holds it
  gtk_tree_view_set_headers_clickable(list->view, TRUE);
  gtk_tree_selection_set_mode(gtk_tree_view_get_selection(list->view),
                              multiple ? GTK_SELECTION_MULTIPLE : GTK_SELECTION_SINGLE);
  // The handlers and the rest of this method use this plain pointer, since the unique_ptr is moved
  // into m_oLists below. It stays valid because the object is on the heap and does not move with
  // its owner.
  ListView* raw = list.get();
  g_signal_connect_data(gtk_tree_view_get_selection(list->view), "changed",
                   Callback(+[](GtkTreeSelection*, gpointer data) {
                     auto* pair = static_cast<std::pair<GtkEditorUi*, ListView*>*>(data);
                     pair->first->OnListSelectionChanged(*pair->second);
                   }),
                   new std::pair<GtkEditorUi*, ListView*>(this, raw), &FreePair, G_CONNECT_DEFAULT);
  g_signal_connect_data(list->view, "row-activated",
                   Callback(+[](GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, gpointer data) {
                     auto* pair = static_cast<std::pair<GtkEditorUi*, ListView*>*>(data);
                     ListView* view = pair->second;
                     // An activation while the program changes the list, or before a model was
                     // set, is not the user's and is ignored.
                     if (!view->model || pair->first->m_nApplying) return;
                     ListNotification n;
                     n.code = ListNotification::DoubleClick;
                     n.item = gtk_tree_path_get_indices(path)[0];
                     ListViewUIControl* model = view->model;
                     // The notification is delivered from the idle queue, because a double click
                     // may open a dialog and the tree view should have finished its own handling
                     // by then. Later also drops it if work is running when it comes due.
                     pair->first->Later([model, n] { model->HandleNotify(n); });
                   }),
                   new std::pair<GtkEditorUi*, ListView*>(this, raw), &FreePair, G_CONNECT_DEFAULT);
  // The number of the control is the only key, so two lists that exist at the same time must have
  // different numbers.
  m_oLists[control] = std::move(list);
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
  // The list's natural width (its columns') is the window's, so that a first start shows them.
  gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scroller), TRUE);
  gtk_container_add(GTK_CONTAINER(scroller), GTK_WIDGET(raw->view));
  // The view, not the scrolled window, is registered as the control. Focus and sensitivity
  // therefore go to the list itself, and Unregister can recognise it by its pointer.
  AddControl(window, control, GTK_WIDGET(raw->view));
  return scroller;
}

GtkEditorUi::ListView* GtkEditorUi::FindList(int control) {
  auto found = m_oLists.find(control);
  return found == m_oLists.end() ? nullptr : found->second.get();
}

void GtkEditorUi::OnListSelectionChanged(ListView& list) {
  // While the counter is raised the selection change comes from the program, and the model already
  // has it. Passing it on would send the model's own change back to it as a notification.
  if (m_nApplying || !list.model) return;
  ListViewUIControl& model = *list.model;
  GtkTreeSelection* selection = gtk_tree_view_get_selection(list.view);
  if (Working()) {
    // A selection made while a piece of work runs goes nowhere: the view shows the model's.
    ++m_nApplying;
    ShowModelSelection(list);
    --m_nApplying;
    return;
  }
  bool changed = false;
  // GTK does not say which rows changed, and may emit "changed" when none did. Every row is
  // therefore compared with the model, and the model is notified once after all differences are
  // stored: moving the selection from row 2 to row 5 updates two rows but sends one notification.
  for (int row = 0; row < model.GetItemCount(); ++row) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    bool selected = gtk_tree_selection_path_is_selected(selection, path);
    gtk_tree_path_free(path);
    if (selected != model.GetRow(row).selected) {
      model.SetSelected(row, selected);
      changed = true;
    }
  }
  if (!changed) return;
  ListNotification n;
  n.code = ListNotification::ItemChanged;
  n.changed = 0x8;  // LVIF_STATE
  n.newState = 0x2; // LVIS_SELECTED changed
  model.HandleNotify(n);
}

// Brings a view in line with its model: columns first, if their number changed, then all rows,
// then the selection. list.model must be set, as ShowRows does. The counter stays raised
// throughout, because clearing and filling the store also changes the selection.
void GtkEditorUi::FillList(ListView& list) {
  ListViewUIControl const& model = *list.model;
  ++m_nApplying;
  // The columns follow the model's when it has set them up anew.
  if (list.columns != model.GetColumnCount()) {
    while (GtkTreeViewColumn* old = gtk_tree_view_get_column(list.view, 0)) gtk_tree_view_remove_column(list.view, old);
    int base = model.GetBaseWidth() > 0 ? model.GetBaseWidth() : kDefaultListWidth;
    // Remembered widths are used only if there is one for each column of the model. Otherwise all
    // of them are ignored, since they could not be matched to the columns.
    bool stored = list.remembersWidths && static_cast<int>(m_oStoredWidths.size()) == model.GetColumnCount();
    for (int c = 0; c < model.GetColumnCount() && c < ListViewUIControl::kColumns; ++c) {
      GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
          Utf8(model.GetColumn(c).header).c_str(), gtk_cell_renderer_text_new(), "text", kFirstText + c, nullptr);
      if (model.GetColumn(c).leftToRight) ShowLeftToRight(column, kFirstText + c);
      gtk_tree_view_column_set_resizable(column, TRUE);
      gtk_tree_view_column_set_clickable(column, TRUE);
      gtk_tree_view_append_column(list.view, column);
      // A column with a percentage gets a fixed width. At a base of 560 and 25 percent that is 140
      // pixels, or 170 if its title needs 170. A column of 0 percent keeps GTK's own sizing.
      int percent = model.GetColumn(c).percent;
      if (percent > 0) {
        // At least as wide as its title, unless the user left it narrower the last time.
        int width = stored ? m_oStoredWidths[static_cast<std::size_t>(c)]
                           : std::max(base * percent / 100, TitleWidth(column));
        gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
        gtk_tree_view_column_set_fixed_width(column, width);
      }
      // The number is kept on the column itself, so the click handler can tell the model which
      // column it was without searching the view.
      g_object_set_data(G_OBJECT(column), "tlm-column", GINT_TO_POINTER(c));
      g_signal_connect(column, "clicked", Callback(+[](GtkTreeViewColumn* column, gpointer data) {
                         auto* view = static_cast<ListView*>(data);
                         // Unlike the double click, a click on a header reaches the model directly
                         // and not through Later, so the test for running work has to be made
                         // here.
                         if (!view->model || view->owner->Working()) return;
                         ListNotification n;
                         n.code = ListNotification::ColumnClick;
                         n.column = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(column), "tlm-column"));
                         view->model->HandleNotify(n);
                       }),
                       &list);
    }
    list.columns = model.GetColumnCount();
    // Columns of fixed widths give rows of one height: the view need not measure every row.
    bool fixed = list.columns > 0;
    // One column without a percentage is enough to switch the fixed height mode off, as GTK
    // requires fixed sizing of every column for it.
    for (int c = 0; c < list.columns; ++c) fixed = fixed && model.GetColumn(c).percent > 0;
    gtk_tree_view_set_fixed_height_mode(list.view, fixed);
  }
  // The rows go into a detached store: an attached one would have the view follow each row.
  g_object_ref(list.store);
  // The view holds the only lasting reference to the store, so taking the store out of the view
  // would free it. The extra reference taken just before keeps it alive until the view has it
  // again.
  gtk_tree_view_set_model(list.view, nullptr);
  gtk_list_store_clear(list.store);
  InsertRows(list.store, model);
  gtk_tree_view_set_model(list.view, GTK_TREE_MODEL(list.store));
  g_object_unref(list.store);
  // Replacing the view's model loses its selection, so it is set again from the model's rows,
  // still under the raised counter.
  ShowModelSelection(list);
  --m_nApplying;
}

// Callers must have raised m_nApplying: clearing and selecting emit "changed", and the handler
// would otherwise read the half-restored selection back into the model.
void GtkEditorUi::ShowModelSelection(ListView& list) {
  GtkTreeSelection* selection = gtk_tree_view_get_selection(list.view);
  gtk_tree_selection_unselect_all(selection);
  for (int row = 0; row < list.model->GetItemCount(); ++row)
    if (list.model->GetRow(row).selected) {
      GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
      gtk_tree_selection_select_path(selection, path);
      gtk_tree_path_free(path);
    }
}

void GtkEditorUi::ShowRows(ListViewUIControl const& list) {
  Recorded([&](ScriptedEditorUi& t) { t.ShowRows(list); });
  ListView* view = FindList(list.GetControlId());
  if (!view) return;
  // The view keeps a pointer to the caller's list and does not copy it, so the list must live as
  // long as the view can send it notifications. The const is cast away because the user's
  // selection is written back into it.
  view->model = const_cast<ListViewUIControl*>(&list);
  FillList(*view);
}

void GtkEditorUi::SetRedraw(int controlId, bool on) {
  // Only recorded: FillList already detaches the store while it fills it, so there is no redrawing
  // to hold back.
  Recorded([&](ScriptedEditorUi& t) { t.SetRedraw(controlId, on); });
}

void GtkEditorUi::RepaintRow(int controlId, int row) {
  Recorded([&](ScriptedEditorUi& t) { t.RepaintRow(controlId, row); });
  ListView* view = FindList(controlId);
  // A row outside the model's range is ignored, as is a list that has not been shown yet.
  if (!view || !view->model || row < 0 || row >= view->model->GetItemCount()) return;
  GtkTreeIter iter;
  if (!gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(view->store), &iter, nullptr, row)) return;
  auto const& r = view->model->GetRow(row);
  // Only the texts are written again; the row's index and item data stay as InsertRows stored
  // them. A change in the number or order of rows therefore needs ShowRows.
  for (int c = 0; c < ListViewUIControl::kColumns; ++c)
    gtk_list_store_set(view->store, &iter, kFirstText + c, Utf8(r.texts[static_cast<std::size_t>(c)]).c_str(), -1);
}

// ---------------------------------------------------------------------------------------------
// Restricted edits.

void GtkEditorUi::FilterEdit(GtkWidget* entry, std::function<XEdit const*()> edit) {
  struct Filter {
    GtkEditorUi* ui;
    std::function<XEdit const*()> edit;
    bool inside = false;
  };
  // The filter lives on the heap with the signal connection and is deleted by its destroy
  // notification. The edit is asked for through a function on each insertion, so a presenter that
  // has none at the moment returns null and the text goes in unfiltered.
  auto* filter = new Filter{this, std::move(edit)};
  g_signal_connect_data(
      entry, "insert-text",
      Callback(+[](GtkEditable* editable, gchar* text, gint length, gint* position, gpointer data) {
        auto* f = static_cast<Filter*>(data);
        XEdit const* edit = f->edit();
        // The handler's own insertion below emits "insert-text" again; "inside" lets that one pass
        // and so prevents an endless recursion.
        if (f->inside || f->ui->m_nApplying || !edit) return;
        // GTK gives a length of -1 for text that ends with a null byte; the string is built with
        // the real length in bytes in either case.
        FilteredText kept = FilterInsertion(*edit, std::string(text, length < 0 ? std::strlen(text) : static_cast<std::size_t>(length)));
        // If nothing was refused and the length is unchanged, GTK's own handler does the
        // insertion. Otherwise the emission is stopped and the kept part is inserted: if the
        // filter keeps "123" of "12a3", only "123" goes in, and position is moved to the end of
        // it.
        if (!kept.refused && kept.kept.size() == static_cast<std::size_t>(length < 0 ? std::strlen(text) : length)) return;
        // The insertion goes in without what the field refuses, and a refusal is heard.
        g_signal_stop_emission_by_name(editable, "insert-text");
        f->inside = true;
        if (!kept.kept.empty()) gtk_editable_insert_text(editable, kept.kept.c_str(), static_cast<gint>(kept.kept.size()), position);
        f->inside = false;
        if (kept.refused) f->ui->Beep(0xFFFFFFFF);
      }),
      filter, +[](gpointer data, GClosure*) { delete static_cast<Filter*>(data); }, G_CONNECT_DEFAULT);
}

// ---------------------------------------------------------------------------------------------
// Cursor, boxes, beeps.

void GtkEditorUi::BeginWaitCursor() {
  Recorded([&](ScriptedEditorUi& t) { t.BeginWaitCursor(); });
  // Calls may be nested and only the outermost one changes the cursor. The depth is counted even
  // when there is no window, so that each EndWaitCursor still finds its counterpart.
  if (m_nWaitDepth++ > 0 || !m_oMain.window) return;
  GdkWindow* window = gtk_widget_get_window(m_oMain.window);
  if (!window) return;
  GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(window), "wait");
  gdk_window_set_cursor(window, cursor);
  if (cursor) g_object_unref(cursor);
  // Sends the request to the display now; the caller may go on to keep the main loop busy, and the
  // cursor would then change only after the wait.
  gdk_display_flush(gdk_window_get_display(window));
}

void GtkEditorUi::EndWaitCursor() {
  Recorded([&](ScriptedEditorUi& t) { t.EndWaitCursor(); });
  // After two Begin calls the first End lowers the depth from 2 to 1 and leaves the cursor, the
  // second reaches 0 and restores it. An End without a Begin changes nothing, so the depth cannot
  // fall below 0.
  if (m_nWaitDepth == 0 || --m_nWaitDepth > 0 || !m_oMain.window) return;
  if (GdkWindow* window = gtk_widget_get_window(m_oMain.window)) gdk_window_set_cursor(window, nullptr);
}

int GtkEditorUi::MessageBox(CXString const& text, CXString const& caption, unsigned type) {
  // The box is shown first because the scripted port needs the user's answer: it is queued there
  // and then taken by the recorded MessageBox. ShowBox on its own writes nothing to the
  // transcript.
  int answer = ShowBox(text, caption, type);
  Recorded([&](ScriptedEditorUi& t) {
    t.AnswerNextBoxes({answer});
    t.MessageBox(text, caption, type);
  });
  return answer;
}

int GtkEditorUi::ShowBox(CXString const& text, CXString const& caption, unsigned type) {
  GtkMessageType kind = GTK_MESSAGE_OTHER;
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: kind = GTK_MESSAGE_ERROR; break;
    case MB_ICONQUESTION: kind = GTK_MESSAGE_QUESTION; break;
    case MB_ICONEXCLAMATION: kind = GTK_MESSAGE_WARNING; break;
    case MB_ICONASTERISK: kind = GTK_MESSAGE_INFO; break;
    default: break;
  }
  // The text goes in through "%s", so a percent sign in it is shown and not read as a format.
  GtkWidget* box = gtk_message_dialog_new(ActiveWindow(), GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE, "%s", Utf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(box), Utf8(caption).c_str());
  NameControl(box, 0, 0);
  static constexpr struct { int id; char const* label; } kLabels[] = {
      {IDOK, "_OK"}, {IDCANCEL, "_Cancel"}, {IDABORT, "_Abort"}, {IDRETRY, "_Retry"}, {IDIGNORE, "_Ignore"},
      {IDYES, "_Yes"}, {IDNO, "_No"}, {IDTRYAGAIN, "_Try Again"}, {IDCONTINUE, "C_ontinue"}};
  std::vector<int> buttons = tlm::platform::MessageBoxButtons(type);
  if (buttons.empty()) buttons = {IDOK};
  // The buttons are added in the order the list gives them, with their Windows ids as responses.
  // These ids are positive and GTK's own responses negative, which is how the test after the
  // dialog tells a button from a closed window.
  for (int id : buttons)
    for (auto const& l : kLabels)
      if (l.id == id) gtk_dialog_add_button(GTK_DIALOG(box), l.label, id);
  gtk_dialog_set_default_response(GTK_DIALOG(box), tlm::platform::DefaultButtonId(type));
  int answer = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  if (answer < 0) {
    // Closed by the window manager: Cancel where the box has one, else its only button.
    bool hasCancel = std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end();
    // A closed OK box answers OK, a closed Yes/No box answers No, and any box with a Cancel button
    // answers Cancel.
    answer = hasCancel ? IDCANCEL : (buttons.size() == 1 ? buttons[0] : IDNO);
  }
  return answer;
}

void GtkEditorUi::MessageDialog(CXString const& caption, CXString const& text) {
  GtkWidget* box = gtk_message_dialog_new(ActiveWindow(), GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_CLOSE, "%s",
                                          Utf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(box), Utf8(caption).c_str());
  NameControl(box, 187, 0);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  Recorded([&](ScriptedEditorUi& t) { t.MessageDialog(caption, text); });
}

void GtkEditorUi::Beep(unsigned type) {
  Recorded([&](ScriptedEditorUi& t) { t.Beep(type); });
  GtkWindow* window = ActiveWindow();
  // The bell goes to the focused widget of the top window, so GTK can apply its own bell settings.
  // With no window or no focus the display beeps instead.
  GtkWidget* focus = window ? gtk_window_get_focus(window) : nullptr;
  if (focus) gtk_widget_error_bell(focus);
  else if (GdkDisplay* display = gdk_display_get_default()) gdk_display_beep(display);
}

// ---------------------------------------------------------------------------------------------
// Files, help, progress.

bool GtkEditorUi::ChooseFile(UIFileSelectionDialog const& request, CXString& path, unsigned long& error) {
  error = 0;
  unsigned long flags = request.GetFlags();
  // A name that need not exist is chosen as a save dialog chooses it: typed freely.
  bool save = request.GetMode() == UIFileSelectionDialog::ModeSave || !(flags & OFN_FILEMUSTEXIST);
  GtkWidget* chooser = gtk_file_chooser_dialog_new(Utf8(request.GetTitle()).c_str(), ActiveWindow(),
                                                   save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
                                                   "_Cancel", GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open",
                                                   GTK_RESPONSE_ACCEPT, nullptr);
  NameControl(chooser, 0, 0);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
  // The overwrite question comes after the default extension was added, below.
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), FALSE);
  for (auto const& [description, pattern] : request.GetFilter()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, Utf8(description).c_str());
    std::string patterns = Utf8(pattern);
    std::size_t start = 0;
    // Splits a pattern such as "*.csv; *.txt" at the semicolons and trims the spaces, giving
    // "*.csv" and "*.txt". The comparison includes the end of the string so that a trailing
    // semicolon yields one last empty piece, which is skipped.
    while (start <= patterns.size()) {
      std::size_t end = patterns.find(';', start);
      std::string one = patterns.substr(start, end == std::string::npos ? std::string::npos : end - start);
      one.erase(0, one.find_first_not_of(' '));
      one.erase(one.find_last_not_of(' ') + 1);
      // "*.*" is every file, also one without an extension.
      if (!one.empty()) gtk_file_filter_add_pattern(filter, one == "*.*" ? "*" : one.c_str());
      if (end == std::string::npos) break;
      start = end + 1;
    }
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
  }
  if (!request.GetInitialName().IsEmpty()) gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), Utf8(request.GetInitialName()).c_str());
  bool chosen = false;
  // Each turn handles one accepted name, and a "continue" shows the same chooser again with what
  // the user entered. Any other response, such as Cancel or closing the window, ends the loop with
  // chosen still false.
  while (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    if (!name) continue;
    CXString candidate(tlm::platform::UnmapPath(name).c_str());
    g_free(name);
    CXString checked = candidate;
    unsigned long checkError = 0;
    // The request's own checks decide; a name they refuse leaves the dialog open.
    if (!UIFileSelectionDialog::CheckChosen(checked, flags, request.GetDefaultExtension(), checkError)) {
      gtk_widget_error_bell(chooser);
      continue;
    }
    std::string linux = LinuxPath(checked);
    struct stat st {};
    if ((flags & OFN_OVERWRITEPROMPT) && ::stat(linux.c_str(), &st) == 0) {
      gchar* base = g_path_get_basename(linux.c_str());
      GtkWidget* ask = gtk_message_dialog_new(GTK_WINDOW(chooser), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO,
                                              "“%s” already exists. Do you want to replace it?", base);
      g_free(base);
      int answer = gtk_dialog_run(GTK_DIALOG(ask));
      gtk_widget_destroy(ask);
      // Any answer but Yes, also closing the question, goes back to the chooser so that another
      // name can be given.
      if (answer != GTK_RESPONSE_YES) continue;
    }
    path = candidate;
    chosen = true;
    break;
  }
  gtk_widget_destroy(chooser);
  Recorded([&](ScriptedEditorUi& t) {
    // The scripted port takes its result from a queue. What the user did is queued just before the
    // call is repeated there, with nullopt standing for a cancelled dialog.
    t.QueueFile(chosen ? std::optional<CXString>(path) : std::nullopt);
    CXString ignored;
    unsigned long e = 0;
    t.ChooseFile(request, ignored, e);
  });
  return chosen;
}

void GtkEditorUi::ShowHelp(CXString const& page) {
  Recorded([&](ScriptedEditorUi& t) { t.ShowHelp(page); });
  // Both the page and the help index are converted to Linux paths before HelpPageUri sees them.
  // Without a URI the user hears a beep and no browser is started.
  auto uri = HelpPageUri(LinuxPath(page), LinuxPath(m_sHelpIndex));
  if (!uri) {
    Beep(MB_ICONWARNING);
    return;
  }
  GError* error = nullptr;
  if (!gtk_show_uri_on_window(ActiveWindow(), uri->c_str(), GDK_CURRENT_TIME, &error)) {
    std::fprintf(stderr, "tlmfaxbook: the help page %s could not be shown: %s\n", uri->c_str(),
                 error ? error->message : "no handler");
    if (error) g_error_free(error);
  }
}

void GtkEditorUi::CloseHelp() {
  Recorded([&](ScriptedEditorUi& t) { t.CloseHelp(); });
  // The pages are shown by the desktop's own browser, whose windows are the user's to close.
}

namespace {

// What the progress window's timer shows of the work's progress.
struct ProgressView {
  GtkWidget* bar;
  GtkWidget* count;
  // Null for work that cannot report its progress. In that case count is null as well, so
  // ShowHowFar must return before it touches the label.
  WorkProgress* progress;
};

gboolean ShowHowFar(gpointer data) {
  auto* view = static_cast<ProgressView*>(data);
  if (!view->progress) {
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(view->bar));
    return G_SOURCE_CONTINUE;
  }
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(view->bar), view->progress->Fraction());
  std::string count = Utf8(view->progress->CountText());
  // The label is set only when the count has changed, which spares a new layout on each of the ten
  // ticks a second.
  if (count != gtk_label_get_text(GTK_LABEL(view->count))) gtk_label_set_text(GTK_LABEL(view->count), count.c_str());
  return G_SOURCE_CONTINUE;
}

}  // namespace

void GtkEditorUi::ShowProgress(CXString const& title, CXString const& message, WorkProgress* progress) {
  // There is one progress window at most; one that is still open is taken down with its timer
  // before the members are overwritten.
  HideProgress();
  m_pProgress = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(m_pProgress), Utf8(title).c_str());
  gtk_window_set_transient_for(GTK_WINDOW(m_pProgress), ActiveWindow());
  gtk_window_set_position(GTK_WINDOW(m_pProgress), GTK_WIN_POS_CENTER_ON_PARENT);
  // Modal: the user's input goes to this window alone while the work runs.
  gtk_window_set_modal(GTK_WINDOW(m_pProgress), TRUE);
  gtk_window_set_deletable(GTK_WINDOW(m_pProgress), progress != nullptr);
  // It goes when the work ends; closing a window that offers Cancel is Cancel.
  g_signal_connect(m_pProgress, "delete-event", Callback(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     if (data) static_cast<WorkProgress*>(data)->RequestCancel();
                     // TRUE stops GTK from destroying the window. Closing it only asks the work to
                     // stop, and HideProgress removes the window when the work has ended.
                     return TRUE;
                   }),
                   progress);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  if (!message.IsEmpty()) gtk_box_pack_start(GTK_BOX(box), gtk_label_new(Utf8(message).c_str()), FALSE, FALSE, 0);
  GtkWidget* bar = gtk_progress_bar_new();
  gtk_widget_set_size_request(bar, 240, -1);
  NameControl(bar, 0, 1);
  gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
  GtkWidget* count = nullptr;
  if (progress) {
    count = gtk_label_new(Utf8(progress->CountText()).c_str());
    gtk_label_set_xalign(GTK_LABEL(count), 0);
    NameControl(count, 0, 3);
    gtk_box_pack_start(GTK_BOX(box), count, FALSE, FALSE, 0);
    GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
    GtkWidget* cancel = gtk_button_new_with_label(Utf8(faxbook::Text(166)).c_str());
    NameControl(cancel, 0, IDCANCEL);
    g_signal_connect(cancel, "clicked", Callback(+[](GtkButton* button, gpointer data) {
                       static_cast<WorkProgress*>(data)->RequestCancel();
                       // A second click would add nothing, and the greyed button shows that the
                       // request was taken.
                       gtk_widget_set_sensitive(GTK_WIDGET(button), FALSE);  // the work stops at its next item
                     }),
                     progress);
    gtk_container_add(GTK_CONTAINER(buttons), cancel);
    gtk_box_pack_start(GTK_BOX(box), buttons, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(m_pProgress), box);
  NameControl(m_pProgress, 0, 0);
  gtk_widget_show_all(m_pProgress);
  auto* view = new ProgressView{bar, count, progress};
  // Fills in the first values at once, as the timer's first tick comes only after 100 ms.
  if (progress) ShowHowFar(view);
  m_nPulse = g_timeout_add_full(G_PRIORITY_DEFAULT, 100, &ShowHowFar, view,
                                +[](gpointer data) { delete static_cast<ProgressView*>(data); });
}

void GtkEditorUi::HideProgress() {
  // The timer goes before the window, because its ProgressView points to the bar and the label in
  // it. Removing the source also deletes the view. With neither timer nor window the method does
  // nothing, so it can be called at any time.
  if (m_nPulse) g_source_remove(m_nPulse);
  m_nPulse = 0;
  if (m_pProgress) gtk_widget_destroy(m_pProgress);
  m_pProgress = nullptr;
}

bool GtkEditorUi::RunWithProgress(CXString const& title, CXString const& message, std::function<bool()> const& work,
                                  WorkProgress* progress) {
  Recorded([&](ScriptedEditorUi& t) { t.BeginProgress(title, message); });
  // The work has what it was handed to itself: every path by which the user reaches a
  // presenter is closed while m_pWorker is set (see Working), and the main loop runs on. The
  // search box takes no text meanwhile (an assistive tool's edit bypasses the modal window),
  // so that it keeps showing the filter the presenters have; a dialog under the window takes
  // no input either (its presenter is the work's).
  WorkerUnderLoop worker;
  // Holds only pointers to the arguments of RunWithProgress. They stay valid because that method
  // returns after the work has ended, and Session removes a timer that is still waiting.
  struct DelayedWindow {
    GtkEditorUi* ui;
    CXString const* title;
    CXString const* message;
    WorkProgress* progress;
    guint source = 0;
  } later{this, &title, &message, progress};
  // Undoes the preparations on every way out, also by an exception. It is declared after worker
  // and later and so destroyed before them: the timer is removed while its data exists, and
  // m_pWorker is cleared before the worker it points to goes.
  struct Session {
    GtkEditorUi& ui;
    GtkWidget* search;
    bool searchEditable;
    GtkWidget* dialog;
    DelayedWindow& later;
    ~Session() {
      if (later.source) g_source_remove(later.source);
      if (searchEditable) gtk_editable_set_editable(GTK_EDITABLE(search), TRUE);
      if (dialog) gtk_widget_set_sensitive(dialog, TRUE);
      ui.HideProgress();
      ui.m_pWorker = nullptr;
    }
  } session{*this, Control(kMainWindow, CPhoneBookDlg::kSearchBox), false, nullptr, later};
  // Remembers whether the box could be edited before, so that one that was read-only already stays
  // so afterwards.
  session.searchEditable = session.search && gtk_editable_get_editable(GTK_EDITABLE(session.search));
  if (session.searchEditable) gtk_editable_set_editable(GTK_EDITABLE(session.search), FALSE);
  GtkWindow* under = ActiveWindow();
  // The main window is left sensitive, and so is alone excepted. A dialog that was insensitive
  // before is not remembered, otherwise Session would enable it at the end.
  if (under && GTK_WIDGET(under) != m_oMain.window && gtk_widget_get_sensitive(GTK_WIDGET(under))) {
    session.dialog = GTK_WIDGET(under);
    gtk_widget_set_sensitive(session.dialog, FALSE);
  }
  if (!progress) {
    ShowProgress(title, message, nullptr);
  } else {
    // Work that ends within the delay shows no window at all.
    later.source = g_timeout_add(static_cast<guint>(progress->ShowAfter().count()), +[](gpointer data) -> gboolean {
      auto* l = static_cast<DelayedWindow*>(data);
      // GLib removes the source when this returns. Clearing the number first keeps Session from
      // removing a source that no longer exists.
      l->source = 0;
      l->ui->ShowProgress(*l->title, *l->message, l->progress);
      return G_SOURCE_REMOVE;
    }, &later);
  }
  m_pWorker = &worker;
  // Returns when the work is done, with its result. Meanwhile the main loop runs on, so the timers
  // above, the Cancel button and the boxes the worker asks for are all served from within this
  // call.
  bool done = worker.Run(work);
  if (progress && progress->IsCancelRequested()) Recorded([&](ScriptedEditorUi& t) { t.Note("progress cancel"); });
  Recorded([&](ScriptedEditorUi& t) { t.EndProgress(); });
  return done;
}

std::optional<int> GtkEditorUi::ShowBoxForWorker(CXString const& text, CXString const& caption, unsigned type) {
  // Only the worker's own thread: its worker lives until that thread ended.
  WorkerUnderLoop* worker = WorkerUnderLoop::OfThisThread();
  // Nullopt means that the calling thread is not the worker of the work in progress; the message
  // box host then logs the box instead of showing it.
  if (!worker || worker != m_pWorker.load()) return std::nullopt;
  // GTK may be used only from the thread of the loop, so the box is shown there and its answer
  // handed back to the worker, which waits for it. That is why the lambda can refer to the
  // arguments.
  return worker->OnLoop([&] { return ShowBox(text, caption, type); });
}

}  // namespace faxbook::gtk
