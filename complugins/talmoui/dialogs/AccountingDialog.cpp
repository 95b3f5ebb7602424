// The accounting dialog (layouts 1 to 7): the ids the accounting feature asks for, each edit
// limited and filtered by its kind, OK only while the required ids are given.
#include <string_view>

#include "PrintTimeDialogSupport.h"
#include "tlmwin/ui.h"

namespace printtimedialogs {
namespace {

// Runs the accounting dialog's life from WM_INITDIALOG to WM_DESTROY around one caller-owned
// record, which is found again through a window property. Initialize fills whichever controls the
// layout has and puts FilterProcedure in front of the edits; changes then steer the OK button
// through EnableOk. Ok copies the texts back into the AccountingValues and Cancel leaves them as
// they were. A control absent from the layout is skipped throughout, so one procedure serves
// several layouts. RemoveFilters and EndDialogRecord undo the set-up while the dialog is being
// destroyed.
enum : int { kUserIdLabel = 1000, kUserId = 1001, kList = 1002, kListLabel = 1003, kDepartmentLabel = 1004,
             kDepartmentId = 1005, kAccountLabel = 1007, kAccountId = 1008, kCombinedLabel = 1009, kCombinedId = 1010,
             kCombinedPasscodeLabel = 1011, kCombinedPasscode = 1012, kUserIdChoice = 1013, kDepartmentChoice = 1014,
             kChoiceLabel = 1015 };
enum : UINT { kCaptionText = 480, kUserIdText = 481, kAccountText = 482, kDepartmentText = 11061,
              kCombinedText = 11083, kListLabelText = 11085, kChoiceText = 11084, kPasscodeText = 1378, kOkText = 165,
              kCancelText = 166, kHelpText = 167, kWarningCaption = 10107, kShortIdText = 11074,
              kCancelCaption = 11082, kCancelledText = 487 };
// Three texts, matching the range 0 to 2 that Initialize accepts for listChoice; a fourth entry
// needs that check widened too.
constexpr UINT kListTexts[] = {484, 485, 486};
// Holds the edit's former window procedure while FilterProcedure is installed.
constexpr WCHAR kSubclassProperty[] = u"SubClassWin";
/// The punctuation a text field takes besides digits and letters.
constexpr std::u16string_view kTextPunctuation = u" ();,:'./\\-=~!@#$%^*_ &";

/// What an edit lets the user type besides backspace.
enum class FieldKind { Numeric, Text, Identifier };

// One row per edit; set-up, filtering, the length check and the clean-up all walk this table, so a
// new edit needs a row here to take part.
struct Field {
  int id;
  FieldKind kind;
  int limit;  // 0: the feature's limit
};
// The order matters: the first row whose edit exists receives the focus, and Ok checks the lengths
// in the same order.
constexpr Field kFields[] = {{kUserId, FieldKind::Text, 32},
                             {kDepartmentId, FieldKind::Identifier, 32},
                             {kAccountId, FieldKind::Numeric, 12},
                             {kCombinedId, FieldKind::Identifier, 24},
                             {kCombinedPasscode, FieldKind::Numeric, 0}};

// Null before StartDialog has set the property and after EndDialogRecord has removed it.
PrintTimeDialogRecord* RecordOf(HWND dialog) {
  return reinterpret_cast<PrintTimeDialogRecord*>(::GetPropW(dialog, kAccountingProperty));
}

// The cast is unchecked: the caller must have put an AccountingValues behind values. StartDialog
// has already turned away a null pointer.
AccountingValues& ValuesOf(PrintTimeDialogRecord& record) { return *static_cast<AccountingValues*>(record.values); }

bool IsDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(WCHAR c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Backspace reaches an edit as WM_CHAR like a letter does, so it has to pass for all kinds or
// typed text could not be erased. Letters are ASCII ones: u'é' is refused even by a Text field,
// and u'-' passes in Text but not in Identifier.
bool Admits(FieldKind kind, WCHAR c) {
  if (c == VK_BACK || IsDigit(c)) return true;
  switch (kind) {
    case FieldKind::Numeric: return false;
    case FieldKind::Identifier: return IsLetter(c);
    case FieldKind::Text: return IsLetter(c) || kTextPunctuation.find(c) != std::u16string_view::npos;
  }
  return false;
}

// An id outside the table gets the strictest kind.
FieldKind KindOf(int id) {
  for (Field const& field : kFields)
    if (field.id == id) return field.kind;
  return FieldKind::Numeric;
}

// The edits' own procedure in front of the system's: typed characters outside the field's kind
// are dropped.
LRESULT CALLBACK FilterProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  // The property is read per message because one procedure serves all the filtered edits; without
  // a stored procedure there is nothing to forward to and the system default answers.
  auto previous = reinterpret_cast<WNDPROC>(::GetPropW(edit, kSubclassProperty));
  if (!previous) return ::DefWindowProcW(edit, message, wParam, lParam);
  // Returning 0 without forwarding is what drops the character, as the edit never sees it.
  if (message == WM_CHAR && !Admits(KindOf(::GetDlgCtrlID(edit)), static_cast<WCHAR>(wParam))) return 0;
  return ::CallWindowProcW(previous, edit, message, wParam, lParam);
}

bool Has(HWND dialog, int id) { return ::GetDlgItem(dialog, id) != nullptr; }

// OK while the required ids are given: with the two radio buttons the chosen one, else every
// one of the user, department and combined ids the layout shows.
void EnableOk(HWND dialog) {
  bool ready = true;
  if (Has(dialog, kUserIdChoice)) {
    // With the department button checked, an empty department id keeps OK disabled even if a user
    // id is filled in, and the other way round.
    int required = ::IsDlgButtonChecked(dialog, kDepartmentChoice) == BST_CHECKED ? kDepartmentId : kUserId;
    ready = !ItemText(dialog, required).empty();
  } else {
    // The account id and the passcode are not in this list, so they may stay empty.
    for (int id : {kUserId, kDepartmentId, kCombinedId})
      if (Has(dialog, id) && ItemText(dialog, id).empty()) ready = false;
  }
  ::EnableWindow(::GetDlgItem(dialog, IDOK), ready);
}

// Limits and filters go in before the stored texts, and EnableOk runs after texts and radio
// buttons are set because it reads both.
void Initialize(HWND dialog, PrintTimeDialogRecord& record) {
  AccountingValues& values = ValuesOf(record);
  ::SetWindowTextW(dialog, DialogText(record, kCaptionText).c_str());
  struct Label {
    int control;
    UINT text;
  } const labels[] = {{kUserIdLabel, kUserIdText},       {kAccountLabel, kAccountText},
                      {kDepartmentLabel, kDepartmentText}, {kCombinedLabel, kCombinedText},
                      {kCombinedPasscodeLabel, kPasscodeText}, {kListLabel, kListLabelText},
                      {kChoiceLabel, kChoiceText},         {kUserIdChoice, kUserIdText},
                      {kDepartmentChoice, kDepartmentText}, {IDOK, kOkText},
                      {IDCANCEL, kCancelText},             {kHelpButton, kHelpText}};
  for (Label const& label : labels) SetItemText(dialog, label.control, DialogText(record, label.text));
  if (HWND list = ::GetDlgItem(dialog, kList)) {
    for (UINT id : kListTexts) ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(DialogText(record, id).c_str()));
    // An index out of range falls back to the first entry: -1, which CB_GETCURSEL gives for no
    // selection, becomes 0, and so does 3.
    int choice = values.listChoice >= 0 && values.listChoice <= 2 ? values.listChoice : 0;
    ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(choice), 0);
  }
  for (Field const& field : kFields) {
    HWND edit = ::GetDlgItem(dialog, field.id);
    if (!edit) continue;
    // The passcode's table limit is 0, so it takes values.fieldLimit; the other rows keep their
    // own number. A result of 0 or less is sent as 0, which Windows takes as the edit's default
    // maximum.
    int limit = field.limit ? field.limit : values.fieldLimit;
    ::SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(limit > 0 ? limit : 0), 0);
    // The returned procedure must be kept: FilterProcedure forwards to it and RemoveFilters puts
    // it back.
    LONG_PTR previous = ::SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FilterProcedure));
    ::SetPropW(edit, kSubclassProperty, reinterpret_cast<HANDLE>(previous));
  }
  ::SetDlgItemTextW(dialog, kUserId, values.userId);
  ::SetDlgItemTextW(dialog, kDepartmentId, values.departmentId);
  ::SetDlgItemTextW(dialog, kAccountId, values.accountId);
  ::SetDlgItemTextW(dialog, kCombinedId, values.combinedId);
  ::SetDlgItemTextW(dialog, kCombinedPasscode, values.combinedPasscode);
  if (Has(dialog, kUserIdChoice))
    ::CheckRadioButton(dialog, kUserIdChoice, kDepartmentChoice, values.departmentChosen ? kDepartmentChoice : kUserIdChoice);
  EnableOk(dialog);
  // The focus is set by hand, which is why the dialog procedure answers WM_INITDIALOG with FALSE.
  for (Field const& field : kFields)
    if (HWND edit = ::GetDlgItem(dialog, field.id)) {
      ::SetFocus(edit);
      break;
    }
}

void Ok(HWND dialog, PrintTimeDialogRecord& record) {
  // The lengths are checked before anything is stored, so a refusal leaves the record untouched.
  for (Field const& field : kFields) {
    std::size_t length = ItemText(dialog, field.id).size();
    // Text of one to three characters is refused, in the account id and passcode too: "abc" brings
    // the warning, "abcd" passes. Empty text passes here, and an absent edit reads as empty.
    if (length >= 1 && length <= 3) {
      ::MessageBoxW(dialog, DialogText(record, kShortIdText).c_str(), DialogText(record, kWarningCaption).c_str(),
                    MB_OK | MB_ICONWARNING);
      return;  // the dialog stays open
    }
  }
  AccountingValues& values = ValuesOf(record);
  // Controls the layout lacks are not written back; their values stay as the caller supplied them.
  if (Has(dialog, kUserId)) values.userId = ItemText(dialog, kUserId).c_str();
  if (Has(dialog, kDepartmentId)) values.departmentId = ItemText(dialog, kDepartmentId).c_str();
  if (Has(dialog, kAccountId)) values.accountId = ItemText(dialog, kAccountId).c_str();
  if (Has(dialog, kCombinedId)) values.combinedId = ItemText(dialog, kCombinedId).c_str();
  if (Has(dialog, kCombinedPasscode)) values.combinedPasscode = ItemText(dialog, kCombinedPasscode).c_str();
  if (Has(dialog, kList)) values.listChoice = static_cast<int>(::SendDlgItemMessageW(dialog, kList, CB_GETCURSEL, 0, 0));
  if (Has(dialog, kUserIdChoice)) values.departmentChosen = ::IsDlgButtonChecked(dialog, kDepartmentChoice) == BST_CHECKED;
  ::EndDialog(dialog, IDOK);
}

// Tells the user about the cancellation before closing; the AccountingValues are not changed.
void Cancel(HWND dialog, PrintTimeDialogRecord& record) {
  ::MessageBoxW(dialog, DialogText(record, kCancelledText).c_str(), DialogText(record, kCancelCaption).c_str(),
                MB_OK | MB_ICONWARNING);
  ::EndDialog(dialog, IDCANCEL);
}

// The edits get the system's procedure back before they go.
void RemoveFilters(HWND dialog) {
  for (Field const& field : kFields) {
    HWND edit = ::GetDlgItem(dialog, field.id);
    if (!edit) continue;
    // RemovePropW hands back the stored procedure and deletes the entry in one step; null means
    // this edit has nothing to restore.
    if (HANDLE previous = ::RemovePropW(edit, kSubclassProperty))
      ::SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
  }
}

}  // namespace

// TRUE marks a message as dealt with and FALSE leaves it to the dialog manager, apart from
// WM_INITDIALOG, where the result decides who sets the focus.
INT_PTR CALLBACK AccountingDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* record = reinterpret_cast<PrintTimeDialogRecord*>(lParam);
    // StartDialog has already ended the dialog at this point, so its controls are not filled.
    if (!StartDialog(dialog, record, kAccountingProperty)) return TRUE;
    Initialize(dialog, *record);
    return FALSE;
  }
  PrintTimeDialogRecord* record = RecordOf(dialog);
  // Messages such as WM_SETFONT arrive before WM_INITDIALOG, when no record is attached yet.
  if (!record) return FALSE;
  if (HandleCommonMessage(dialog, *record, message, wParam)) return TRUE;
  if (AsksHelpOn(dialog, message, wParam, lParam, {kUserId, kDepartmentId})) {
    ShowDialogHelp(dialog, *record);
    return TRUE;
  }
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kUserId:
        case kDepartmentId:
        case kCombinedId:
          if (HIWORD(wParam) == EN_CHANGE) EnableOk(dialog);
          return TRUE;
        case kUserIdChoice:
        case kDepartmentChoice:
          if (HIWORD(wParam) == BN_CLICKED) EnableOk(dialog);
          return TRUE;
        case IDOK:
          Ok(dialog, *record);
          return TRUE;
        case IDCANCEL:
          Cancel(dialog, *record);
          return TRUE;
        case kHelpButton:
          ShowDialogHelp(dialog, *record);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_DESTROY:
      // WM_DESTROY reaches the dialog while its child windows still exist, so the edits can still
      // be looked up.
      RemoveFilters(dialog);
      // Comes last, since RecordOf finds nothing afterwards.
      EndDialogRecord(dialog, *record, kAccountingProperty);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace printtimedialogs
