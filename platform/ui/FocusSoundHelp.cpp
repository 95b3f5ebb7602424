// The keyboard focus of each thread, and the two outside services a dialog asks for without a
// window of its own: tones (Beep) and the help systems (WinHelpW, HtmlHelpW), both recorded.
#include "WindowStore.h"
#include "tlmwin/errors.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::ui {
namespace {

thread_local HWND t_focus = nullptr;

// What the process asked of the sound and help services; one lock guards both lists.
struct Requests {
  std::mutex lock;
  std::vector<BeepCall> beeps;
  std::vector<HelpCall> help;
};

Requests& TheRequests() {
  static auto* requests = new Requests;
  return *requests;
}

void RecordHelp(bool second, HWND caller, LPCWSTR file, UINT command, ULONG_PTR data) {
  auto& requests = TheRequests();
  std::lock_guard<std::mutex> guard(requests.lock);
  requests.help.push_back({second, caller, file ? std::u16string(tlm::platform::View16(file)) : std::u16string(), command, data});
}

}  // namespace
}  // namespace tlm::platform::ui

HWND SetFocus(HWND hWnd) {
  if (hWnd && !IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HWND previous = GetFocus();
  if (previous == hWnd) return previous;
  tlm::platform::ui::t_focus = hWnd;
  if (previous) SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
  if (hWnd) SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

HWND GetFocus() {
  HWND focus = tlm::platform::ui::t_focus;
  return focus && IsWindow(focus) ? focus : nullptr;
}

BOOL Beep(DWORD dwFreq, DWORD dwDuration) {
  auto& requests = tlm::platform::ui::TheRequests();
  std::lock_guard<std::mutex> guard(requests.lock);
  requests.beeps.push_back({dwFreq, dwDuration});
  return TRUE;
}

BOOL WinHelpW(HWND hWndMain, LPCWSTR lpszHelp, UINT uCommand, ULONG_PTR dwData) {
  tlm::platform::ui::RecordHelp(false, hWndMain, lpszHelp, uCommand, dwData);
  return TRUE;
}

HWND HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData) {
  tlm::platform::ui::RecordHelp(true, hwndCaller, pszFile, uCommand, dwData);
  return nullptr;  // no help viewer runs here, so no help window is made
}

namespace tlm::platform {

std::vector<BeepCall> RecordedBeeps() {
  auto& requests = ui::TheRequests();
  std::lock_guard<std::mutex> guard(requests.lock);
  return requests.beeps;
}

void ClearRecordedBeeps() {
  auto& requests = ui::TheRequests();
  std::lock_guard<std::mutex> guard(requests.lock);
  requests.beeps.clear();
}

std::vector<HelpCall> RecordedHelp() {
  auto& requests = ui::TheRequests();
  std::lock_guard<std::mutex> guard(requests.lock);
  return requests.help;
}

void ClearRecordedHelp() {
  auto& requests = ui::TheRequests();
  std::lock_guard<std::mutex> guard(requests.lock);
  requests.help.clear();
}

}  // namespace tlm::platform
