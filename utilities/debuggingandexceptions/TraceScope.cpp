// TraceScope: the owner of a traced block's Tracer.
#include "TraceScope.h"

TraceScope::TraceScope() = default;

TraceScope::~TraceScope() = default;

Tracer& TraceScope::InitiateTracing(WCHAR const* file, unsigned int line, WCHAR const* function,
                                    DebugMessageCategories const& categories, DebugMessageCategories const& actions,
                                    WCHAR const* message, bool flag) {
  m_tracer = std::make_unique<Tracer>(file, line, function, categories, actions, message, flag);
  return *m_tracer;
}

void TraceScope::SetExitIdentifier(unsigned int identifier) {
  if (m_tracer) m_tracer->SetExitIdentifier(identifier);
}
