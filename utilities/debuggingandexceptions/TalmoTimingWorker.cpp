// TalmoTimingWorker: the start and end reports of one timed operation.
#include "TalmoTimingWorker.h"

#include "DebugMessageManager.h"
#include "tlmwin/kernel.h"

TalmoTimingWorker::TalmoTimingWorker(DebugMessageManager& manager, WCHAR const* file, unsigned int line,
                                     WCHAR const* function, DebugMessageCategories const& categories,
                                     DebugMessageCategories const& actions, WCHAR const* message, bool reportStart)
    : m_manager(manager),
      m_file(file),
      m_line(line),
      m_function(function),
      m_categories(categories),
      m_actions(actions),
      m_message(message),
      m_startTickCount(GetTickCount()),
      m_raisedTimingLevel(manager.IsMainThread()) {
  m_manager.NotifyTimingScopeStarted(m_startTickCount, m_categories, m_actions, m_message, m_file, m_line, m_function,
                                     reportStart);
}

TalmoTimingWorker::~TalmoTimingWorker() {
  // The start raised the level on the main thread whatever the configuration said; the end must
  // lower it even when it reports nothing, or every later level would be off by one.
  if (m_manager.IsPerformanceMeasurementEnabledByConfiguration()) {
    m_manager.NotifyTimingScopeEnded(m_startTickCount, GetTickCount(), m_categories, m_actions, m_message, m_file,
                                     m_line, m_function);
  } else if (m_raisedTimingLevel) {
    m_manager.DecrementTimingLevel();
  }
}

void TalmoTimingWorker::SetMessage(CXString const& message) { m_message = message; }
