// TalmoTimingScope: measures the block it lives in through at most one TalmoTimingWorker.
#pragma once

#include <memory>

#include "CXString.h"
#include "DebugMessageCategories.h"
#include "TalmoTimingWorker.h"
#include "tlmwin/types.h"

class DebugMessageManager;

/// A scope object: empty until InitiateTiming; its end destroys the worker, which reports the end.
class TalmoTimingScope {
 public:
  TalmoTimingScope();
  ~TalmoTimingScope();
  TalmoTimingScope(TalmoTimingScope const&) = delete;
  TalmoTimingScope& operator=(TalmoTimingScope const&) = delete;

  /// Starts a new worker (which reports its start), then ends the earlier one, if any; answers
  /// the new worker.
  TalmoTimingWorker& InitiateTiming(DebugMessageManager& manager, WCHAR const* file, unsigned int line,
                                    WCHAR const* function, DebugMessageCategories const& categories,
                                    DebugMessageCategories const& actions, WCHAR const* message, bool reportStart);
  /// Replaces the worker's message when there is a worker.
  void SetMessage(CXString const& message);
  /// Whether a worker exists.
  bool IsTimingInitiated() const;

 private:
  std::unique_ptr<TalmoTimingWorker> m_worker;
};
