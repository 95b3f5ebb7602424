// TraceScope: the scope object that holds at most one Tracer for a traced block.
#pragma once

#include <memory>

#include "DebugMessageCategories.h"
#include "Tracer.h"
#include "tlmwin/types.h"

/// Empty until InitiateTracing; deletes its tracer at its end.
class TraceScope {
 public:
  TraceScope();
  ~TraceScope();
  TraceScope(TraceScope const&) = delete;
  TraceScope& operator=(TraceScope const&) = delete;

  /// Makes a new tracer, deletes the earlier one, and answers the new one.
  Tracer& InitiateTracing(WCHAR const* file, unsigned int line, WCHAR const* function,
                          DebugMessageCategories const& categories, DebugMessageCategories const& actions,
                          WCHAR const* message, bool flag);
  /// Forwarded to the tracer when there is one.
  void SetExitIdentifier(unsigned int identifier);

 private:
  std::unique_ptr<Tracer> m_tracer;
};
