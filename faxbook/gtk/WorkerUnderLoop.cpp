// WorkerUnderLoop: the worker thread, the iteration of the caller's context until it ends, and
// the calls handed back to the iterating thread.
#include "WorkerUnderLoop.h"

#include <exception>
#include <system_error>
#include <thread>

namespace faxbook::gtk {

namespace {
// Set on a worker thread for as long as its work runs (the worker object outlives it).
thread_local WorkerUnderLoop* tWorkerOfThisThread = nullptr;
}  // namespace

WorkerUnderLoop* WorkerUnderLoop::OfThisThread() { return tWorkerOfThisThread; }

WorkerUnderLoop::WorkerUnderLoop(GMainContext* context)
    : m_pContext(context ? context : g_main_context_default()) {}

bool WorkerUnderLoop::Run(std::function<bool()> const& work) {
  bool result = false;
  std::exception_ptr failure;
  std::thread worker;
  {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_bRunning = true;
    m_oLoopThread = std::this_thread::get_id();
  }
  try {
    worker = std::thread([&] {
      tWorkerOfThisThread = this;
      try {
        result = work();
      } catch (...) {
        failure = std::current_exception();
      }
      tWorkerOfThisThread = nullptr;
      {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_bWorkDone = true;
      }
      // The iteration below may be waiting in its poll: it wakes and sees the end.
      g_main_context_wakeup(m_pContext);
    });
  } catch (std::system_error const&) {
    // No thread to be had: the work runs here, the window shown but still meanwhile.
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      Answer(lock);
      m_bRunning = false;
    }
    return work();
  }
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    Answer(lock);
    if (m_bWorkDone) break;
    lock.unlock();
    g_main_context_iteration(m_pContext, TRUE);
    lock.lock();
  }
  // Requests of other threads that came in meanwhile are answered; later ones get nothing.
  Answer(lock);
  m_bRunning = false;
  lock.unlock();
  worker.join();
  if (failure) std::rethrow_exception(failure);
  return result;
}

void WorkerUnderLoop::Answer(std::unique_lock<std::mutex>& lock) {
  while (!m_oRequests.empty()) {
    Request* request = m_oRequests.front();
    m_oRequests.pop_front();
    lock.unlock();
    int answer = (*request->call)();
    lock.lock();
    request->answer = answer;
    request->answered = true;
    m_answered.notify_all();
  }
}

std::optional<int> WorkerUnderLoop::OnLoop(std::function<int()> const& call) {
  Request request{&call};
  std::unique_lock<std::mutex> lock(m_mutex);
  if (!m_bRunning || std::this_thread::get_id() == m_oLoopThread) return std::nullopt;
  m_oRequests.push_back(&request);
  g_main_context_wakeup(m_pContext);
  m_answered.wait(lock, [&] { return request.answered; });
  return request.answer;
}

}  // namespace faxbook::gtk
