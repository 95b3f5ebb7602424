// The dialog threads of the print-time dialogs: each dialog runs in the module's activation
// context on a thread of its own; the caller waits and reads the record only after it ended.
#include "PrintTimeDialogs.h"

#include <memory>
#include <new>

#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"

namespace {

constexpr WORD kPrintWarningDialog = 8;
constexpr WORD kPasscodeDialog = 104;
/// The private message on which a dialog comes to the front (WM_APP + 100).
constexpr UINT kBringToFront = 0x8000 + 100;
constexpr WCHAR kPasscodeProperty[] = u"TLM_ADVSECPRT_UI_THREAD_DATA";
constexpr WCHAR kAccountingProperty[] = u"TLM_ACCT_UI_THREAD_DATA";
constexpr WCHAR kPrintWarningProperty[] = u"TLM_ACROBAT_READER_UI_THREAD_DATA";

struct LayoutOfType {
  int type;
  WORD dialog;
};
constexpr LayoutOfType kAccountingLayouts[] = {{7623, 3}, {7624, 5}, {7625, 4}, {7626, 2}, {7627, 6}, {7643, 7}};

HMODULE OwnModule() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&OwnModule), &module);
  return module;
}

// The common part of the three dialogs: the record as a window property and the way to the front.
INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* record = reinterpret_cast<PrintTimeDialogRecord*>(lParam);
      ::SetPropW(dialog, record->propertyName, reinterpret_cast<HANDLE>(record));
      ::PostMessageW(dialog, kBringToFront, 0, 0);
      return TRUE;
    }
    case kBringToFront:
      ::SetForegroundWindow(dialog);
      ::SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        ::EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      for (LPCWSTR name : {kPasscodeProperty, kAccountingProperty, kPrintWarningProperty}) ::RemovePropW(dialog, name);
      return FALSE;
    default:
      return FALSE;
  }
}

/// What the dialog thread hands back.
struct DialogRun {
  PrintTimeDialogRecord* record;
  INT_PTR result = -1;
};

DWORD WINAPI DialogThread(LPVOID parameter) {
  auto* run = static_cast<DialogRun*>(parameter);
  PrintTimeDialogRecord& record = *run->record;
  HANDLE context = INVALID_HANDLE_VALUE;
  ACTCTXW request{};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.hModule = record.dialogModule;
  request.lpResourceName = MAKEINTRESOURCEW(2);
  if (record.dialogModule) context = ::CreateActCtxW(&request);
  HANDLE const active = context == INVALID_HANDLE_VALUE ? nullptr : context;
  ULONG_PTR cookie = 0;
  if (!::ActivateActCtx(active, &cookie)) {
    run->result = -1;
    if (active) ::ReleaseActCtx(active);
    return 0;
  }
  run->result = ::DialogBoxParamW(record.dialogModule, MAKEINTRESOURCEW(record.dialogId), record.owner,
                                  &DialogProcedure, reinterpret_cast<LPARAM>(&record));
  DWORD const error = ::GetLastError();
  ::DeactivateActCtx(0, cookie);
  if (active) ::ReleaseActCtx(active);
  ::SetLastError(error);
  return 0;
}

}  // namespace

WORD AccountingLayoutForType(int accountingType) {
  for (LayoutOfType const& layout : kAccountingLayouts)
    if (layout.type == accountingType) return layout.dialog;
  return 1;
}

INT_PTR RunPrintTimeDialog(PrintTimeDialogRecord& record) {
  if (!record.dialogModule) record.dialogModule = OwnModule();
  DialogRun run{&record};
  HANDLE thread = ::CreateThread(nullptr, 0, &DialogThread, &run, 0, nullptr);
  if (!thread) return -1;
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
  record.cancelled = run.result == IDCANCEL;
  return run.result;
}

bool ShowSecurePrintPasscodeDialog(HWND owner, SecurePrintPasscodeValues& values) {
  auto record = std::unique_ptr<PrintTimeDialogRecord>(new (std::nothrow) PrintTimeDialogRecord);
  if (!record) return false;
  record->owner = owner;
  record->values = &values;
  record->dialogId = kPasscodeDialog;
  record->propertyName = kPasscodeProperty;
  INT_PTR result = RunPrintTimeDialog(*record);
  // A dialog that never showed took no passcode: the job must not go on with the one it had.
  if (result == -1 || record->cancelled) {
    values.passcode.Empty();
    return false;
  }
  return true;
}

bool ShowAccountingDialog(HWND owner, AccountingValues& values, int accountingType) {
  auto record = std::unique_ptr<PrintTimeDialogRecord>(new (std::nothrow) PrintTimeDialogRecord);
  if (!record) return false;
  record->owner = owner;
  record->values = &values;
  record->dialogId = AccountingLayoutForType(accountingType);
  record->propertyName = kAccountingProperty;
  INT_PTR result = RunPrintTimeDialog(*record);
  return result != -1 && !record->cancelled;
}

bool ShowPrintWarningDialog(HWND owner, PrintWarningValues& values) {
  auto record = std::unique_ptr<PrintTimeDialogRecord>(new (std::nothrow) PrintTimeDialogRecord);
  if (!record) return false;
  values.fix = false;
  values.doNotShowAgain = false;
  record->owner = owner;
  record->values = &values;
  record->dialogId = kPrintWarningDialog;
  record->propertyName = kPrintWarningProperty;
  RunPrintTimeDialog(*record);
  return record->cancelled;
}
