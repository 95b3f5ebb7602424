// What the three print-time dialog procedures share: the record's property names, their texts
// from the text resources, the numbers put into a text, help, and the way to the front.
#pragma once

#include <initializer_list>
#include <string>

#include "PrintTimeDialogs.h"

namespace printtimedialogs {

inline constexpr WCHAR kPasscodeProperty[] = u"TLM_ADVSECPRT_UI_THREAD_DATA";
inline constexpr WCHAR kAccountingProperty[] = u"TLM_ACCT_UI_THREAD_DATA";
inline constexpr WCHAR kPrintWarningProperty[] = u"TLM_ACROBAT_READER_UI_THREAD_DATA";
/// The private message on which a dialog comes to the front (WM_APP + 100).
inline constexpr UINT kBringToFront = 0x8000 + 100;
inline constexpr int kHelpButton = 1006;

/// Text `id` of the record's text resources: at most 256 characters, empty when missing.
std::u16string DialogText(PrintTimeDialogRecord const& record, UINT id);
/// The text with each "%d" in turn replaced by the next number; any other "%" stays as it is, so
/// a translated text cannot make the formatting read what was never passed.
std::u16string FillNumbers(std::u16string const& text, std::initializer_list<int> numbers);
/// The text of a control of the dialog.
std::u16string ItemText(HWND dialog, int id);
/// Sets a control's text (nothing when the dialog's layout lacks it).
void SetItemText(HWND dialog, int id, std::u16string const& text);

/// WM_INITDIALOG's common part: keeps the record as the window property and asks to come to the
/// front; false (the dialog ends at once with -1) for a record without values.
bool StartDialog(HWND dialog, PrintTimeDialogRecord* record, LPCWSTR property);
/// The messages every dialog answers alike: the way to the front and the hot key. True when handled.
bool HandleCommonMessage(HWND dialog, PrintTimeDialogRecord& record, UINT message, WPARAM wParam);
/// The dialog's help: topic 2 of the help file as a context pop-up, or topic 80050 of the second
/// help system; nothing without a help file.
void ShowDialogHelp(HWND dialog, PrintTimeDialogRecord const& record);
/// Whether WM_HELP or WM_CONTEXTMENU asks for help on one of `controls`.
bool AsksHelpOn(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, std::initializer_list<int> controls);
/// WM_DESTROY's common part: the second help system's window goes, and so does the property.
void EndDialogRecord(HWND dialog, PrintTimeDialogRecord const& record, LPCWSTR property);

INT_PTR CALLBACK PasscodeDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AccountingDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PrintWarningDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace printtimedialogs
