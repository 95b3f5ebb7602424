// Processor, screen and desktop answers: GetNativeSystemInfo, GetSystemInfo, IsWow64Process[2],
// GetSystemMetrics, SystemParametersInfoW, the theme and protected-mode tests.
#include <unistd.h>

#include <cstring>

#include "system/Profile.h"
#include "tlmwin/errors.h"
#include "tlmwin/system.h"

using namespace tlm::platform;

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kTaskbarHeight = 40;

WORD Architecture() {
  std::string arch = ProfileWord("system", "architecture", "x64");
  if (arch == "x86" || arch == "i386") return PROCESSOR_ARCHITECTURE_INTEL;
  if (arch == "arm64") return PROCESSOR_ARCHITECTURE_ARM64;
  if (arch == "ia64") return PROCESSOR_ARCHITECTURE_IA64;
  return PROCESSOR_ARCHITECTURE_AMD64;
}

USHORT NativeMachine() {
  switch (Architecture()) {
    case PROCESSOR_ARCHITECTURE_INTEL:
      return IMAGE_FILE_MACHINE_I386;
    case PROCESSOR_ARCHITECTURE_ARM64:
      return IMAGE_FILE_MACHINE_ARM64;
    default:
      return IMAGE_FILE_MACHINE_AMD64;
  }
}

LOGFONTW UiFont() {
  LOGFONTW font{};
  font.lfHeight = -12;
  font.lfWeight = 400;
  font.lfCharSet = 1;  // DEFAULT_CHARSET
  constexpr char16_t kFace[] = u"Segoe UI";
  std::memcpy(font.lfFaceName, kFace, sizeof kFace);
  return font;
}

NONCLIENTMETRICSW Metrics() {
  NONCLIENTMETRICSW m{};
  m.cbSize = sizeof m;
  m.iBorderWidth = 1;
  m.iScrollWidth = 17;
  m.iScrollHeight = 17;
  m.iCaptionWidth = 36;
  m.iCaptionHeight = 22;
  m.lfCaptionFont = UiFont();
  m.iSmCaptionWidth = 22;
  m.iSmCaptionHeight = 22;
  m.lfSmCaptionFont = UiFont();
  m.iMenuWidth = 19;
  m.iMenuHeight = 19;
  m.lfMenuFont = UiFont();
  m.lfStatusFont = UiFont();
  m.lfMessageFont = UiFont();
  m.iPaddedBorderWidth = 4;
  return m;
}

WCHAR g_highContrastScheme[] = u"High Contrast Black";
WCHAR g_noScheme[] = u"";

}  // namespace

void GetNativeSystemInfo(LPSYSTEM_INFO lpSystemInfo) {
  if (!lpSystemInfo) return;
  SYSTEM_INFO info{};
  info.u.s.wProcessorArchitecture = Architecture();
  long page = sysconf(_SC_PAGESIZE);
  info.dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
  info.lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
  info.lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFFull);
  long processors = sysconf(_SC_NPROCESSORS_ONLN);
  info.dwNumberOfProcessors = processors > 0 ? static_cast<DWORD>(processors) : 1;
  info.dwActiveProcessorMask = info.dwNumberOfProcessors >= 64 ? ~DWORD_PTR{0}
                                                                : (DWORD_PTR{1} << info.dwNumberOfProcessors) - 1;
  info.dwProcessorType = info.u.s.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_INTEL ? 586 : 8664;
  info.dwAllocationGranularity = 65536;
  info.wProcessorLevel = 6;
  *lpSystemInfo = info;
}

void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo) { GetNativeSystemInfo(lpSystemInfo); }

BOOL IsWow64Process(HANDLE hProcess, PBOOL Wow64Process) {
  if (!Wow64Process) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *Wow64Process = FALSE;
  return TRUE;
}

BOOL IsWow64Process2(HANDLE hProcess, USHORT* pProcessMachine, USHORT* pNativeMachine) {
  if (!pProcessMachine) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *pProcessMachine = IMAGE_FILE_MACHINE_UNKNOWN;
  if (pNativeMachine) *pNativeMachine = NativeMachine();
  return TRUE;
}

int GetSystemMetrics(int nIndex) {
  switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN:
      return kScreenWidth;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
      return kScreenHeight;
    case SM_CYFULLSCREEN:
      return kScreenHeight - kTaskbarHeight - 23;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return 17;
    case SM_CYCAPTION:
      return 23;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_MOUSEPRESENT:
    case SM_CMONITORS:
      return 1;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CYMENU:
      return 20;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_REMOTESESSION:
      return ProfileWord("session", "remote", "off") == "off" ? 0 : 1;
    default:
      return 0;  // SM_CLEANBOOT (a normal boot) and every metric the layer does not know
  }
}

BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni) {
  if (!pvParam) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  switch (uiAction) {
    case SPI_GETHIGHCONTRAST: {
      auto* contrast = static_cast<HIGHCONTRASTW*>(pvParam);
      if (contrast->cbSize != sizeof(HIGHCONTRASTW)) break;
      bool on = ProfileSwitch("ui", "high_contrast", false);
      contrast->dwFlags = HCF_AVAILABLE | (on ? HCF_HIGHCONTRASTON : 0u);
      contrast->lpszDefaultScheme = on ? g_highContrastScheme : g_noScheme;
      return TRUE;
    }
    case SPI_GETNONCLIENTMETRICS: {
      auto* metrics = static_cast<NONCLIENTMETRICSW*>(pvParam);
      UINT size = metrics->cbSize;
      // The size without the last field is the one of older callers.
      if (size != sizeof(NONCLIENTMETRICSW) && size != offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth)) break;
      NONCLIENTMETRICSW all = Metrics();
      all.cbSize = size;
      std::memcpy(metrics, &all, size);
      return TRUE;
    }
    case SPI_GETWORKAREA:
      *static_cast<RECT*>(pvParam) = RECT{0, 0, kScreenWidth, kScreenHeight - kTaskbarHeight};
      return TRUE;
    default:
      break;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

BOOL IsThemeActive() { return ProfileSwitch("ui", "themes", true) ? TRUE : FALSE; }

BOOL IsAppThemed() { return IsThemeActive(); }

HRESULT IEIsProtectedModeProcess(BOOL* pbResult) {
  if (!pbResult) return E_POINTER;
  *pbResult = FALSE;
  // "unknown": a browser library that cannot tell, as outside the browser's own processes.
  if (ProfileWord("session", "protected_mode", "") == "unknown") return E_NOTIMPL;
  *pbResult = ProfileSwitch("session", "protected_mode", false) ? TRUE : FALSE;
  return S_OK;
}
