// The dialog threads of the print-time dialogs: each dialog runs in the module's activation
// context on a thread of its own; the caller waits and reads the record only after it ended.
#include "PrintTimeDialogs.h"

#include <memory>
#include <new>

#include "PrintTimeDialogSupport.h"
#include "TextResourceLoader.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"

namespace {

using namespace printtimedialogs;

constexpr WORD kPrintWarningDialog = 8;
constexpr WORD kPasscodeDialog = 104;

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

// A dialog of no known kind only comes to the front and ends with OK or Cancel.
INT_PTR CALLBACK PlainDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    ::EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return message == WM_INITDIALOG;
}

DLGPROC ProcedureOf(WORD dialogId) {
  if (dialogId == kPrintWarningDialog) return &PrintWarningDialogProcedure;
  if (dialogId == kPasscodeDialog) return &PasscodeDialogProcedure;
  if (dialogId >= 1 && dialogId <= 7) return &AccountingDialogProcedure;
  return &PlainDialogProcedure;
}

// The record's parts that every dialog takes from its feature, and the texts of the caller's
// language: the text library the calling thread is bound to, else the English one.
void Prepare(PrintTimeDialogRecord& record, HWND owner, PrintTimeDialogOptions& values, WORD dialogId,
             LPCWSTR property) {
  record.owner = owner;
  record.values = &values;
  record.helpFile = values.helpFile;
  record.secondHelpSystem = values.secondHelpSystem;
  record.hotKeyId = values.hotKeyId;
  record.dialogModule = values.dialogModule;
  record.dialogId = dialogId;
  record.propertyName = property;
  record.textModule = TextResourceLoader::GetInstance();
  if (!record.textModule && TextResourceLoader::InitializeEnglishFromCurrentModulePath())
    record.textModule = TextResourceLoader::GetInstance();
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
                                  ProcedureOf(record.dialogId), reinterpret_cast<LPARAM>(&record));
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
  Prepare(*record, owner, values, kPasscodeDialog, kPasscodeProperty);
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
  Prepare(*record, owner, values, AccountingLayoutForType(accountingType), kAccountingProperty);
  INT_PTR result = RunPrintTimeDialog(*record);
  return result != -1 && !record->cancelled;
}

bool ShowPrintWarningDialog(HWND owner, PrintWarningValues& values) {
  auto record = std::unique_ptr<PrintTimeDialogRecord>(new (std::nothrow) PrintTimeDialogRecord);
  if (!record) return false;
  values.fix = false;
  values.doNotShowAgain = false;
  Prepare(*record, owner, values, kPrintWarningDialog, kPrintWarningProperty);
  RunPrintTimeDialog(*record);
  return record->cancelled;
}
