// TalmoTimingWorker: one timed operation, reported at its start and its end through the
// debug-message manager.
#pragma once

#include "CXString.h"
#include "DebugMessageCategories.h"
#include "tlmwin/types.h"

class DebugMessageManager;

/// Takes the start tick count and reports the start when made; reports the end when destroyed
/// (only while performance measurement is enabled). Its end always lowers the timing level its
/// start raised. Not copyable.
class TalmoTimingWorker {
 public:
  /// Copies the arguments, takes the start tick and calls NotifyTimingScopeStarted.
  TalmoTimingWorker(DebugMessageManager& manager, WCHAR const* file, unsigned int line, WCHAR const* function,
                    DebugMessageCategories const& categories, DebugMessageCategories const& actions,
                    WCHAR const* message, bool reportStart);
  /// Takes the end tick and calls NotifyTimingScopeEnded when measurement is enabled.
  ~TalmoTimingWorker();
  TalmoTimingWorker(TalmoTimingWorker const&) = delete;
  TalmoTimingWorker& operator=(TalmoTimingWorker const&) = delete;

  /// Replaces the message that the end reports.
  void SetMessage(CXString const& message);

 private:
  DebugMessageManager& m_manager;
  CXString m_file;
  unsigned int m_line;
  CXString m_function;
  DebugMessageCategories m_categories;
  DebugMessageCategories m_actions;
  CXString m_message;
  DWORD m_startTickCount;
  bool m_raisedTimingLevel;
};
