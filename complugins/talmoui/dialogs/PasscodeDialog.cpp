// The secure-print passcode dialog (104): two passcode edits limited to the feature's length and,
// unless letters are allowed, to digits; OK only while both agree; the length checked at OK.
#include <memory>

#include "PrintTimeDialogSupport.h"
#include "tlmwin/ui.h"

namespace printtimedialogs {
namespace {

// Asks for a passcode twice and hands it back through the caller's SecurePrintPasscodeValues. Two
// things hang on the window: the caller's record as a property and an own PasscodeState in
// DWLP_USER, created at WM_INITDIALOG and deleted at WM_DESTROY. An update of either edit goes
// through Changed, which either restores the last accepted text or remembers the new one and lets
// EnableOk compare the two. The length is judged in Ok, so that a passcode of the wrong length
// gets an explanation.
enum : int { kPasscode = 1017, kConfirm = 1019, kPasscodeLabel = 1016, kConfirmLabel = 1018, kUserNameLabel = 1020,
             kUserName = 1021, kNote = 1022, kPasscodeHint = 1023, kConfirmHint = 1024 };
enum : UINT { kCaptionText = 271, kPasscodeText = 1378, kConfirmText = 10098, kOkText = 165, kCancelText = 166,
              kUserNameText = 10112, kNoteText = 10102, kDigitsText = 11294, kCharactersText = 11303,
              kRangeText = 11295, kWarningCaption = 10107, kLengthText = 11298, kLengthRangeText = 11299,
              kSecureCancelCaption = 178, kSecureCancelText = 1723, kCancelledText = 40963 };

/// What the dialog remembers between changes: each edit's last accepted text.
struct PasscodeState {
  // Index 0 belongs to the passcode edit and 1 to the confirmation, as Of maps them.
  std::u16string accepted[2];
  // True while Changed itself writes to an edit, so that the notification this causes is ignored.
  bool restoring = false;
  std::u16string& Of(int id) { return accepted[id == kConfirm ? 1 : 0]; }
};

// Null until WM_INITDIALOG has stored the state and again once WM_DESTROY has cleared it.
PasscodeState* StateOf(HWND dialog) { return reinterpret_cast<PasscodeState*>(::GetWindowLongPtrW(dialog, DWLP_USER)); }

PrintTimeDialogRecord* RecordOf(HWND dialog) {
  return reinterpret_cast<PrintTimeDialogRecord*>(::GetPropW(dialog, kPasscodeProperty));
}

SecurePrintPasscodeValues& ValuesOf(PrintTimeDialogRecord& record) {
  return *static_cast<SecurePrintPasscodeValues*>(record.values);
}

// Two empty edits agree but do not count. Length plays no part: "12" in both enables OK even if
// four characters are needed.
void EnableOk(HWND dialog) {
  std::u16string passcode = ItemText(dialog, kPasscode);
  ::EnableWindow(::GetDlgItem(dialog, IDOK), !passcode.empty() && passcode == ItemText(dialog, kConfirm));
}

// An empty set means no restriction. With the set "0123", the text "0142" is restricted because of
// the 4.
bool Restricted(SecurePrintPasscodeValues const& values, std::u16string const& text) {
  if (values.allowedCharacters.IsEmpty()) return false;
  std::u16string_view allowed(values.allowedCharacters, static_cast<std::size_t>(values.allowedCharacters.GetLength()));
  return text.find_first_not_of(allowed) != std::u16string::npos;
}

void Initialize(HWND dialog, PrintTimeDialogRecord& record) {
  SecurePrintPasscodeValues& values = ValuesOf(record);
  ::SetWindowTextW(dialog, DialogText(record, kCaptionText).c_str());
  struct Label {
    int control;
    UINT text;
  } const labels[] = {{kPasscodeLabel, kPasscodeText}, {kConfirmLabel, kConfirmText}, {IDOK, kOkText},
                      {IDCANCEL, kCancelText}, {kUserNameLabel, kUserNameText}, {kNote, kNoteText}};
  for (Label const& label : labels) SetItemText(dialog, label.control, DialogText(record, label.text));
  // Equal bounds give a text with one number, in a digits or a characters wording; bounds of 4 and
  // 8 give the range text with both numbers.
  std::u16string const hint =
      values.minimumLength == values.maximumLength
          ? FillNumbers(DialogText(record, values.lettersAllowed ? kCharactersText : kDigitsText), {values.maximumLength})
          : FillNumbers(DialogText(record, kRangeText), {values.minimumLength, values.maximumLength});
  SetItemText(dialog, kPasscodeHint, hint);
  SetItemText(dialog, kConfirmHint, hint);
  for (int id : {kPasscode, kConfirm}) {
    HWND edit = ::GetDlgItem(dialog, id);
    ::SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(values.maximumLength > 0 ? values.maximumLength : 0), 0);
    // ES_NUMBER makes the edit itself refuse typed characters other than digits; the feature's own
    // set is checked separately in Changed.
    if (!values.lettersAllowed)
      ::SetWindowLongPtrW(edit, GWL_STYLE, ::GetWindowLongPtrW(edit, GWL_STYLE) | static_cast<LONG_PTR>(ES_NUMBER));
  }
  ::SetDlgItemTextW(dialog, kUserName, values.userName);
  ::SetDlgItemTextW(dialog, kPasscode, values.passcode);
  ::SetDlgItemTextW(dialog, kConfirm, values.passcode);
  // Both edits hold the same stored passcode by now, so OK starts enabled unless that passcode is
  // empty.
  EnableOk(dialog);
  ::SetFocus(::GetDlgItem(dialog, kPasscode));
}

// A change of either edit: a character outside the feature's set is taken back with a tone.
void Changed(HWND dialog, PrintTimeDialogRecord& record, int id) {
  PasscodeState* state = StateOf(dialog);
  // Writing the old text back below sends EN_UPDATE again, which would re-enter this function.
  if (!state || state->restoring) return;
  std::u16string const text = ItemText(dialog, id);
  if (Restricted(ValuesOf(record), text)) {
    ::Beep(1000, 200);
    HWND edit = ::GetDlgItem(dialog, id);
    // The caret is read before the text is replaced, because setting the text resets it.
    DWORD start = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    state->restoring = true;
    // Puts back this edit's own last accepted text; the other edit is not touched.
    SetItemText(dialog, id, state->Of(id));
    state->restoring = false;
    // The caret goes back by the one refused character: with "12" accepted, an x typed between
    // gives "1x2" and a start of 2, so the caret returns to 1. At 0 it stays there.
    WPARAM caret = start > 0 ? start - 1 : 0;
    ::SendMessageW(edit, EM_SETSEL, caret, static_cast<LPARAM>(caret));
    return;
  }
  // Accepted text becomes what the next refusal restores.
  state->Of(id) = text;
  EnableOk(dialog);
}

void Ok(HWND dialog, PrintTimeDialogRecord& record) {
  SecurePrintPasscodeValues& values = ValuesOf(record);
  // Either edit would do, since OK is enabled only while both hold the same text.
  std::u16string const passcode = ItemText(dialog, kConfirm);
  int const length = static_cast<int>(passcode.size());
  // Both bounds are allowed lengths: with 4 and 8, a length of 3 or 9 is refused while 4 and 8
  // pass.
  if (length < values.minimumLength || length > values.maximumLength) {
    std::u16string const text =
        values.minimumLength == values.maximumLength
            ? FillNumbers(DialogText(record, kLengthText), {values.maximumLength})
            : FillNumbers(DialogText(record, kLengthRangeText), {values.minimumLength, values.maximumLength});
    ::MessageBoxW(dialog, text.c_str(), DialogText(record, kWarningCaption).c_str(), MB_OK | MB_ICONWARNING);
    return;  // the dialog stays open for a passcode of the right length
  }
  values.passcode = passcode.c_str();
  ::EndDialog(dialog, IDOK);
}

void Cancel(HWND dialog, PrintTimeDialogRecord& record) {
  // Picks text and caption together: a secure print job has its own pair, otherwise the dialog's
  // title serves as caption. The stored passcode is left alone.
  bool const secure = ValuesOf(record).securePrintJob;
  ::MessageBoxW(dialog, DialogText(record, secure ? kSecureCancelText : kCancelledText).c_str(),
                DialogText(record, secure ? kSecureCancelCaption : kCaptionText).c_str(), MB_OK | MB_ICONWARNING);
  ::EndDialog(dialog, IDCANCEL);
}

}  // namespace

INT_PTR CALLBACK PasscodeDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* record = reinterpret_cast<PrintTimeDialogRecord*>(lParam);
    // The order is fixed: the record is attached first, then the state, then Initialize, whose
    // writes to the edits already send notifications that need both.
    if (!StartDialog(dialog, record, kPasscodeProperty)) return TRUE;
    ::SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(new PasscodeState));
    Initialize(dialog, *record);
    return FALSE;  // the focus is on the passcode already
  }
  PrintTimeDialogRecord* record = RecordOf(dialog);
  // Also covers a dialog that StartDialog refused: no record was attached and no state created, so
  // its WM_DESTROY has nothing to release.
  if (!record) return FALSE;
  if (HandleCommonMessage(dialog, *record, message, wParam)) return TRUE;
  if (AsksHelpOn(dialog, message, wParam, lParam, {kPasscode, kConfirm})) {
    ShowDialogHelp(dialog, *record);
    return TRUE;
  }
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kPasscode:
        case kConfirm:
          // EN_UPDATE comes before the edit redraws, so a refused character is taken back before
          // it shows.
          if (HIWORD(wParam) == EN_UPDATE) Changed(dialog, *record, LOWORD(wParam));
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
      // The dialog owns its state, so it is deleted here and the slot is then zeroed to keep
      // StateOf from returning a dangling pointer.
      std::unique_ptr<PasscodeState>(StateOf(dialog)).reset();
      ::SetWindowLongPtrW(dialog, DWLP_USER, 0);
      EndDialogRecord(dialog, *record, kPasscodeProperty);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace printtimedialogs
