// ExceptionWrongThread: a data model was called from another thread than the one that built it.
// A model's identifiers live in its thread's dictionaries, so such a call cannot be served.
#pragma once

#include "ExceptionClasses.h"

/// One of the family as an application failure (015:000): the caller broke the model's rule,
/// and whoever catches the family or application failures sees it. The location names the
/// facade function that was called.
class ExceptionWrongThread : public ExceptionApplicationFailure {
 public:
  using ExceptionApplicationFailure::ExceptionApplicationFailure;
};

/// A new ExceptionWrongThread made like its constructor; nothing else happens.
inline ExceptionWrongThread GetExceptionWrongThread(CXString const& message, CXString const& file, int line,
                                                    CXString const& function, ExecutionContextStack const* stack) {
  return ExceptionWrongThread(message, file, line, function, stack);
}
