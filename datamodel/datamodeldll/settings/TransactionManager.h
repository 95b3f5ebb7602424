// TransactionManager: the stack of transaction groups of a data model, the undo depth, the
// can-undo state with its event, and the transactors waiting for activation.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "SharedPtr.h"
#include "Transaction.h"
#include "TransactionStatus.h"

class DataModelFeatureServices;
class Transactor;

/// One level of the stack: its transactions, oldest first, and its status.
struct TransactionGroup {
  std::vector<SharedPtr<Transaction>> m_transactions;
  TransactionStatus m_status;
};

/// Records nothing until RecordTransactions; then every change joins the newest transaction.
class TransactionManager {
 public:
  /// The data model passes 1 as the depth.
  TransactionManager(DataModelFeatureServices& services, unsigned int maximumUndoDepth);
  virtual ~TransactionManager();
  TransactionManager(TransactionManager const&) = delete;
  TransactionManager& operator=(TransactionManager const&) = delete;

  /// Starts recording; again, it only re-evaluates the can-undo state.
  void RecordTransactions();
  bool IsRecording() const { return m_bRecording; }
  void BeginTransaction();
  /// The outermost end keeps, or undoes, the changes.
  void EndTransaction(bool keepChanges);
  void BeginGroupTransaction();
  /// Folds the group into one transaction of the group below.
  void EndGroupTransaction(bool keepChanges);
  void UndoLastTransaction();
  bool CanUndo() const { return m_bCanUndo; }

  /// Backs up the transactor in the newest transaction of the top group, when recording.
  void RecordTransactorState(Transactor& transactor);
  /// Forgets the transactor everywhere.
  void TransactorDestroyed(Transactor const& transactor);
  /// The transactor takes part after the next BeginTransaction or undo.
  void PostTransactorForDelayedActivation(Transactor& transactor);
  /// Keeps the root of the transactor tree alive.
  void SetRootTransactor(SharedPtr<Transactor> const& root) { m_root = root; }

  std::size_t GetNumberOfGroups() const { return m_groups.size(); }
  virtual void Dump() const {}

 private:
  void DetermineCanUndo();
  void ActivateInactiveTransactors();
  TransactionGroup& Top() { return m_groups.back(); }

  DataModelFeatureServices& m_services;
  std::vector<TransactionGroup> m_groups;
  bool m_bRecording = false;
  unsigned int m_uiMaximumUndoDepth;
  bool m_bCanUndo = false;
  SharedPtr<Transactor> m_root;
  std::set<Transactor*> m_pending;
};
