// TransactionRef: opening and closing one transaction or group.
#include "TransactionRef.h"

#include "TransactionManager.h"

// The kind is remembered so that Close ends what was begun here.
TransactionRef::TransactionRef(TransactionManager& manager, bool group) : m_manager(manager), m_bGroup(group) {
  if (m_bGroup) {
    m_manager.BeginGroupTransaction();
  } else {
    m_manager.BeginTransaction();
  }
}

void TransactionRef::Close(bool keepChanges) {
  if (m_bClosed) return;
  if (m_bGroup) {
    m_manager.EndGroupTransaction(keepChanges);
  } else {
    m_manager.EndTransaction(keepChanges);
  }
  // Set after the manager returns, so an end that throws leaves the handle unclosed.
  m_bClosed = true;
}
