// The single-line edit control ("Edit"): its text limit, the digits-only and read-only styles,
// typing and deleting at the selection, and the EN_UPDATE/EN_CHANGE/EN_MAXTEXT notifications.
#include <algorithm>

#include "WindowStore.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::ui {
namespace {

/// The limit of a fresh edit control, as the system gives it.
constexpr std::size_t kDefaultLimit = 30000;
/// The limit that EM_LIMITTEXT 0 sets: as much as a single-line edit holds.
constexpr std::size_t kLargestLimit = 0x7FFFFFFE;

struct Edit {
  std::size_t limit = kDefaultLimit;
  std::size_t selStart = 0, selEnd = 0;
  WCHAR passwordChar = 0;
};

std::shared_ptr<Edit> EditOf(HWND window) { return std::static_pointer_cast<Edit>(ControlState(window)); }

std::u16string TextOf(HWND window) {
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
  int copied = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

// Tells the parent of a change, as the dialog manager's controls do, through WM_COMMAND.
void Notify(HWND edit, UINT code) {
  HWND parent = GetParent(edit);
  if (parent) SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(edit), code), reinterpret_cast<LPARAM>(edit));
}

// Puts a new text in place with the caret after `caret`, then tells the parent.
void Change(HWND edit, Edit& state, std::u16string const& text, std::size_t caret) {
  SetWindowTextW(edit, text.c_str());
  state.selStart = state.selEnd = std::min(caret, text.size());
  Notify(edit, EN_UPDATE);
  Notify(edit, EN_CHANGE);
}

// Replaces the selection with `insert`, cut to the limit; answers whether all of it went in.
bool Replace(HWND edit, Edit& state, std::u16string_view insert) {
  std::u16string text = TextOf(edit);
  std::size_t start = std::min(std::min(state.selStart, state.selEnd), text.size());
  std::size_t end = std::min(std::max(state.selStart, state.selEnd), text.size());
  std::size_t kept = text.size() - (end - start);
  std::size_t room = state.limit > kept ? state.limit - kept : 0;
  bool whole = insert.size() <= room;
  if (!whole) insert = insert.substr(0, room);
  if (insert.empty() && start == end) return whole;
  text.replace(start, end - start, insert);
  Change(edit, state, text, start + insert.size());
  return whole;
}

// One typed character: backspace deletes, control characters are ignored, a digits-only edit
// refuses the rest of what is not a digit, and a full edit refuses more.
void Type(HWND edit, Edit& state, WCHAR typed) {
  DWORD style = static_cast<DWORD>(GetWindowLongPtrW(edit, GWL_STYLE));
  if (style & ES_READONLY) return;
  if (typed == VK_BACK) {
    std::u16string text = TextOf(edit);
    std::size_t start = std::min(std::min(state.selStart, state.selEnd), text.size());
    std::size_t end = std::min(std::max(state.selStart, state.selEnd), text.size());
    if (start == end) {
      if (start == 0) return;
      --start;
    }
    text.erase(start, end - start);
    Change(edit, state, text, start);
    return;
  }
  if (typed < 0x20) return;
  if ((style & ES_NUMBER) && (typed < u'0' || typed > u'9')) return;
  if (!Replace(edit, state, std::u16string_view(&typed, 1))) Notify(edit, EN_MAXTEXT);
}

LRESULT EditMessage(HWND edit, Edit& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT: {
      // As on the system, the limit holds for typing, not for a text set by the program.
      LRESULT done = DefWindowProcW(edit, message, wParam, lParam);
      state.selStart = state.selEnd = 0;
      Notify(edit, EN_UPDATE);
      Notify(edit, EN_CHANGE);
      return done;
    }
    case WM_CHAR:
      Type(edit, state, static_cast<WCHAR>(wParam));
      return 0;
    case WM_SETFOCUS:
      Notify(edit, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      Notify(edit, EN_KILLFOCUS);
      return 0;
    case EM_LIMITTEXT:
      state.limit = wParam == 0 ? kLargestLimit : static_cast<std::size_t>(wParam);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(state.limit);
    case EM_GETSEL: {
      auto start = static_cast<DWORD>(std::min(state.selStart, state.selEnd));
      auto end = static_cast<DWORD>(std::max(state.selStart, state.selEnd));
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
      return start > 0xFFFF || end > 0xFFFF ? -1 : MAKELRESULT(start, end);
    }
    case EM_SETSEL: {
      std::size_t length = static_cast<std::size_t>(GetWindowTextLengthW(edit));
      auto start = static_cast<std::ptrdiff_t>(static_cast<int>(wParam));
      auto end = static_cast<std::ptrdiff_t>(static_cast<int>(lParam));
      if (start < 0) {  // no selection: the caret stays where the selection ended
        state.selStart = state.selEnd;
        return 0;
      }
      auto clamp = [length](std::ptrdiff_t at) { return at < 0 ? length : std::min<std::size_t>(static_cast<std::size_t>(at), length); };
      state.selStart = clamp(start);
      state.selEnd = clamp(end);
      return 0;
    }
    case EM_REPLACESEL:
      if (lParam) Replace(edit, state, tlm::platform::View16(reinterpret_cast<LPCWSTR>(lParam)));
      return 0;
    case EM_SETPASSWORDCHAR:
      state.passwordChar = static_cast<WCHAR>(wParam);
      return 0;
    case EM_GETPASSWORDCHAR:
      return state.passwordChar;
    default:
      return DefWindowProcW(edit, message, wParam, lParam);
  }
}

}  // namespace

LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto state = std::make_shared<Edit>();
    auto const* create = reinterpret_cast<CREATESTRUCTW const*>(lParam);
    if (create && (create->style & ES_PASSWORD)) state->passwordChar = u'*';
    SetControlState(window, state);
    return TRUE;
  }
  auto edit = EditOf(window);
  if (!edit) return DefWindowProcW(window, message, wParam, lParam);
  return EditMessage(window, *edit, message, wParam, lParam);
}

}  // namespace tlm::platform::ui
