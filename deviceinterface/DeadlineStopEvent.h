// DeadlineStopEvent: an event that is set when a helper's stop event is, or when a deadline
// passes, so that a request that looks only at a stop event also ends by the deadline.
#pragma once

#include <thread>

#include "DownloadDeadline.h"
#include "tlmwin/types.h"

/// Owns its event and the thread that sets it; both go with the object.
class DeadlineStopEvent {
 public:
  /// Watches `stopEvent` (may be null) until `end`.
  DeadlineStopEvent(HANDLE stopEvent, DownloadDeadline::Clock::time_point end);
  ~DeadlineStopEvent();
  DeadlineStopEvent(DeadlineStopEvent const&) = delete;
  DeadlineStopEvent& operator=(DeadlineStopEvent const&) = delete;

  /// The event to hand to a request: set by the stop event or at the deadline.
  HANDLE Get() const { return m_event; }

 private:
  HANDLE m_event = nullptr;
  HANDLE m_done = nullptr;  // set by the destructor: the watch ends
  std::thread m_watch;
};
