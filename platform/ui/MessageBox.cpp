// Message boxes and session messages: MessageBoxW and WTSSendMessageW over the process's dialog
// host, the log host and the recording host of tests.
#include <cstdio>
#include <string>
#include <utility>

#include "tlmwin/errors.h"
#include "tlmwin/ui.h"
#include "tlmwin/unicode.h"

namespace tlm::platform {
namespace {

struct HostState {
  std::mutex lock;
  std::shared_ptr<IMessageBoxHost> host;
};

// Never destroyed, so that boxes shown while the process ends still find a host.
HostState& State() {
  static HostState* state = new HostState;
  return *state;
}

// The host of a process without one set. Every process gets the log host until a terminal
// host exists; then an interactive process will get that one.
std::shared_ptr<IMessageBoxHost> DefaultHost() {
  static auto* host = new std::shared_ptr<IMessageBoxHost>(std::make_shared<LogMessageBoxHost>());
  return *host;
}

// One line of log text: line breaks and other control characters become blanks.
std::string OneLine(std::u16string_view text) {
  std::u16string line(text);
  for (auto& c : line)
    if (c < 0x20 || c == 0x7F) c = u' ';
  return Utf16ToUtf8(line);
}

// The first `bytes` / 2 units of a counted text, cut at a terminator that comes earlier.
std::u16string_view CountedText(const WCHAR* text, DWORD bytes) {
  if (!text) return {};
  std::size_t units = bytes / 2;
  std::size_t n = 0;
  while (n < units && text[n] != 0) ++n;
  return std::u16string_view(text, n);
}

}  // namespace

void SetMessageBoxHost(std::shared_ptr<IMessageBoxHost> host) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().host = std::move(host);
}

std::shared_ptr<IMessageBoxHost> GetMessageBoxHost() {
  {
    std::lock_guard<std::mutex> guard(State().lock);
    if (State().host) return State().host;
  }
  return DefaultHost();
}

std::vector<int> MessageBoxButtons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK: return {IDOK};
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {};
  }
}

int DefaultButtonId(UINT type) {
  std::vector<int> buttons = MessageBoxButtons(type);
  if (buttons.empty()) return 0;
  std::size_t index = (type & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

int LogMessageBoxHost::Show(HWND, std::u16string_view text, std::u16string_view caption, UINT type) {
  std::string line = "tlm: " + OneLine(caption) + ": " + OneLine(text) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  return DefaultButtonId(type);
}

int RecordingMessageBoxHost::Show(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) {
  std::lock_guard<std::mutex> guard(lock_);
  calls_.push_back(Call{owner, std::u16string(text), std::u16string(caption), type});
  if (answers_.empty()) return DefaultButtonId(type);
  int answer = answers_.front();
  answers_.erase(answers_.begin());
  return answer;
}

void RecordingMessageBoxHost::Script(std::vector<int> answers) {
  std::lock_guard<std::mutex> guard(lock_);
  answers_.insert(answers_.end(), answers.begin(), answers.end());
}

std::vector<RecordingMessageBoxHost::Call> RecordingMessageBoxHost::Calls() const {
  std::lock_guard<std::mutex> guard(lock_);
  return calls_;
}

void RecordingMessageBoxHost::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  calls_.clear();
  answers_.clear();
}

ScopedRecordingMessageBoxHost::ScopedRecordingMessageBoxHost()
    : host_(std::make_shared<RecordingMessageBoxHost>()) {
  std::lock_guard<std::mutex> guard(State().lock);
  previous_ = std::exchange(State().host, host_);
}

ScopedRecordingMessageBoxHost::~ScopedRecordingMessageBoxHost() { SetMessageBoxHost(std::move(previous_)); }

}  // namespace tlm::platform

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  if (hWnd && !IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (tlm::platform::MessageBoxButtons(uType).empty()) {
    SetLastError(ERROR_INVALID_MSGBOX_STYLE);
    return 0;
  }
  try {
    std::u16string_view caption = lpCaption ? tlm::platform::View16(lpCaption) : std::u16string_view(u"Error");
    return tlm::platform::GetMessageBoxHost()->Show(hWnd, tlm::platform::View16(lpText), caption, uType);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

BOOL WTSSendMessageW(HANDLE hServer, DWORD SessionId, LPWSTR pTitle, DWORD TitleLength, LPWSTR pMessage,
                     DWORD MessageLength, DWORD Style, DWORD Timeout, DWORD* pResponse, BOOL bWait) {
  // The layer has one session, the process's own; every session id reaches it.
  if (hServer != WTS_CURRENT_SERVER_HANDLE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!pResponse || (!pTitle && TitleLength) || (!pMessage && MessageLength) ||
      tlm::platform::MessageBoxButtons(Style).empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  try {
    int answer = tlm::platform::GetMessageBoxHost()->Show(nullptr, tlm::platform::CountedText(pMessage, MessageLength),
                                                          tlm::platform::CountedText(pTitle, TitleLength), Style);
    *pResponse = bWait ? static_cast<DWORD>(answer) : static_cast<DWORD>(IDASYNC);
    return TRUE;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
