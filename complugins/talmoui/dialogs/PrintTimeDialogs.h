// The print-time dialogs the print features show while an application prints: the PDF-reader
// warning, the secure-print passcode and the accounting dialog, each run on a thread of its own
// while the printing thread waits.
#pragma once

#include "CXString.h"
#include "tlmwin/types.h"
#include "tlmwin/ui.h"

/// What every print-time dialog takes from its feature besides the values: where its help is and
/// the hot key that brings it to the front.
struct PrintTimeDialogOptions {
  CXString helpFile;
  bool secondHelpSystem = false;  ///< the help file is for the second help system
  int hotKeyId = 0;
  /// The module whose dialog resources are shown; null: the module that holds the dialogs.
  HINSTANCE dialogModule = nullptr;
};

/// What the secure-print feature hands the passcode dialog and gets back.
struct SecurePrintPasscodeValues : PrintTimeDialogOptions {
  CXString passcode;
  CXString userName;
  int minimumLength = 4;
  int maximumLength = 4;
  bool lettersAllowed = false;
  /// The only characters a passcode may hold when the feature restricts them; empty: no restriction.
  CXString allowedCharacters;
  /// The job is a secure-print job (the cancel warning says so).
  bool securePrintJob = true;
};

/// What the accounting feature hands its dialog and gets back; each layout shows some of the fields.
struct AccountingValues : PrintTimeDialogOptions {
  CXString userId;            ///< 1001
  CXString accountId;         ///< 1008, shown as a password
  CXString departmentId;      ///< 1005
  CXString combinedId;        ///< 1010: the user and account id in one
  CXString combinedPasscode;  ///< 1012, shown as a password
  int listChoice = 0;         ///< whom to charge: 0 to 2
  bool departmentChosen = false;  ///< the radio button of the department id (1014) rather than the user id
  int fieldLimit = 32;        ///< the limit of the fields without one of their own (1012)
};

/// The two flags of the PDF-reader warning.
struct PrintWarningValues : PrintTimeDialogOptions {
  bool fix = false;
  bool doNotShowAgain = false;
};

/// The thread-data record a dialog keeps as a window property while it runs.
struct PrintTimeDialogRecord {
  HWND owner = nullptr;
  HINSTANCE dialogModule = nullptr;
  HINSTANCE textModule = nullptr;
  void* values = nullptr;
  bool cancelled = false;
  CXString helpFile;
  bool secondHelpSystem = false;
  int hotKeyId = 0;
  WORD dialogId = 0;
  LPCWSTR propertyName = nullptr;
};

/// The dialog resource of an accounting type: 7623 dialog 3, 7624 5, 7625 4, 7626 2, 7627 6,
/// 7643 7, any other 1.
WORD AccountingLayoutForType(int accountingType);

/// Runs `record`'s dialog on a dialog thread and waits for it; the dialog's result, -1 when it
/// could not start (no activation context, no dialog resource, no thread).
INT_PTR RunPrintTimeDialog(PrintTimeDialogRecord& record);

/// The passcode dialog: false, with the passcode emptied, when it was cancelled or could not
/// start (a job must not go on with an empty or stale passcode); true otherwise.
bool ShowSecurePrintPasscodeDialog(HWND owner, SecurePrintPasscodeValues& values);
/// The accounting dialog of the type's layout: false when cancelled or when it could not start.
bool ShowAccountingDialog(HWND owner, AccountingValues& values, int accountingType);
/// The PDF-reader warning: true when the user cancelled; a warning that cannot start is not
/// cancelled, so the job goes on as without a warning.
bool ShowPrintWarningDialog(HWND owner, PrintWarningValues& values);
