// WorkerUnderLoop: a piece of work on a thread of its own while the calling thread keeps
// iterating its GLib main context (timers, redraws, accessibility), and the calls the worker
// hands back to that thread (a message box) while it waits for their answer.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <glib.h>

namespace faxbook::gtk {

class WorkerUnderLoop {
 public:
  /// The context the caller iterates while the work runs (null: the default one).
  explicit WorkerUnderLoop(GMainContext* context = nullptr);
  WorkerUnderLoop(WorkerUnderLoop const&) = delete;
  WorkerUnderLoop& operator=(WorkerUnderLoop const&) = delete;

  /// Runs `work` on a new thread and iterates the context until it has ended; answers the
  /// work's result and rethrows what it threw. When no thread can be started the work runs on
  /// the calling thread. Once only.
  bool Run(std::function<bool()> const& work);
  /// From another thread while Run iterates: runs `call` on the iterating thread and answers
  /// its result once it has run. Nothing (and `call` is not run) before Run started or once
  /// it ended, or from the iterating thread itself.
  std::optional<int> OnLoop(std::function<int()> const& call);
  /// The worker whose work runs on the calling thread; null on any other thread.
  static WorkerUnderLoop* OfThisThread();

 private:
  struct Request {
    std::function<int()> const* call;
    int answer = 0;
    bool answered = false;
  };
  /// Runs the waiting requests; the lock is held on entry and on return.
  void Answer(std::unique_lock<std::mutex>& lock);

  GMainContext* m_pContext;
  std::mutex m_mutex;
  std::condition_variable m_answered;
  std::deque<Request*> m_oRequests;
  bool m_bRunning = false;   // the worker was started and the loop serves requests
  bool m_bWorkDone = false;  // the worker has ended
  std::thread::id m_oLoopThread;
};

}  // namespace faxbook::gtk
