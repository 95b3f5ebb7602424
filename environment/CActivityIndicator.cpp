// CActivityIndicator: the dialog templates of the waiting window, its thread, the dialog
// procedure that sizes, places and steps the bar, and stopping from the owner's thread.
#include "CActivityIndicator.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ActivationContext.h"
#include "LibraryAttach.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/ui.h"

namespace {

constexpr UINT_PTR kTimerId = 7;
constexpr WPARAM kClosedByOwner = 8;
constexpr DWORD kReadyWait = 500;
constexpr int kProgressId = 1228;
constexpr int kMessageId = 1229;

// Builds the extended dialog templates 173 (with message line) and 174 (bar only) in memory.
class TemplateWriter {
 public:
  void Word(WORD value) { Bytes(&value, sizeof(value)); }
  void Dword(DWORD value) { Bytes(&value, sizeof(value)); }
  void Text(std::u16string_view text) {
    for (char16_t c : text) Word(static_cast<WORD>(c));
    Word(0);
  }
  void AlignDword() {
    while (bytes_.size() % 4) bytes_.push_back(0);
  }
  void Item(DWORD style, short x, short y, short cx, short cy, DWORD id, std::u16string_view className, WORD ordinal,
            std::u16string_view text) {
    AlignDword();
    Dword(0);  // help id
    Dword(0);  // extended style
    Dword(style);
    for (short v : {x, y, cx, cy}) Word(static_cast<WORD>(v));
    Dword(id);
    if (ordinal) {
      Word(0xFFFF);
      Word(ordinal);
    } else {
      Text(className);
    }
    Text(text);
    Word(0);  // no creation data
  }
  std::vector<DWORD> Aligned() const {
    std::vector<DWORD> out((bytes_.size() + 3) / 4, 0);
    std::memcpy(out.data(), bytes_.data(), bytes_.size());
    return out;
  }

 private:
  void Bytes(const void* data, std::size_t size) {
    auto* p = static_cast<const BYTE*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  std::vector<BYTE> bytes_;
};

std::vector<DWORD> DialogTemplate(bool withMessage) {
  TemplateWriter t;
  t.Word(1);
  t.Word(0xFFFF);
  t.Dword(0);  // help id
  t.Dword(0);  // extended style
  t.Dword(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS);
  t.Word(withMessage ? 2 : 1);
  for (short v : {short(0), short(0), short(202), short(withMessage ? 52 : 31)}) t.Word(static_cast<WORD>(v));
  t.Word(0);  // no menu
  t.Word(0);  // the dialog class
  t.Text(u"_Activity Title");
  t.Word(8);
  t.Word(400);  // weight
  t.Word(0x0100);  // not italic, default character set
  t.Text(u"MS Shell Dlg");
  DWORD control = WS_CHILD | WS_VISIBLE;
  if (withMessage) {
    t.Item(control | WS_BORDER, 10, 31, 182, 14, kProgressId, PROGRESS_CLASSW, 0, u"Progress1");
    t.Item(control | SS_LEFT, 10, 8, 182, 17, kMessageId, {}, 0x0082, u"_Activity Message");
  } else {
    t.Item(control | WS_BORDER, 10, 9, 182, 14, kProgressId, PROGRESS_CLASSW, 0, u"Progress1");
  }
  return t.Aligned();
}

}  // namespace

CActivityIndicator::CActivityIndicator(HWND parent, DWORD flags)
    : m_tickCount(0),
      m_lastPosition(0),
      m_thread(nullptr),
      m_waitCursor(::LoadCursorW(nullptr, IDC_WAIT)),
      m_readyEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_window(nullptr),
      m_interval(0),
      m_range(0),
      m_parent(parent),
      m_flags(flags),
      m_setUp(FALSE) {}

CActivityIndicator::CActivityIndicator(HWND parent, CXString const& title, CXString const& message, DWORD interval,
                                       DWORD range, DWORD flags)
    : CActivityIndicator(parent, flags) {
  StartActivity(title, message, interval, range);
}

CActivityIndicator::~CActivityIndicator() {
  StopActivity();
  if (m_readyEvent) ::CloseHandle(m_readyEvent);
}

void CActivityIndicator::PrepareActivity(CXString const& title, CXString const& message, DWORD interval,
                                         DWORD range) {
  StopActivity();
  m_title = title;
  m_message = message;
  m_interval = interval;
  m_range = range;
  m_tickCount = 0;
  m_lastPosition = 0;
  m_setUp = FALSE;
  if (m_readyEvent) ::ResetEvent(m_readyEvent);
}

void CActivityIndicator::StartActivity(CXString const& title, CXString const& message, DWORD interval, DWORD range) {
  PrepareActivity(title, message, interval, range);
  m_thread = ::CreateThread(nullptr, 0, &CActivityIndicator::ThreadProc, this, 0, nullptr);
}

INT_PTR CActivityIndicator::StartModalActivityWindow(CXString const& title, CXString const& message, DWORD interval,
                                                     DWORD range) {
  PrepareActivity(title, message, interval, range);
  INT_PTR result = RunDialog(m_parent);
  m_window = nullptr;
  // The window is gone: a later StopActivity must not take its readiness for a new window's.
  if (m_readyEvent) ::ResetEvent(m_readyEvent);
  return result;
}

void CActivityIndicator::NextActivity() {
  HWND window = m_window;
  if (window) ::SendMessageW(window, WM_TIMER, kTimerId, 0);
}

void CActivityIndicator::StopActivity() {
  if (m_readyEvent) {
    DWORD ready = ::WaitForSingleObject(m_readyEvent, kReadyWait);
    if (ready != WAIT_OBJECT_0 && m_thread) {
      // Still starting: wait until the window is set up or its thread has ended, so that the
      // close below reaches this window and nothing waits for ever on a thread that failed.
      HANDLE handles[2] = {m_readyEvent, m_thread};
      ::WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    }
  }
  HWND window = m_window;
  if (window) ::SendMessageW(window, WM_CLOSE, kClosedByOwner, 0);
  if (m_parent) ::SetForegroundWindow(m_parent);
  if (m_thread) {
    ::WaitForSingleObject(m_thread, INFINITE);
    ::CloseHandle(m_thread);
    m_thread = nullptr;
  }
  m_window = nullptr;
}

DWORD WINAPI CActivityIndicator::ThreadProc(LPVOID parameter) {
  try {
    static_cast<CActivityIndicator*>(parameter)->RunDialog(nullptr);
  } catch (...) {
    // Nothing leaves the thread procedure.
  }
  return 0;
}

INT_PTR CActivityIndicator::RunDialog(HWND owner) {
  std::vector<DWORD> layout = DialogTemplate(!m_message.IsEmpty());
  TlmbaseActivationScope scope;
  if (!scope.IsActive()) return -1;
  return ::DialogBoxIndirectParamW(GetUtilitiesDllModuleHandle(), reinterpret_cast<LPCDLGTEMPLATEW>(layout.data()),
                                   owner, &CActivityIndicator::WndProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CActivityIndicator::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) ::SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
  auto* self = reinterpret_cast<CActivityIndicator*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return 0;
  try {
    return self->WndProcHandler(window, message, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

INT CActivityIndicator::WndProcHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Initialize(window);
      return 0;
    case WM_TIMER:
      Step(window);
      return 0;
    case WM_WINDOWPOSCHANGING:
      if (m_setUp && lParam) reinterpret_cast<WINDOWPOS*>(lParam)->flags |= SWP_NOMOVE;
      return 0;
    case WM_MOUSEMOVE:
      ::SetCursor(m_waitCursor);
      return 1;
    case WM_CLOSE:
      if (m_interval) ::KillTimer(window, kTimerId);
      ::EndDialog(window, wParam == kClosedByOwner ? static_cast<INT_PTR>(kClosedByOwner) : IDCANCEL);
      return 1;
    default:
      return 0;
  }
}

void CActivityIndicator::Initialize(HWND window) {
  m_window = window;
  RECT own{}, area{};
  ::GetWindowRect(window, &own);
  ::GetWindowRect(m_parent ? m_parent : ::GetDesktopWindow(), &area);
  LONG width = own.right - own.left, height = own.bottom - own.top;
  if (m_flags & kTakeParentPlacement) {
    width = area.right - area.left;
    height = area.bottom - area.top;
  }
  LONG areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
  LONG x = width < areaWidth ? area.left + (areaWidth - width) / 2 : area.left;
  LONG y = height < areaHeight ? area.top + (areaHeight - height) / 2 : area.top;
  ::MoveWindow(window, x, y, width, height, TRUE);
  ::SendDlgItemMessageW(window, kProgressId, PBM_SETRANGE32, 0, static_cast<LPARAM>(m_range));
  ::SendDlgItemMessageW(window, kProgressId, PBM_SETPOS, 0, 0);
  LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
  style = (m_flags & kSystemMenu) ? (style | WS_SYSMENU) : (style & ~static_cast<LONG_PTR>(WS_SYSMENU));
  ::SetWindowLongPtrW(window, GWL_STYLE, style);
  if (m_interval) ::SetTimer(window, kTimerId, m_interval, nullptr);
  ::SetWindowTextW(window, m_title);
  if (!m_message.IsEmpty()) ::SetDlgItemTextW(window, kMessageId, m_message);
  if (m_readyEvent) ::SetEvent(m_readyEvent);
  m_setUp = TRUE;
}

void CActivityIndicator::Step(HWND window) {
  DWORD step = 1;
  if (m_interval) step = ++m_tickCount;
  m_lastPosition = static_cast<DWORD>(::SendDlgItemMessageW(window, kProgressId, PBM_DELTAPOS, step, 0));
  if (m_lastPosition >= m_range) {
    ::SendDlgItemMessageW(window, kProgressId, PBM_SETPOS, m_range ? m_range - 1 : 0, 0);
    ::Sleep(100);
    ::SendDlgItemMessageW(window, kProgressId, PBM_SETPOS, 0, 0);
    m_tickCount = 0;
  }
}
