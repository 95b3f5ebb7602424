// TalmoTimingScope: the owner of the worker that times a block.
#include "TalmoTimingScope.h"

TalmoTimingScope::TalmoTimingScope() = default;

TalmoTimingScope::~TalmoTimingScope() = default;

TalmoTimingWorker& TalmoTimingScope::InitiateTiming(DebugMessageManager& manager, WCHAR const* file, unsigned int line,
                                                    WCHAR const* function, DebugMessageCategories const& categories,
                                                    DebugMessageCategories const& actions, WCHAR const* message,
                                                    bool reportStart) {
  auto worker = std::make_unique<TalmoTimingWorker>(manager, file, line, function, categories, actions, message,
                                                    reportStart);
  m_worker = std::move(worker);  // the earlier worker reports its end after the new one's start
  return *m_worker;
}

void TalmoTimingScope::SetMessage(CXString const& message) {
  if (m_worker) m_worker->SetMessage(message);
}

bool TalmoTimingScope::IsTimingInitiated() const { return m_worker != nullptr; }
