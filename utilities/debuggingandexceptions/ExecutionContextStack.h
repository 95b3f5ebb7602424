// ExecutionContextStack: the stack of execution contexts of one thread, oldest first.
#pragma once

#include <cstdint>
#include <vector>

#include "CXString.h"
#include "ExecutionContextBase.h"
#include "SharedPtr.h"

/// A thread's traced operations. Copies share the contexts (their counts rise); nothing is cloned.
/// A stack belongs to one thread and has no lock.
class ExecutionContextStack {
 public:
  using ContextPointer = SharedPtr<ExecutionContextBase, ExecutionContextBaseCompare>;

  ExecutionContextStack();
  ExecutionContextStack(ExecutionContextStack const& other);
  ExecutionContextStack& operator=(ExecutionContextStack const& other);
  ~ExecutionContextStack();

  /// Puts a copy of the pointer on top.
  void PushContext(ContextPointer context);
  /// Removes the top entry, if any; `context` is not compared with it.
  void PopContext(ContextPointer context);

  /// The number of entries.
  int GetDepth() const;

  /// A header with the thread id and depth, then one indented line per entry, oldest first.
  CXString GetMultiLineDisplayString(bool includeMessages) const;
  /// The top entry's display text, or "<No Context>".
  CXString GetMostRecentContextDisplayString(bool includeMessage) const;

  /// Diagnostic hooks; do nothing.
  void Dump(bool includeMessages) const;
  void Dump(CXString const& title, CXString const& prefix, bool includeMessages, std::uint64_t categories) const;

 private:
  std::vector<ContextPointer> m_entries;
};
