// The PDF-reader warning (dialog 8): why the job may print wrongly, three ways on, and whether to
// warn again; OK hands back the fix and do-not-show-again flags.
#include "PrintTimeDialogSupport.h"
#include "tlmwin/ui.h"

namespace printtimedialogs {
namespace {

// Fills the warning's controls from the record's text resources and, on OK, copies two button
// states into the caller's PrintWarningValues. The record comes in with WM_INITDIALOG, is kept as
// a window property by StartDialog, and is looked up again for later messages until WM_DESTROY
// removes it. The calling thread waits meanwhile, so the values are written without a lock.
enum : int { kBody = 2000, kDoNotFixLast = 2004, kDoNotFix = 2005, kDoNotShow = 2006, kFix = 2007 };
enum : UINT { kCaptionText = 11211, kFixText = 42405, kDoNotFixText = 42406, kDoNotFixLastText = 42407,
              kDoNotShowText = 40331 };
constexpr UINT kBodyTexts[] = {11212, 11213, 11214};

PrintTimeDialogRecord* RecordOf(HWND dialog) {
  return reinterpret_cast<PrintTimeDialogRecord*>(::GetPropW(dialog, kPrintWarningProperty));
}

// Prepare stores the address of the PrintTimeDialogOptions base, so this cast relies on that base
// lying at the very start of PrintWarningValues.
PrintWarningValues& ValuesOf(PrintTimeDialogRecord& record) { return *static_cast<PrintWarningValues*>(record.values); }

void Initialize(HWND dialog, PrintTimeDialogRecord& record) {
  ::SetWindowTextW(dialog, DialogText(record, kCaptionText).c_str());
  std::u16string body;
  for (UINT id : kBodyTexts) {
    // The gap goes in front of a later paragraph, so a missing first text leaves no blank lines at
    // the top.
    if (!body.empty()) body += u"\n\n";
    body += DialogText(record, id);
  }
  SetItemText(dialog, kBody, body);
  SetItemText(dialog, kFix, DialogText(record, kFixText));
  SetItemText(dialog, kDoNotFix, DialogText(record, kDoNotFixText));
  SetItemText(dialog, kDoNotFixLast, DialogText(record, kDoNotFixLastText));
  SetItemText(dialog, kDoNotShow, DialogText(record, kDoNotShowText));
  PrintWarningValues& values = ValuesOf(record);
  values.fix = false;
  values.doNotShowAgain = false;
  ::CheckDlgButton(dialog, kFix, BST_CHECKED);
}

}  // namespace

INT_PTR CALLBACK PrintWarningDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* record = reinterpret_cast<PrintTimeDialogRecord*>(lParam);
    if (!StartDialog(dialog, record, kPrintWarningProperty)) return TRUE;
    Initialize(dialog, *record);
    return TRUE;
  }
  PrintTimeDialogRecord* record = RecordOf(dialog);
  // Messages such as WM_SETFONT arrive before WM_INITDIALOG, when no property is set yet.
  if (!record) return FALSE;
  if (HandleCommonMessage(dialog, *record, message, wParam)) return TRUE;
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        PrintWarningValues& values = ValuesOf(*record);
        // Written on OK alone: after Cancel both flags keep the false that Initialize gave them.
        values.fix = ::IsDlgButtonChecked(dialog, kFix) == BST_CHECKED;
        values.doNotShowAgain = ::IsDlgButtonChecked(dialog, kDoNotShow) == BST_CHECKED;
        ::EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        ::EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      EndDialogRecord(dialog, *record, kPrintWarningProperty);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace printtimedialogs
