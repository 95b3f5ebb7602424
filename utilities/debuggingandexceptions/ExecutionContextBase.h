// ExecutionContextBase: one record of what a thread is doing (operation id, place, message), and
// ExecutionContextBaseCompare, the policy with which shared pointers to contexts compare.
#pragma once

#include <memory>

#include "CXString.h"
#include "ExecutionContextIds.h"

class CriticalResource;

/// The abstract execution context. Its concrete kind is BasicExecutionContext.
class ExecutionContextBase {
 public:
  ExecutionContextBase(int contextId, CXString const& file, CXString const& function, int line,
                       bool locationEmbeddedInMsg, CXString const& message);
  virtual ~ExecutionContextBase();

  /// A new single-owner copy of this context.
  virtual std::unique_ptr<ExecutionContextBase> Clone() const = 0;
  /// True when `other` is of the same kind and equal in every field.
  virtual bool IsEqual(ExecutionContextBase const& other) const = 0;
  /// Order by id, then file, then line.
  virtual bool LessThan(ExecutionContextBase const& other) const = 0;
  /// The one-line display text; `includeMessage` asks for the message.
  virtual CXString GetDumpDisplayString(bool includeMessage) const = 0;
  /// Diagnostic hook; does nothing.
  virtual void Dump(bool includeMessage) const = 0;

  int GetExecutionContextIdType() const { return m_contextId; }
  CXString const& GetFileWhereConstructed() const { return m_file; }
  CXString const& GetFunctionWhereConstructed() const { return m_function; }
  unsigned int GetLineNumWhereConstructed() const { return m_line; }
  bool IsLocationEmbeddedInMsg() const { return m_locationEmbeddedInMsg; }
  /// The message of the context (may be empty).
  CXString const& GetMessageW() const { return m_message; }

  /// The table name of this context's id, with or without the "ECIE_" prefix.
  CXString GetContextDebugDisplayString(bool withPrefix) const;
  /// Where the context was made: "function line N" for a qualified function, else "file, function line N".
  CXString GetSingleLineLocationString() const;

  /// The table name of any id, with or without its prefix; the empty text for an id not in the table.
  static CXString GetDebugDisplayString(int contextId, bool withPrefix, bool unused);
  /// True for the ids of real operations, 31500 to 31646.
  static bool AssertValidContextIdType(int contextId);

 protected:
  ExecutionContextBase(ExecutionContextBase const& other);
  ExecutionContextBase& operator=(ExecutionContextBase const& other);
  bool operator==(ExecutionContextBase const& other) const;
  bool operator<(ExecutionContextBase const& other) const;

 private:
  /// Guards the id-to-name map, which is built on the first name request.
  static CriticalResource m_soStringMapResource;

  int m_contextId;
  CXString m_file;
  CXString m_function;
  unsigned int m_line;
  bool m_locationEmbeddedInMsg;
  CXString m_message;
};

/// Comparison policy of SharedPtr<ExecutionContextBase, ...>: compares the contexts through their
/// virtual IsEqual and LessThan, never the pointer values. Both pointees must exist.
struct ExecutionContextBaseCompare {
  static bool IsEqual(ExecutionContextBase const* left, ExecutionContextBase const* right) {
    return left->IsEqual(*right);
  }
  static bool IsLess(ExecutionContextBase const* left, ExecutionContextBase const* right) {
    return left->LessThan(*right);
  }
};
