// FeatureRefTransaction: open, deliver and keep, or undo when the change failed.
#include "FeatureRefTransaction.h"

#include "DataModelFeatureServices.h"
#include "TransactionRef.h"

FeatureRefTransaction::FeatureRefTransaction(DataModelFeatureServices& services)
    : m_services(services), m_pTransaction(services.GetOpenTransactionRef()) {}

FeatureRefTransaction::~FeatureRefTransaction() {
  if (!m_pTransaction || m_pTransaction->IsClosed()) return;
  // An exception is already on its way out; a second one from the undo must not replace it.
  try {
    m_pTransaction->Close(false);
  } catch (...) {
  }
}

void FeatureRefTransaction::NotifyAndKeep() {
  m_services.NotifyObservers();
  if (m_pTransaction) m_pTransaction->Close(true);
}
