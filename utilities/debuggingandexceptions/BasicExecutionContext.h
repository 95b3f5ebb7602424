// BasicExecutionContext: the kind of execution context that traced functions create.
#pragma once

#include <memory>

#include "ExecutionContextBase.h"

/// An execution context with the fields of ExecutionContextBase and nothing more.
class BasicExecutionContext : public ExecutionContextBase {
 public:
  BasicExecutionContext(int contextId, CXString const& file, CXString const& function, int line,
                        bool locationEmbeddedInMsg, CXString const& message);
  BasicExecutionContext(BasicExecutionContext const& other);
  BasicExecutionContext& operator=(BasicExecutionContext const& other);
  ~BasicExecutionContext() override;

  /// True only when id, file, function, line, flag and message are all equal (case-sensitive).
  bool operator==(BasicExecutionContext const& other) const;
  /// By id, then file (code units), then line; function, flag and message take no part.
  bool operator<(BasicExecutionContext const& other) const;

  std::unique_ptr<ExecutionContextBase> Clone() const override;
  bool IsEqual(ExecutionContextBase const& other) const override;
  bool LessThan(ExecutionContextBase const& other) const override;
  CXString GetDumpDisplayString(bool includeMessage) const override;
  void Dump(bool includeMessage) const override;
};
