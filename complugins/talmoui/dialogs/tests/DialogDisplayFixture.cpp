// A print-time dialog on a display, for the display tests: the real dialog (its template, texts
// and procedure) runs on the platform's window layer, and this program shows the dialog's window
// tree as GTK widgets, kept in step with it, so that AT-SPI reads its texts and plays the user.
// Usage: printtimedialogs_display_fixture passcode|accounting|warning [text library]
//        printtimedialogs_display_fixture passcode-lengths <shortest> <longest>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PrintTimeDialogs.h"
#include "TextResourceLoader.h"
#include "tlmwin/ui.h"
#include "tlmwin/unicode.h"
// After the platform's headers, whose TRUE and FALSE GLib then keeps.
#include <gtk/gtk.h>

namespace {

constexpr UINT_PTR kStepTimer = 0x7E57;
constexpr UINT kStepMilliseconds = 20;

std::string Utf8(std::u16string const& text) { return tlm::platform::Utf16ToUtf8(text); }

std::u16string TextOf(HWND window) {
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
  int copied = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

std::u16string ClassOf(HWND window) {
  WCHAR name[32] = {};
  GetClassNameW(window, name, 32);
  return name;
}

/// One control of the dialog and the widget that shows it.
struct Shown {
  HWND control;
  GtkWidget* widget;
  enum Kind { Label, Entry, Push, Toggle, List } kind;
};

/// The dialog's window on the display, rebuilt from the platform's state at every step.
struct Mirror {
  HWND dialog = nullptr;
  GtkWidget* window = nullptr;
  std::vector<Shown> shown;
  bool syncing = false;  // the widgets are being set from the dialog: no signal goes back
};

Mirror* g_mirror = nullptr;  // the one dialog on the display; lives on the dialog's thread

void OnInsert(GtkEditable* editable, gchar* text, gint length, gint* position, gpointer data) {
  if (!g_mirror || g_mirror->syncing) return;
  g_signal_stop_emission_by_name(editable, "insert-text");
  auto edit = static_cast<HWND>(data);
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(*position), *position);
  std::u16string typed = tlm::platform::Utf8ToUtf16(std::string(text, length < 0 ? std::strlen(text) : static_cast<std::size_t>(length)));
  for (char16_t c : typed) SendMessageW(edit, WM_CHAR, c, 0);
}

void OnDelete(GtkEditable* editable, gint start, gint end, gpointer data) {
  if (!g_mirror || g_mirror->syncing) return;
  g_signal_stop_emission_by_name(editable, "delete-text");
  auto edit = static_cast<HWND>(data);
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(start), end);
  SendMessageW(edit, WM_CHAR, VK_BACK, 0);
}

void OnClicked(GtkWidget*, gpointer data) {
  if (!g_mirror || g_mirror->syncing) return;
  SendMessageW(static_cast<HWND>(data), BM_CLICK, 0, 0);
}

void OnChanged(GtkComboBox* box, gpointer data) {
  if (!g_mirror || g_mirror->syncing) return;
  auto list = static_cast<HWND>(data);
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(gtk_combo_box_get_active(box)), 0);
  SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// `radio` is the radio button before this control in its WS_GROUP group, if any; GTK keeps the
// group's one choice as the dialog does.
GtkWidget* Make(HWND control, Shown::Kind& kind, GtkWidget*& radio) {
  std::u16string const type = ClassOf(control);
  auto const style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
  std::string const text = Utf8(TextOf(control));
  if (style & WS_GROUP) radio = nullptr;
  if (type == u"Static") {
    if ((style & 0x1F) == 0x0E) return nullptr;  // a picture: nothing to read
    kind = Shown::Label;
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    return label;
  }
  if (type == u"Edit") {
    kind = Shown::Entry;
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_visibility(GTK_ENTRY(entry), (style & ES_PASSWORD) == 0);
    gtk_editable_set_editable(GTK_EDITABLE(entry), (style & ES_READONLY) == 0);
    g_signal_connect(entry, "insert-text", G_CALLBACK(OnInsert), control);
    g_signal_connect(entry, "delete-text", G_CALLBACK(OnDelete), control);
    return entry;
  }
  if (type == u"Button") {
    DWORD const button = style & BS_TYPEMASK;
    GtkWidget* widget = nullptr;
    if (button == BS_AUTOCHECKBOX) {
      widget = gtk_check_button_new_with_label(text.c_str());
      kind = Shown::Toggle;
    } else if (button == BS_AUTORADIOBUTTON) {
      widget = radio ? gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(radio), text.c_str())
                     : gtk_radio_button_new_with_label(nullptr, text.c_str());
      radio = widget;
      kind = Shown::Toggle;
    } else {
      widget = gtk_button_new_with_label(text.c_str());
      kind = Shown::Push;
    }
    g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), control);
    return widget;
  }
  if (type == u"ComboBox") {
    kind = Shown::List;
    GtkWidget* box = gtk_combo_box_text_new();
    auto count = static_cast<int>(SendMessageW(control, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      WCHAR item[512] = {};
      SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
      gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(box), Utf8(item).c_str());
    }
    g_signal_connect(box, "changed", G_CALLBACK(OnChanged), control);
    return box;
  }
  return nullptr;
}

// Puts the dialog's state on the widgets: texts, checks, choices, what may be used.
void Sync(Mirror& mirror) {
  mirror.syncing = true;
  std::string const caption = Utf8(TextOf(mirror.dialog));
  char const* title = gtk_window_get_title(GTK_WINDOW(mirror.window));
  if (!title || caption != title)
    gtk_window_set_title(GTK_WINDOW(mirror.window), caption.c_str());
  for (Shown const& s : mirror.shown) {
    std::string const text = Utf8(TextOf(s.control));
    switch (s.kind) {
      case Shown::Label:
        if (text != gtk_label_get_text(GTK_LABEL(s.widget))) gtk_label_set_text(GTK_LABEL(s.widget), text.c_str());
        break;
      case Shown::Entry:
        if (text != gtk_entry_get_text(GTK_ENTRY(s.widget))) gtk_entry_set_text(GTK_ENTRY(s.widget), text.c_str());
        break;
      case Shown::Push:
        if (text != gtk_button_get_label(GTK_BUTTON(s.widget))) gtk_button_set_label(GTK_BUTTON(s.widget), text.c_str());
        break;
      case Shown::Toggle:
        if (text != gtk_button_get_label(GTK_BUTTON(s.widget))) gtk_button_set_label(GTK_BUTTON(s.widget), text.c_str());
        {
          bool const checked = SendMessageW(s.control, BM_GETCHECK, 0, 0) == BST_CHECKED;
          // A radio button is cleared by checking another of its group.
          if (checked || !GTK_IS_RADIO_BUTTON(s.widget)) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(s.widget), checked);
        }
        break;
      case Shown::List:
        if (gtk_combo_box_get_active(GTK_COMBO_BOX(s.widget)) != static_cast<gint>(SendMessageW(s.control, CB_GETCURSEL, 0, 0)))
          gtk_combo_box_set_active(GTK_COMBO_BOX(s.widget), static_cast<gint>(SendMessageW(s.control, CB_GETCURSEL, 0, 0)));
        break;
    }
    gtk_widget_set_sensitive(s.widget, IsWindowEnabled(s.control));
  }
  mirror.syncing = false;
}

// Each step of the dialog's own loop: the display's events, then the dialog's state shown.
void CALLBACK Step(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_mirror) return;
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  if (g_mirror && IsWindow(g_mirror->dialog)) Sync(*g_mirror);
}

// Called on the dialog's thread once the dialog is up: builds its window on the display.
void Present(HWND dialog) {
  static bool started = gtk_init_check(nullptr, nullptr);
  if (!started) {
    std::fputs("printtimedialogs_display_fixture: no display can be opened\n", stderr);
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    return;
  }
  if (g_mirror) {
    gtk_widget_destroy(g_mirror->window);
    delete g_mirror;
  }
  g_mirror = new Mirror;
  g_mirror->dialog = dialog;
  g_mirror->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  RECT frame{};
  GetClientRect(dialog, &frame);
  gtk_window_set_default_size(GTK_WINDOW(g_mirror->window), frame.right, frame.bottom);
  GtkWidget* fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(g_mirror->window), fixed);
  GtkWidget* radio = nullptr;
  for (HWND at = GetWindow(dialog, GW_CHILD); at; at = GetWindow(at, GW_HWNDNEXT)) {
    Shown::Kind kind{};
    GtkWidget* widget = Make(at, kind, radio);
    if (!widget) continue;
    atk_object_set_accessible_id(gtk_widget_get_accessible(widget), std::to_string(GetDlgCtrlID(at)).c_str());
    RECT place{};
    GetWindowRect(at, &place);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    gtk_widget_set_size_request(widget, place.right - place.left, place.bottom - place.top);
    gtk_fixed_put(GTK_FIXED(fixed), widget, place.left - origin.x, place.top - origin.y);
    g_mirror->shown.push_back({at, widget, kind});
  }
  Sync(*g_mirror);
  gtk_widget_show_all(g_mirror->window);
  SetTimer(dialog, kStepTimer, kStepMilliseconds, &Step);
}

bool BindTexts(char const* library) {
  std::string const path = std::string(TLM_BINARY_DIR) + "/bin/" + library;
  return TextResourceLoader::Initialize(CXString(tlm::platform::Utf8ToUtf16(path).c_str()), true);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: printtimedialogs_display_fixture passcode|accounting|warning [text library]\n", stderr);
    return 2;
  }
  std::string const which = argv[1];
  bool const lengths = which == "passcode-lengths";
  if (lengths && argc != 4) {
    std::fputs("usage: printtimedialogs_display_fixture passcode-lengths <shortest> <longest>\n", stderr);
    return 2;
  }
  if (!BindTexts(argc > 2 && !lengths ? argv[2] : "libtlmtxtKq.so")) {
    std::fputs("printtimedialogs_display_fixture: the text library cannot be loaded\n", stderr);
    return 2;
  }
  auto boxes = std::make_shared<tlm::platform::RecordingMessageBoxHost>();
  tlm::platform::SetMessageBoxHost(boxes);
  tlm::platform::SetDialogHook(&Present);
  std::string answer;
  if (which == "passcode" || lengths) {
    SecurePrintPasscodeValues values;
    values.userName = u"anna";
    if (lengths) {
      values.minimumLength = std::atoi(argv[2]);
      values.maximumLength = std::atoi(argv[3]);
    }
    bool const ok = ShowSecurePrintPasscodeDialog(nullptr, values);
    answer = std::string(ok ? "ok" : "cancelled") + " passcode " + Utf8(std::u16string(values.passcode));
  } else if (which == "accounting") {
    AccountingValues values;
    values.listChoice = 1;
    bool const ok = ShowAccountingDialog(nullptr, values, 7623);
    answer = std::string(ok ? "ok" : "cancelled") + " user " + Utf8(std::u16string(values.userId)) + " choice " +
             std::to_string(values.listChoice);
  } else if (which == "warning") {
    PrintWarningValues values;
    bool const cancelled = ShowPrintWarningDialog(nullptr, values);
    answer = std::string(cancelled ? "cancelled" : "ok") + " fix " + (values.fix ? "1" : "0") + " again " +
             (values.doNotShowAgain ? "0" : "1");
  } else {
    std::fputs("printtimedialogs_display_fixture: unknown dialog\n", stderr);
    return 2;
  }
  for (auto const& box : boxes->Calls()) std::printf("box %s: %s\n", Utf8(box.caption).c_str(), Utf8(box.text).c_str());
  std::printf("%s\n", answer.c_str());
  std::fflush(stdout);
  std::_Exit(0);  // the display's libraries stay as they are: the process ends here
}
