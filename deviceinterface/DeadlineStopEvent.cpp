// DeadlineStopEvent: the watch that sets a request's stop event at a deadline or on the helper's
// own stop event.
#include "DeadlineStopEvent.h"

#include <chrono>

#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"

DeadlineStopEvent::DeadlineStopEvent(HANDLE stopEvent, DownloadDeadline::Clock::time_point end)
    : m_event(CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_done(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  if (!m_event || !m_done) return;
  m_watch = std::thread([this, stopEvent, end] {
    HANDLE const handles[2] = {m_done, stopEvent};
    for (;;) {
      auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(end - DownloadDeadline::Clock::now());
      // Waits are cut into slices that a DWORD holds; a deadline far off waits on in slices.
      DWORD const slice = left.count() <= 0 ? 0 : left.count() > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(left.count());
      DWORD const woken = WaitForMultipleObjects(stopEvent ? 2 : 1, handles, FALSE, slice);
      if (woken == WAIT_OBJECT_0) return;  // the owner is done with the event
      if (woken != WAIT_TIMEOUT || slice == 0 || DownloadDeadline::Clock::now() >= end) break;
    }
    SetEvent(m_event);
  });
}

DeadlineStopEvent::~DeadlineStopEvent() {
  if (m_done) SetEvent(m_done);
  if (m_watch.joinable()) m_watch.join();
  for (HANDLE event : {m_event, m_done})
    if (event) CloseHandle(event);
}
