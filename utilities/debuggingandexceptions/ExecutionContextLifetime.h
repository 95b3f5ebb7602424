// ExecutionContextLifetime: the scope guard that keeps an execution context on a stack while a
// traced function runs.
#pragma once

#include <memory>

#include "ExecutionContextStack.h"

/// Pushes its context when made and pops it when the scope ends, by return or by unwinding.
/// Declared as the first object of a traced function's body.
class ExecutionContextLifetime {
 public:
  /// Takes the context over and pushes it on the calling thread's stack. An empty pointer is
  /// refused with ExceptionAutoPtrNull and nothing is pushed.
  explicit ExecutionContextLifetime(std::unique_ptr<ExecutionContextBase> context);
  /// The same on the given stack, which must outlive the guard.
  ExecutionContextLifetime(ExecutionContextStack& stack, std::unique_ptr<ExecutionContextBase> context);
  /// Pops the top of the stack, then lets its own pointer go.
  ~ExecutionContextLifetime();

  ExecutionContextLifetime(ExecutionContextLifetime const&) = delete;
  ExecutionContextLifetime& operator=(ExecutionContextLifetime const&) = delete;

  /// Diagnostic hook; does nothing.
  void Dump(bool includeMessage) const;

 private:
  ExecutionContextStack& m_stack;
  ExecutionContextStack::ContextPointer m_context;
};
