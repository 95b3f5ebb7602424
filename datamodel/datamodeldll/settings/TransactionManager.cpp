// TransactionManager: begin, end, groups, undo, trimming to the undo depth and the can-undo event.
#include "TransactionManager.h"

#include "DataModelFeatureServices.h"
#include "EventNotification.h"
#include "BasicExecutionContext.h"
#include "ExecutionContextIds.h"
#include "ExecutionContextLifetime.h"
#include "Transactor.h"

TransactionManager::TransactionManager(DataModelFeatureServices& services, unsigned int maximumUndoDepth)
    : m_services(services), m_uiMaximumUndoDepth(maximumUndoDepth) {}

TransactionManager::~TransactionManager() {
  m_groups.clear();
  m_pending.clear();
  // Released here, while the manager is whole: the root tells the manager that it goes.
  m_root = SharedPtr<Transactor>();
}

void TransactionManager::RecordTransactions() {
  if (m_groups.empty()) {
    m_bRecording = true;
    BeginGroupTransaction();
  }
  DetermineCanUndo();
  ActivateInactiveTransactors();
}

void TransactionManager::BeginTransaction() {
  if (!m_bRecording) return;
  TransactionGroup& top = Top();
  if (!top.m_status.IsOpen())
    top.m_transactions.emplace_back(new Transaction(m_services.GetFeatureChangeObserverManagerRef()));
  top.m_status.BeginTransactionRequested();
  DetermineCanUndo();
  ActivateInactiveTransactors();
}

void TransactionManager::EndTransaction(bool keepChanges) {
  if (!m_bRecording || m_groups.empty() || !Top().m_status.IsOpen()) return;
  TransactionGroup& top = Top();
  top.m_status.EndTransactionRequested(keepChanges);
  if (top.m_status.IsOpen()) return;
  const std::size_t limit = m_uiMaximumUndoDepth + (m_groups.size() > 1 ? 1 : 0);
  if (top.m_transactions.back().Get()->IsEmpty()) {
    top.m_transactions.pop_back();
  } else if (!top.m_status.KeepChanges()) {
    DetermineCanUndo();
    UndoLastTransaction();
  } else if (top.m_transactions.size() > limit) {
    if (m_groups.size() == 1) {
      top.m_transactions.front().Get()->DiscardOldestBackups();
      top.m_transactions.erase(top.m_transactions.begin());
    } else {
      top.m_transactions[0].Get()->PushTransactionContents(*top.m_transactions[1].Get());
      top.m_transactions.erase(top.m_transactions.begin() + 1);
    }
  }
  Top().m_status.Reset();
  DetermineCanUndo();
}

void TransactionManager::BeginGroupTransaction() {
  if (!m_bRecording) return;
  m_groups.emplace_back();
  DetermineCanUndo();
}

void TransactionManager::EndGroupTransaction(bool keepChanges) {
  if (!m_bRecording) return;
  if (m_groups.size() > 1 && !Top().m_status.IsOpen()) {
    TransactionGroup& below = m_groups[m_groups.size() - 2];
    if (!below.m_status.IsOpen())
      below.m_transactions.emplace_back(new Transaction(m_services.GetFeatureChangeObserverManagerRef()));
    below.m_status.BeginTransactionRequested();
    Transaction& target = *below.m_transactions.back().Get();
    for (SharedPtr<Transaction> const& transaction : Top().m_transactions)
      target.PushTransactionContents(*transaction.Get());
    m_groups.pop_back();
    EndTransaction(keepChanges);
  }
  DetermineCanUndo();
}

void TransactionManager::UndoLastTransaction() {
  ExecutionContextLifetime context(std::make_unique<BasicExecutionContext>(
      ECIE_UNDO_LAST_TRANSACTION, CXString(__FILE__), CXString(u"TransactionManager::UndoLastTransaction"), __LINE__,
      false, CXString()));
  if (!m_bRecording) return;
  if (m_bCanUndo) {
    m_bRecording = false;
    // Held here: observers told of the restore may begin transactions of their own.
    SharedPtr<Transaction> last = Top().m_transactions.back();
    Top().m_transactions.pop_back();
    try {
      last.Get()->RestoreTransactorStates();
    } catch (...) {
      // The states are back before the observers hear of it; an observer that throws must not
      // leave the manager without recording, nor claiming an undo it no longer holds.
      m_bRecording = true;
      Top().m_status.Reset();
      DetermineCanUndo();
      throw;
    }
    m_bRecording = true;
    Top().m_status.Reset();
  }
  DetermineCanUndo();
  ActivateInactiveTransactors();
  Dump();
}

void TransactionManager::RecordTransactorState(Transactor& transactor) {
  if (!m_bRecording || m_groups.empty() || Top().m_transactions.empty()) return;
  Top().m_transactions.back().Get()->RecordTransactorState(transactor);
}

void TransactionManager::TransactorDestroyed(Transactor const& transactor) {
  m_pending.erase(const_cast<Transactor*>(&transactor));
  for (TransactionGroup& group : m_groups) {
    for (SharedPtr<Transaction>& transaction : group.m_transactions) transaction.Get()->TransactorDestroyed(transactor);
  }
}

void TransactionManager::PostTransactorForDelayedActivation(Transactor& transactor) {
  // Kept while nothing is recorded too: an item added before recording began must take part
  // once it begins, or no change below it could ever be undone.
  m_pending.insert(&transactor);
}

void TransactionManager::DetermineCanUndo() {
  const bool canUndo = !m_groups.empty() && !Top().m_transactions.empty() && !Top().m_status.IsOpen();
  if (canUndo == m_bCanUndo) return;
  m_bCanUndo = canUndo;
  m_services.ProcessEvent(EventNotification(EventId(DataModelIds::EVENT_SETTINGS_UNDO_STATE_CHANGED)));
}

void TransactionManager::ActivateInactiveTransactors() {
  std::set<Transactor*> pending;
  pending.swap(m_pending);
  for (Transactor* transactor : pending) transactor->ProcessParentTransactorChange(transactor->GetParentTransactorPtr());
}
