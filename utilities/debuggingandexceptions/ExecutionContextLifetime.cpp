// ExecutionContextLifetime: pushes a context for the length of a scope and pops it at its end.
#include "ExecutionContextLifetime.h"

#include <utility>

#include "ExceptionClasses.h"
#include "UtilitiesDllPerThreadStorage.h"

namespace {

// The shared pointer that takes the context over; an empty context is refused before anything is pushed.
ExecutionContextStack::ContextPointer Adopt(std::unique_ptr<ExecutionContextBase> context,
                                            ExecutionContextStack const& stack) {
  if (!context)
    throw GetExceptionAutoPtrNull(CXString(), CXString(u"" __FILE__), __LINE__,
                                  CXString(u"ExecutionContextLifetime::ExecutionContextLifetime"), &stack);
  return ExecutionContextStack::ContextPointer(context.release(), true);
}

}  // namespace

ExecutionContextLifetime::ExecutionContextLifetime(std::unique_ptr<ExecutionContextBase> context)
    : ExecutionContextLifetime(UtilitiesDllPerThreadStorage::GetExecutionContextStack(), std::move(context)) {}

ExecutionContextLifetime::ExecutionContextLifetime(ExecutionContextStack& stack,
                                                   std::unique_ptr<ExecutionContextBase> context)
    : m_stack(stack), m_context(Adopt(std::move(context), stack)) {
  m_stack.PushContext(m_context);
}

ExecutionContextLifetime::~ExecutionContextLifetime() { m_stack.PopContext(m_context); }

void ExecutionContextLifetime::Dump(bool) const {}
