// Modal dialogs from in-memory templates (DLGTEMPLATE and the extended form) or RT_DIALOG
// resources: the dialog manager's window class, DefDlgProcW, EndDialog, the dialog item calls
// and the test hook that plays the user.
#include <atomic>
#include <cstring>

#include "WindowStore.h"
#include "tlmwin/errors.h"
#include "tlmwin/resources.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::ui {
namespace {

// Runs modal dialogs on the calling thread. A template becomes a DialogTemplate, windows are
// created from it, and a nested message loop runs until EndDialog raises a flag. That flag, the
// result and the dialog procedure live in a DialogState attached to the window, which DefDlgProcW,
// EndDialog and the loop share. The state is attached only after the dialog window exists but
// before its items, so messages sent during the window's own creation find no procedure.
constexpr WORD kMaxItems = 255;

struct DialogState {
  DLGPROC proc = nullptr;
  std::atomic<bool> ended{false};
  std::atomic<INT_PTR> result{0};
};

struct Hook {
  std::mutex lock;
  std::function<void(HWND)> hook;
};

// Allocated once and never destroyed, so a dialog opened late in process exit still finds a valid
// lock.
Hook& TheHook() {
  static auto* hook = new Hook;
  return *hook;
}

// A reader of a template in memory: WORD-aligned fields, texts or ordinals.
class TemplateReader {
 public:
  explicit TemplateReader(const BYTE* start) : start_(start), at_(start) {}
  WORD Word() {
    WORD value;
    std::memcpy(&value, at_, sizeof(value));
    at_ += sizeof(value);
    return value;
  }
  DWORD Dword() {
    DWORD value;
    std::memcpy(&value, at_, sizeof(value));
    at_ += sizeof(value);
    return value;
  }
  short Short() { return static_cast<short>(Word()); }
  // A text, or an ordinal written as "#<n>" marked by `ordinal`.
  std::u16string SzOrOrd(WORD* ordinal = nullptr) {
    // The first word decides the form: 0 is an empty text, 0xFFFF means the next word is an
    // ordinal, and anything else is already the first character. An ordinal returns an empty text,
    // so callers must look at `ordinal` to tell the two apart.
    WORD first = Word();
    if (ordinal) *ordinal = 0;
    if (first == 0xFFFF) {
      WORD value = Word();
      if (ordinal) *ordinal = value;
      return {};
    }
    std::u16string text;
    for (WORD c = first; c != 0; c = Word()) text.push_back(static_cast<char16_t>(c));
    return text;
  }
  void AlignDword() {
    // Padding counts from the template's start, not from the memory address: offset 18 moves on by
    // 2, offset 20 stays.
    std::size_t offset = static_cast<std::size_t>(at_ - start_);
    at_ += (4 - offset % 4) % 4;
  }
  void Skip(std::size_t bytes) { at_ += bytes; }

 private:
  const BYTE* start_;
  const BYTE* at_;
};

struct ItemTemplate {
  DWORD style, exStyle, id;
  short x, y, cx, cy;
  std::u16string className;
  std::u16string text;
};

struct DialogTemplate {
  DWORD style = 0, exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  std::u16string title;
  std::vector<ItemTemplate> items;
};

// The predefined control classes by ordinal.
std::u16string OrdinalClass(WORD ordinal) {
  switch (ordinal) {
    case 0x0080: return WC_BUTTONW;
    case 0x0081: return u"Edit";
    case 0x0082: return WC_STATICW;
    case 0x0083: return u"ListBox";
    case 0x0084: return u"ScrollBar";
    case 0x0085: return u"ComboBox";
    default: return {};
  }
}

bool Parse(const BYTE* data, DialogTemplate& out) {
  TemplateReader reader(data);
  WORD version = reader.Word();
  WORD signature = reader.Word();
  // In the plain form these two words are the low and high halves of the style, so only a style of
  // 0xFFFF0001 would be taken for the extended form.
  bool extended = version == 1 && signature == 0xFFFF;
  WORD count = 0;
  if (extended) {
    reader.Dword();  // help id
    out.exStyle = reader.Dword();
    out.style = reader.Dword();
  } else {
    // Starts over, because the two words just read belong to the style.
    reader = TemplateReader(data);
    out.style = reader.Dword();
    out.exStyle = reader.Dword();
  }
  count = reader.Word();
  if (count > kMaxItems) return false;
  out.x = reader.Short();
  out.y = reader.Short();
  out.cx = reader.Short();
  out.cy = reader.Short();
  WORD ordinal = 0;
  // Menu and class are read only to move past them; each item's class read overwrites `ordinal`
  // later.
  reader.SzOrOrd(&ordinal);  // menu
  reader.SzOrOrd(&ordinal);  // class
  out.title = reader.SzOrOrd();
  // The font fields exist only under DS_SETFONT. Reading them without the flag, or skipping them
  // with it, would misplace every item that follows.
  if (out.style & DS_SETFONT) {
    reader.Word();  // point size
    if (extended) {
      reader.Word();  // weight
      reader.Word();  // italic, character set
    }
    reader.SzOrOrd();  // typeface
  }
  for (WORD i = 0; i < count; ++i) {
    reader.AlignDword();
    ItemTemplate item{};
    if (extended) {
      reader.Dword();  // help id
      item.exStyle = reader.Dword();
      item.style = reader.Dword();
    } else {
      item.style = reader.Dword();
      item.exStyle = reader.Dword();
    }
    item.x = reader.Short();
    item.y = reader.Short();
    item.cx = reader.Short();
    item.cy = reader.Short();
    // The id takes four bytes in the extended form and two in the plain one.
    item.id = extended ? reader.Dword() : reader.Word();
    item.className = reader.SzOrOrd(&ordinal);
    if (item.className.empty()) item.className = OrdinalClass(ordinal);
    // An unknown ordinal or an empty class name fails the whole template, not just this item.
    if (item.className.empty()) return false;
    item.text = reader.SzOrOrd();
    reader.Skip(reader.Word());  // creation data
    out.items.push_back(std::move(item));
  }
  return true;
}

// Converts edges rather than sizes, so neighbours meet without gaps despite truncation. With x 7
// and cx 50 the edges are 7*6/4 = 10 and 57*6/4 = 85, and an item starting at 57 also begins at
// 85.
RECT Pixels(short x, short y, short cx, short cy) {
  auto h = [](long v) { return static_cast<LONG>(v * 6 / 4); };
  auto v = [](long u) { return static_cast<LONG>(u * 13 / 8); };
  return RECT{h(x), v(y), h(x + cx), v(y + cy)};
}

std::shared_ptr<DialogState> StateOf(HWND dialog) {
  return std::static_pointer_cast<DialogState>(ControlState(dialog));
}

}  // namespace
}  // namespace tlm::platform::ui

namespace tlm::platform {

void SetDialogHook(std::function<void(HWND)> hook) {
  auto& state = ui::TheHook();
  std::lock_guard<std::mutex> guard(state.lock);
  state.hook = std::move(hook);
}

// A window without dialog state counts as ended.
bool HasDialogEnded(HWND dialog) {
  auto state = ui::StateOf(dialog);
  return !state || state->ended;
}

}  // namespace tlm::platform

LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam) {
  auto state = tlm::platform::ui::StateOf(hDlg);
  if (Msg == WM_NCCREATE) return TRUE;
  INT_PTR handled = 0;
  if (state && state->proc) {
    // An exception in the procedure counts as "not handled", so the default handling below still
    // runs.
    try {
      handled = state->proc(hDlg, Msg, wParam, lParam);
    } catch (...) {
      handled = 0;
    }
  }
  // A nonzero return only says the message was handled; its real result is in DWLP_MSGRESULT.
  // WM_INITDIALOG is the exception, where the returned value itself is the answer.
  if (handled) return Msg == WM_INITDIALOG ? handled : GetWindowLongPtrW(hDlg, DWLP_MSGRESULT);
  switch (Msg) {
    case WM_INITDIALOG:
      return 0;
    case WM_CLOSE:
      // The system menu's Close asks the dialog for a cancel.
      PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
      return 0;
    default:
      return DefWindowProcW(hDlg, Msg, wParam, lParam);
  }
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam) {
  tlm::platform::ui::DialogTemplate layout;
  if (!hDialogTemplate || !tlm::platform::ui::Parse(reinterpret_cast<const BYTE*>(hDialogTemplate), layout)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (hWndParent && !IsWindow(hWndParent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  RECT place = tlm::platform::ui::Pixels(layout.x, layout.y, layout.cx, layout.cy);
  // Template positions are relative to the parent's client area; without a parent they serve as
  // screen positions.
  if (hWndParent) {
    POINT origin{0, 0};
    ClientToScreen(hWndParent, &origin);
    place = RECT{place.left + origin.x, place.top + origin.y, place.right + origin.x, place.bottom + origin.y};
  }
  // The dialog stays hidden until its items exist and WM_INITDIALOG has run; the template's own
  // WS_VISIBLE is consulted again after that.
  DWORD style = layout.style & ~(WS_VISIBLE | WS_CHILD);
  HWND dialog = CreateWindowExW(layout.exStyle, WC_DIALOGW, layout.title.c_str(), style, place.left, place.top,
                                place.right - place.left, place.bottom - place.top, hWndParent, nullptr, hInstance,
                                nullptr);
  if (!dialog) return -1;
  // This local share keeps the flag and result readable after the window is destroyed inside the
  // loop.
  auto state = std::make_shared<tlm::platform::ui::DialogState>();
  state->proc = lpDialogFunc;
  tlm::platform::ui::SetControlState(dialog, state);
  SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(lpDialogFunc));
  for (auto const& item : layout.items) {
    RECT r = tlm::platform::ui::Pixels(item.x, item.y, item.cx, item.cy);
    HWND control = CreateWindowExW(item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD,
                                   r.left, r.top, r.right - r.left, r.bottom - r.top, dialog,
                                   reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id)), hInstance, nullptr);
    if (!control) {
      // One failed control fails the dialog; destroying it also takes down the controls already
      // made.
      DestroyWindow(dialog);
      return -1;
    }
  }
  // The procedure may call EndDialog in here already; then the dialog is never shown, the hook is
  // skipped and the loop does not start.
  SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(GetWindow(dialog, GW_CHILD)), dwInitParam);
  if (!state->ended && (layout.style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOW);
  std::function<void(HWND)> hook;
  {
    auto& shared = tlm::platform::ui::TheHook();
    std::lock_guard<std::mutex> guard(shared.lock);
    // Copied so the hook runs outside the lock and may itself call SetDialogHook without deadlock.
    hook = shared.hook;
  }
  if (hook && !state->ended) hook(dialog);
  if (hWndParent) EnableWindow(hWndParent, FALSE);
  while (!state->ended && IsWindow(dialog)) {
    MSG message{};
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      // The quit message was meant for the outer loop too, so it is posted again with the same
      // exit code.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (got == -1) break;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // Enabled before the dialog is destroyed, so that activation can go back to the parent rather
  // than to another window.
  if (hWndParent) EnableWindow(hWndParent, TRUE);
  // Leaving without EndDialog, by quit or a destroyed window, gives 0; -1 reports a dialog that
  // could not be created.
  INT_PTR result = state->ended ? state->result.load() : 0;
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return result;
}

INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
  HRSRC found = FindResourceW(hInstance, lpTemplateName, RT_DIALOG);
  if (!found) return -1;
  HGLOBAL loaded = LoadResource(hInstance, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return -1;
  return DialogBoxIndirectParamW(hInstance, static_cast<LPCDLGTEMPLATEW>(data), hWndParent, lpDialogFunc, dwInitParam);
}

// Does not destroy the window: it only marks the end, and the loop in DialogBoxIndirectParamW does
// the teardown.
BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
  auto state = tlm::platform::ui::StateOf(hDlg);
  if (!state) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The result is stored before the flag, so whoever sees `ended` set also sees this result.
  state->result = nResult;
  state->ended = true;
  PostMessageW(hDlg, WM_NULL, 0, 0);  // wakes the dialog's loop
  return TRUE;
}

LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  // A missing item answers 0, which looks the same as a message whose result is 0.
  return item ? SendMessageW(item, Msg, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? static_cast<BOOL>(SendMessageW(item, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString))) : FALSE;
}
