// Test hooks around GetPrinterW, GetPrinterDataExW, GetJobW, SHDeleteKeyW and XcvDataW: each definition
// here takes the call, passes it to the platform layer's own function and then applies the hooks.
#include "SpoolerShim.h"

#include "tlmwin/errors.h"
#include "tlmwin/registry.h"
#include "tlmwin/spooler.h"

namespace spoolershim {

Hooks& Current() {
  static Hooks hooks;
  return hooks;
}

}  // namespace spoolershim

using tlm::testing::NextDefinition;

BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  static auto next = NextDefinition<BOOL (*)(HANDLE, DWORD, LPBYTE, DWORD, LPDWORD)>("GetPrinterW");
  BOOL result = next(hPrinter, Level, pPrinter, cbBuf, pcbNeeded);
  auto& hooks = spoolershim::Current();
  int call = ++hooks.getPrinterCalls;
  if (hooks.afterGetPrinter) result = hooks.afterGetPrinter(call, Level, pPrinter, pcbNeeded, result);
  return result;
}

DWORD GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
                        DWORD nSize, LPDWORD pcbNeeded) {
  static auto next = NextDefinition<DWORD (*)(HANDLE, LPCWSTR, LPCWSTR, LPDWORD, LPBYTE, DWORD, LPDWORD)>("GetPrinterDataExW");
  DWORD status = next(hPrinter, pKeyName, pValueName, pType, pData, nSize, pcbNeeded);
  auto& hooks = spoolershim::Current();
  int call = ++hooks.getPrinterDataExCalls;
  if (hooks.afterGetPrinterDataEx) hooks.afterGetPrinterDataEx(call, status);
  return status;
}

BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
  static auto next = NextDefinition<BOOL (*)(HANDLE, DWORD, DWORD, LPBYTE, DWORD, LPDWORD)>("GetJobW");
  BOOL result = next(hPrinter, JobId, Level, pJob, cbBuf, pcbNeeded);
  auto& hooks = spoolershim::Current();
  if (result && pJob && hooks.afterGetJob) hooks.afterGetJob(Level, pJob);
  return result;
}

LSTATUS SHDeleteKeyW(HKEY hkey, LPCWSTR pszSubKey) {
  static auto next = NextDefinition<LSTATUS (*)(HKEY, LPCWSTR)>("SHDeleteKeyW");
  auto& hooks = spoolershim::Current();
  if (hooks.deleteKeyAnswer) {
    LSTATUS answer = hooks.deleteKeyAnswer(pszSubKey);
    if (answer != -1) return answer;
  }
  return next(hkey, pszSubKey);
}

BOOL XcvDataW(HANDLE hXcv, PCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
              DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus) {
  static auto next = NextDefinition<BOOL (*)(HANDLE, PCWSTR, PBYTE, DWORD, PBYTE, DWORD, PDWORD, PDWORD)>("XcvDataW");
  ++spoolershim::Current().xcvDataCalls;
  return next(hXcv, pszDataName, pInputData, cbInputData, pOutputData, cbOutputData, pcbOutputNeeded, pdwStatus);
}
