// Per-thread message queues: posted and sent messages, thread messages, the quit flag, timers,
// registered messages, and the loop calls GetMessageW, PeekMessageW and DispatchMessageW.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>

#include "WindowStore.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::ui {
namespace {

using Clock = std::chrono::steady_clock;

struct Queue;

// A message sent from another thread, waiting for the receiver to handle it.
struct Sent {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;
  std::shared_ptr<Queue> sender;
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  Clock::time_point due;
};

struct Queue {
  DWORD thread = 0;
  std::mutex lock;
  std::condition_variable changed;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<Sent>> sent;
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
  bool dead = false;
};

struct Queues {
  std::mutex lock;
  std::map<DWORD, std::shared_ptr<Queue>> byThread;
  UINT_PTR nextThreadTimer = 0x7FF0;
};

Queues& AllQueues() {
  static auto* queues = new Queues;
  return *queues;
}

std::shared_ptr<Queue> QueueOf(DWORD thread) {
  Queues& queues = AllQueues();
  std::lock_guard<std::mutex> guard(queues.lock);
  auto it = queues.byThread.find(thread);
  return it == queues.byThread.end() ? nullptr : it->second;
}

void Complete(Sent& sent, LRESULT result) {
  std::lock_guard<std::mutex> guard(sent.sender->lock);
  sent.result = result;
  sent.done = true;
  sent.sender->changed.notify_all();
}

// Owns the calling thread's queue; when the thread ends its windows go, and senders waiting on
// it are released with 0.
class QueueHolder {
 public:
  QueueHolder() : queue_(std::make_shared<Queue>()) {
    queue_->thread = ::GetCurrentThreadId();
    Queues& queues = AllQueues();
    std::lock_guard<std::mutex> guard(queues.lock);
    queues.byThread[queue_->thread] = queue_;
  }
  ~QueueHolder() {
    {
      Queues& queues = AllQueues();
      std::lock_guard<std::mutex> guard(queues.lock);
      queues.byThread.erase(queue_->thread);
    }
    std::deque<std::shared_ptr<Sent>> waiting;
    {
      std::lock_guard<std::mutex> guard(queue_->lock);
      queue_->dead = true;
      waiting.swap(queue_->sent);
    }
    for (auto& sent : waiting) Complete(*sent, 0);
    RemoveThreadWindows(queue_->thread);
  }
  std::shared_ptr<Queue> const& Get() const { return queue_; }

 private:
  std::shared_ptr<Queue> queue_;
};

std::shared_ptr<Queue> const& OwnQueue() {
  thread_local QueueHolder holder;
  return holder.Get();
}

// Handles every message sent to this thread so far.
void HandleSent(Queue& queue) {
  for (;;) {
    std::shared_ptr<Sent> sent;
    {
      std::lock_guard<std::mutex> guard(queue.lock);
      if (queue.sent.empty()) return;
      sent = queue.sent.front();
      queue.sent.pop_front();
    }
    Complete(*sent, CallProc(sent->hwnd, sent->message, sent->wParam, sent->lParam));
  }
}

bool InRange(UINT message, UINT first, UINT last) {
  if (first == 0 && last == 0) return true;
  return message >= first && message <= last;
}

// Whether a message is for the filter: any (null), thread messages ((HWND)-1), or a window and
// its children.
bool ForWindow(HWND target, HWND filter) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) return target == nullptr;
  return target == filter || (target && IsChild(filter, target));
}

// Takes the next matching message: posted ones in order, then WM_QUIT, then a due timer.
bool Retrieve(Queue& queue, MSG* out, HWND filter, UINT first, UINT last, bool remove, bool wait) {
  for (;;) {
    HandleSent(queue);
    std::unique_lock<std::mutex> lock(queue.lock);
    if (!queue.sent.empty()) continue;
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
      if (!InRange(it->message, first, last) || !ForWindow(it->hwnd, filter)) continue;
      *out = *it;
      if (remove) queue.posted.erase(it);
      return true;
    }
    bool threadFilter = !filter || filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));
    if (queue.quit && threadFilter && InRange(WM_QUIT, first, last)) {
      *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, ::GetTickCount(), {0, 0}};
      if (remove) queue.quit = false;
      return true;
    }
    Clock::time_point now = Clock::now();
    Clock::time_point next = Clock::time_point::max();
    // Timers of windows that went without DestroyWindow end with them.
    auto& timers = queue.timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [](Timer const& t) { return t.hwnd && !IsWindow(t.hwnd); }),
                 timers.end());
    if (InRange(WM_TIMER, first, last)) {
      for (Timer& timer : queue.timers) {
        if (!ForWindow(timer.hwnd, filter)) continue;
        if (timer.due <= now) {
          *out = MSG{timer.hwnd, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.proc), ::GetTickCount(), {0, 0}};
          if (remove) timer.due = now + std::chrono::milliseconds(timer.elapse);
          return true;
        }
        next = std::min(next, timer.due);
      }
    }
    if (!wait) return false;
    if (next == Clock::time_point::max())
      queue.changed.wait(lock);
    else
      queue.changed.wait_until(lock, next);
  }
}

bool Post(HWND hwnd, DWORD thread, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<Queue> queue = QueueOf(thread);
  if (!queue) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return false;
  }
  std::lock_guard<std::mutex> guard(queue->lock);
  if (queue->dead) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return false;
  }
  queue->posted.push_back(MSG{hwnd, message, wParam, lParam, ::GetTickCount(), {0, 0}});
  queue->changed.notify_all();
  return true;
}

struct RegisteredMessages {
  std::mutex lock;
  std::map<std::u16string, UINT> byName;
  UINT next = 0xC000;
};

}  // namespace

void EnsureQueue() { OwnQueue(); }

void KillWindowTimers(HWND window) {
  DWORD thread = 0;
  if (!ProcAndThread(window, nullptr, &thread)) return;
  std::shared_ptr<Queue> queue = QueueOf(thread);
  if (!queue) return;
  std::lock_guard<std::mutex> guard(queue->lock);
  auto& timers = queue->timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](Timer const& t) { return t.hwnd == window; }), timers.end());
}

}  // namespace tlm::platform::ui

using tlm::platform::ui::OwnQueue;

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (!hWnd) return tlm::platform::ui::Post(nullptr, ::GetCurrentThreadId(), Msg, wParam, lParam) ? TRUE : FALSE;
  DWORD thread = 0;
  if (!tlm::platform::ui::ProcAndThread(hWnd, nullptr, &thread)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return tlm::platform::ui::Post(hWnd, thread, Msg, wParam, lParam) ? TRUE : FALSE;
}

BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (idThread == ::GetCurrentThreadId()) OwnQueue();
  return tlm::platform::ui::Post(nullptr, idThread, Msg, wParam, lParam) ? TRUE : FALSE;
}

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  DWORD thread = 0;
  if (!tlm::platform::ui::ProcAndThread(hWnd, nullptr, &thread)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (thread == ::GetCurrentThreadId()) return tlm::platform::ui::CallProc(hWnd, Msg, wParam, lParam);
  auto receiver = tlm::platform::ui::QueueOf(thread);
  if (!receiver) return 0;
  auto const& own = OwnQueue();
  auto sent = std::make_shared<tlm::platform::ui::Sent>();
  sent->hwnd = hWnd;
  sent->message = Msg;
  sent->wParam = wParam;
  sent->lParam = lParam;
  sent->sender = own;
  {
    std::lock_guard<std::mutex> guard(receiver->lock);
    if (receiver->dead) return 0;
    receiver->sent.push_back(sent);
    receiver->changed.notify_all();
  }
  // While waiting, handle what others send to this thread, so that a receiver that sends back
  // does not deadlock.
  for (;;) {
    tlm::platform::ui::HandleSent(*own);
    std::unique_lock<std::mutex> lock(own->lock);
    if (sent->done) return sent->result;
    if (!own->sent.empty()) continue;
    own->changed.wait(lock);
  }
}

void PostQuitMessage(int nExitCode) {
  auto const& queue = OwnQueue();
  std::lock_guard<std::mutex> guard(queue->lock);
  queue->quit = true;
  queue->quitCode = nExitCode;
  queue->changed.notify_all();
}

BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  if (!lpMsg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (hWnd && hWnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && !IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  tlm::platform::ui::Retrieve(*OwnQueue(), lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true, true);
  return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  if (!lpMsg) return FALSE;
  if (hWnd && hWnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && !IsWindow(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return tlm::platform::ui::Retrieve(*OwnQueue(), lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax,
                                     (wRemoveMsg & PM_REMOVE) != 0, false)
             ? TRUE
             : FALSE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageW(const MSG* lpMsg) {
  if (!lpMsg) return 0;
  if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
    try {
      proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, ::GetTickCount());
    } catch (...) {
    }
    return 0;
  }
  if (!lpMsg->hwnd) return 0;
  return tlm::platform::ui::CallProc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL WaitMessage() {
  MSG message{};
  tlm::platform::ui::Retrieve(*OwnQueue(), &message, nullptr, 0, 0, false, true);
  return TRUE;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  DWORD thread = ::GetCurrentThreadId();
  if (hWnd && !tlm::platform::ui::ProcAndThread(hWnd, nullptr, &thread)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (thread == ::GetCurrentThreadId()) OwnQueue();
  auto queue = tlm::platform::ui::QueueOf(thread);
  if (!queue) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return 0;
  }
  // Windows raises periods below 10 ms to 10 ms.
  UINT elapse = std::max<UINT>(uElapse, 10);
  UINT_PTR id = nIDEvent;
  if (!hWnd) {
    auto& queues = tlm::platform::ui::AllQueues();
    std::lock_guard<std::mutex> guard(queues.lock);
    id = ++queues.nextThreadTimer;
  }
  std::lock_guard<std::mutex> guard(queue->lock);
  auto due = tlm::platform::ui::Clock::now() + std::chrono::milliseconds(elapse);
  auto& timers = queue->timers;
  auto same = std::find_if(timers.begin(), timers.end(), [&](auto const& t) { return t.hwnd == hWnd && t.id == id; });
  if (same != timers.end())
    *same = tlm::platform::ui::Timer{hWnd, id, elapse, lpTimerFunc, due};
  else
    timers.push_back(tlm::platform::ui::Timer{hWnd, id, elapse, lpTimerFunc, due});
  queue->changed.notify_all();
  return hWnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  DWORD thread = ::GetCurrentThreadId();
  if (hWnd && !tlm::platform::ui::ProcAndThread(hWnd, nullptr, &thread)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  auto queue = tlm::platform::ui::QueueOf(thread);
  if (queue) {
    std::lock_guard<std::mutex> guard(queue->lock);
    auto& timers = queue->timers;
    auto it = std::find_if(timers.begin(), timers.end(), [&](auto const& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
    if (it != timers.end()) {
      timers.erase(it);
      return TRUE;
    }
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

UINT RegisterWindowMessageW(LPCWSTR lpString) {
  if (!lpString || !*lpString) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  static auto* registered = new tlm::platform::ui::RegisteredMessages;
  std::lock_guard<std::mutex> guard(registered->lock);
  std::u16string key = tlm::platform::Downcase(tlm::platform::View16(lpString));
  auto it = registered->byName.find(key);
  if (it != registered->byName.end()) return it->second;
  if (registered->next == 0) {  // all 16 384 numbers taken
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  UINT id = registered->next;
  registered->next = id == 0xFFFF ? 0 : id + 1;
  registered->byName.emplace(std::move(key), id);
  return id;
}

DWORD WaitForInputIdle(HANDLE hProcess, DWORD) {
  if (!hProcess || ::GetProcessId(hProcess) == 0) return WAIT_FAILED;
  return 0;
}
