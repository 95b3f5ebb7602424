// The controls a user chooses with: buttons ("Button": push buttons, check boxes and radio
// buttons with their check state and clicks) and the drop-down list ("ComboBox": its items and
// selection), with the dialog calls that read and set them.
#include <algorithm>

#include "WindowStore.h"
#include "tlmwin/errors.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::ui {
namespace {

// State behind one "Button" window, created by ButtonProc. The code stores only BST_CHECKED or
// BST_UNCHECKED in it.
struct Button {
  UINT check = BST_UNCHECKED;
};

// State behind one "ComboBox" window. The selection is either CB_ERR or a valid index into the
// items: they are only appended or cleared as a whole, and clearing also resets the selection.
struct DropDownList {
  std::vector<std::u16string> items;
  int selected = CB_ERR;
};

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)); }
// The button kind is a number held in the low style bits, so it has to be masked out and compared
// as a whole rather than tested bit by bit.
DWORD TypeOf(HWND window) { return StyleOf(window) & BS_TYPEMASK; }

// WM_COMMAND carries the control id in the low word of wParam, the notification code in the high
// word and the control's handle in lParam. A control without a parent notifies nobody.
void NotifyParent(HWND control, UINT code) {
  HWND parent = GetParent(control);
  if (parent) SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

// The automatic radio buttons of a button's group: its siblings from the nearest one with
// WS_GROUP before it up to the next one with WS_GROUP.
std::vector<HWND> RadioGroup(HWND button) {
  // With siblings A (WS_GROUP), B, C (WS_GROUP), D and the button B, the walk back stops at A and
  // the walk forward breaks at C, so only A and B are candidates.
  std::vector<HWND> siblings;
  for (HWND at = GetWindow(button, GW_HWNDFIRST); at; at = GetWindow(at, GW_HWNDNEXT)) siblings.push_back(at);
  auto self = std::find(siblings.begin(), siblings.end(), button);
  if (self == siblings.end()) return {button};
  auto first = self;
  while (first != siblings.begin() && !(StyleOf(*first) & WS_GROUP)) --first;
  std::vector<HWND> group;
  for (auto at = first; at != siblings.end(); ++at) {
    // The first member usually carries WS_GROUP itself, so it must be exempt from the test or the
    // group would end before it began.
    if (at != first && (StyleOf(*at) & WS_GROUP)) break;
    if (TypeOf(*at) == BS_AUTORADIOBUTTON) group.push_back(*at);
  }
  return group;
}

// The new check state is stored before the parent hears BN_CLICKED, so a handler that asks for
// BM_GETCHECK already sees the result of the click. A disabled button neither changes nor
// notifies.
void Click(HWND window, Button& button) {
  if (!IsWindowEnabled(window)) return;
  switch (TypeOf(window)) {
    case BS_AUTOCHECKBOX:
      button.check = button.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      break;
    case BS_AUTORADIOBUTTON:
      // The other radio buttons keep their state in their own windows, so they are cleared by
      // message; this one is set directly afterwards.
      for (HWND other : RadioGroup(window))
        if (other != window) SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
      button.check = BST_CHECKED;
      break;
    // Push buttons and the non-automatic check and radio styles keep their state; the parent
    // changes it, if at all, in answer to BN_CLICKED.
    default:
      break;
  }
  NotifyParent(window, BN_CLICKED);
}

// Answers the combo box messages from the list state. Neither adding an item nor changing the
// selection here sends a notification to the parent.
LRESULT ListMessage(HWND window, DropDownList& list, UINT message, WPARAM wParam, LPARAM lParam) {
  auto count = static_cast<int>(list.items.size());
  auto index = static_cast<int>(wParam);
  switch (message) {
    case CB_ADDSTRING:
      if (!lParam) return CB_ERR;
      list.items.emplace_back(tlm::platform::View16(reinterpret_cast<LPCWSTR>(lParam)));
      // The count was taken before the insertion, so it equals the index of the new item: the
      // first string added answers 0.
      return count;
    case CB_GETCOUNT:
      return count;
    case CB_GETCURSEL:
      return list.selected;
    case CB_SETCURSEL:
      // An index outside the list clears the selection and answers CB_ERR, as on the system.
      list.selected = index >= 0 && index < count ? index : CB_ERR;
      return list.selected;
    case CB_GETLBTEXTLEN:
      // The length excludes the terminating null, so a caller needs room for one more character
      // than this before CB_GETLBTEXT.
      return index >= 0 && index < count ? static_cast<LRESULT>(list.items[wParam].size()) : CB_ERR;
    case CB_GETLBTEXT: {
      // The message carries no buffer size: the caller must have sized the buffer from
      // CB_GETLBTEXTLEN, as the copy writes the whole text plus a null.
      if (index < 0 || index >= count || !lParam) return CB_ERR;
      auto& text = list.items[wParam];
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      std::copy(text.begin(), text.end(), out);
      out[text.size()] = 0;
      return static_cast<LRESULT>(text.size());
    }
    case CB_RESETCONTENT:
      list.items.clear();
      list.selected = CB_ERR;
      return TRUE;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

// The state is attached at WM_NCCREATE, and messages that arrive while there is none take the
// default handling. The local shared pointer keeps the state alive through a click even if the
// parent's handler destroys the window.
LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetControlState(window, std::make_shared<Button>());
    return TRUE;
  }
  auto button = std::static_pointer_cast<Button>(ControlState(window));
  if (!button) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case BM_GETCHECK:
      return button->check;
    case BM_SETCHECK:
      // Any value other than BST_CHECKED, BST_INDETERMINATE included, is stored as unchecked. No
      // BN_CLICKED follows, which lets Click clear a radio group without a burst of notifications.
      button->check = wParam == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
      return 0;
    case BM_CLICK:
      Click(window, *button);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT CALLBACK ComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetControlState(window, std::make_shared<DropDownList>());
    return TRUE;
  }
  auto list = std::static_pointer_cast<DropDownList>(ControlState(window));
  if (!list) return DefWindowProcW(window, message, wParam, lParam);
  return ListMessage(window, *list, message, wParam, lParam);
}

}  // namespace tlm::platform::ui

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  HWND button = GetDlgItem(hDlg, nIDButton);
  if (!button) return FALSE;
  SendMessageW(button, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  HWND button = GetDlgItem(hDlg, nIDButton);
  return button ? static_cast<UINT>(SendMessageW(button, BM_GETCHECK, 0, 0)) : 0;
}

// Both ends of the id range are included, and ids without a control are skipped. For 100 to 102
// with 101 chosen, 100 and 102 are cleared and 101 is set; a chosen id outside the range leaves
// the whole range cleared.
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  if (!IsWindow(hDlg)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
    CheckDlgButton(hDlg, id, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
  // Emptying the buffer first means a missing control leaves an empty string, not stale text,
  // along with the result 0.
  if (lpString && cchMax > 0) lpString[0] = 0;
  HWND item = GetDlgItem(hDlg, nIDDlgItem);
  return item ? static_cast<UINT>(GetWindowTextW(item, lpString, cchMax)) : 0;
}
