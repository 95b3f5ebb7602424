// The shared part of the print-time dialog procedures: texts, numbers in texts, help, the record
// as a window property and the way to the front.
#include "PrintTimeDialogSupport.h"

#include "HotKeyHandler.h"
#include "tlmwin/resources.h"
#include "tlmwin/ui.h"

namespace printtimedialogs {
namespace {

// Gives the dialog procedures their common steps, with the caller's PrintTimeDialogRecord as the
// shared state. StartDialog attaches the record and queues the move to the front,
// HandleCommonMessage carries that out and answers the hot key, and EndDialogRecord detaches the
// record. The record stays the caller's: nothing here frees it.
constexpr int kMaxText = 256;
constexpr ULONG_PTR kHelpTopic = 2;
constexpr DWORD_PTR kSecondHelpTopic = 80050;

}  // namespace

// Yields at most kMaxText characters, and empty text when the module has no such string.
std::u16string DialogText(PrintTimeDialogRecord const& record, UINT id) {
  WCHAR buffer[kMaxText + 1] = {};
  int length = ::LoadStringW(record.textModule, id, buffer, kMaxText + 1);
  return std::u16string(buffer, static_cast<std::size_t>(length > 0 ? length : 0));
}

// Replaces %d from left to right: "%d to %d" with 4 and 8 becomes "4 to 8". A %d beyond the last
// number stays as it is, surplus numbers are ignored, and other percent signs are copied.
std::u16string FillNumbers(std::u16string const& text, std::initializer_list<int> numbers) {
  std::u16string out;
  auto next = numbers.begin();
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == u'%' && at + 1 < text.size() && text[at + 1] == u'd' && next != numbers.end()) {
      for (char c : std::to_string(*next++)) out.push_back(static_cast<char16_t>(c));
      // Skips the d; the loop's own step skips the percent sign.
      ++at;
      continue;
    }
    out.push_back(text[at]);
  }
  return out;
}

// A missing control reads as empty, so callers may ask for controls the layout lacks.
std::u16string ItemText(HWND dialog, int id) {
  HWND item = ::GetDlgItem(dialog, id);
  if (!item) return {};
  // The extra character is room for the terminator GetWindowTextW writes; the resize below cuts it
  // off again.
  std::u16string text(static_cast<std::size_t>(::GetWindowTextLengthW(item)) + 1, u'\0');
  int copied = ::GetWindowTextW(item, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

void SetItemText(HWND dialog, int id, std::u16string const& text) { ::SetDlgItemTextW(dialog, id, text.c_str()); }

// A missing record or values ends the dialog with -1, which differs from IDOK and IDCANCEL.
// Otherwise kBringToFront is posted, not sent, so that it is handled after WM_INITDIALOG has
// returned.
bool StartDialog(HWND dialog, PrintTimeDialogRecord* record, LPCWSTR property) {
  if (!record || !record->values) {
    ::EndDialog(dialog, -1);
    return false;
  }
  ::SetPropW(dialog, property, reinterpret_cast<HANDLE>(record));
  ::PostMessageW(dialog, kBringToFront, 0, 0);
  return true;
}

bool HandleCommonMessage(HWND dialog, PrintTimeDialogRecord& record, UINT message, WPARAM wParam) {
  if (message == kBringToFront) {
    ::SetForegroundWindow(dialog);
    ::SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::BringWindowToTop(dialog);
    return true;
  }
  // A hotKeyId of 0 stands for no hot key, so no WM_HOTKEY is taken then.
  if (message == WM_HOTKEY && record.hotKeyId != 0 && static_cast<int>(wParam) == record.hotKeyId) {
    HotKeyHandler::HandleSetForegroundHotKey(dialog, static_cast<WORD>(wParam));
    return true;
  }
  return false;
}

void ShowDialogHelp(HWND dialog, PrintTimeDialogRecord const& record) {
  // Without a help file the request is silently dropped.
  if (record.helpFile.IsEmpty()) return;
  if (record.secondHelpSystem)
    ::HtmlHelpW(dialog, record.helpFile, HH_HELP_CONTEXT, kSecondHelpTopic);
  else
    ::WinHelpW(dialog, record.helpFile, HELP_CONTEXTPOPUP, kHelpTopic);
}

bool AsksHelpOn(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, std::initializer_list<int> controls) {
  int asked = 0;
  if (message == WM_HELP && lParam) {
    auto const* info = reinterpret_cast<HELPINFO const*>(lParam);
    // Help asked for on a menu item carries a menu id in iCtrlId, which could equal a control's id
    // by chance.
    if (info->iContextType != HELPINFO_WINDOW) return false;
    asked = info->iCtrlId;
  } else if (message == WM_CONTEXTMENU) {
    HWND window = reinterpret_cast<HWND>(wParam);
    // Accepts direct children of the dialog only; a click on the dialog's own surface is not a
    // question about a control.
    if (!window || ::GetParent(window) != dialog) return false;
    asked = ::GetDlgCtrlID(window);
  } else {
    return false;
  }
  for (int id : controls)
    if (id == asked) return true;
  return false;
}

// Closes the HTML Help windows this process opened, then removes the property, after which the
// dialog procedures find no record and ignore late messages.
void EndDialogRecord(HWND dialog, PrintTimeDialogRecord const& record, LPCWSTR property) {
  if (record.secondHelpSystem && !record.helpFile.IsEmpty()) ::HtmlHelpW(nullptr, nullptr, HH_CLOSE_ALL, 0);
  ::RemovePropW(dialog, property);
}

}  // namespace printtimedialogs
