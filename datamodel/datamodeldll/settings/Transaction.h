// Transaction: the record of one transaction: the transactors it changed, in the order of
// recording, whose backup chains hold their states from before.
#pragma once

#include <vector>

#include "SharedPtr.h"

class FeatureChangeObserverManager;
class Transactor;

/// Entries never own their transactor; a destroyed transactor leaves an empty entry.
class Transaction final {
 public:
  explicit Transaction(FeatureChangeObserverManager& observers);
  ~Transaction();
  Transaction(Transaction const&) = delete;
  Transaction& operator=(Transaction const&) = delete;

  /// No entries (emptied ones still count).
  bool IsEmpty() const { return m_changed.empty(); }
  /// Backs up an attribute's state before its first change in this transaction (every
  /// first-level change for lists).
  void RecordTransactorState(Transactor& transactor);
  /// Puts every recorded attribute back as it was, newest entry first, and announces the
  /// restored paths as value changes of the current settings.
  void RestoreTransactorStates();
  /// Cuts the oldest version off each recorded transactor's chain.
  void DiscardOldestBackups();
  void TransactorDestroyed(Transactor const& transactor);
  /// Appends the other transaction's entries.
  void PushTransactionContents(Transaction const& other);
  virtual void Dump() const {}

 private:
  FeatureChangeObserverManager& m_observers;
  std::vector<SharedPtr<Transactor>> m_changed;
};
