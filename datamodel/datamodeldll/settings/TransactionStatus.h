// TransactionStatus: the open count and keep flag of one group of transactions.
#pragma once

#include <cstdint>

#include "CXString.h"

/// Counts the BeginTransaction calls in play; once an end asks to undo, the group undoes.
class TransactionStatus {
 public:
  TransactionStatus() = default;
  TransactionStatus(TransactionStatus const& other) = default;
  TransactionStatus& operator=(TransactionStatus const& other) = default;
  virtual ~TransactionStatus() = default;

  bool IsOpen() const { return m_uiOpenCount != 0; }
  std::uint32_t GetOpenCount() const { return m_uiOpenCount; }
  void BeginTransactionRequested() { ++m_uiOpenCount; }
  /// One end: the count goes down, and a request to undo sticks until the reset.
  void EndTransactionRequested(bool keepChanges);
  bool KeepChanges() const { return m_bKeep; }
  void Reset() {
    m_uiOpenCount = 0;
    m_bKeep = true;
  }

  virtual CXString GetDumpDisplayString() const;
  virtual void Dump() const {}

 private:
  std::uint32_t m_uiOpenCount = 0;
  bool m_bKeep = true;
};
