// FeatureRefTransaction: the transaction around one change made through a feature reference.
// It opens the transaction, delivers what the change staged and keeps it; when the store or an
// observer throws instead, the destructor closes the transaction undoing the change, so no
// transaction is left open behind a failed change.
#pragma once

#include <memory>

class DataModelFeatureServices;
class TransactionRef;

class FeatureRefTransaction {
 public:
  /// Opens a transaction through the services (nested in one already open).
  explicit FeatureRefTransaction(DataModelFeatureServices& services);
  /// Undoes the changes when NotifyAndKeep did not finish; never throws.
  ~FeatureRefTransaction();
  FeatureRefTransaction(FeatureRefTransaction const&) = delete;
  FeatureRefTransaction& operator=(FeatureRefTransaction const&) = delete;

  /// Delivers the staged feature changes to the observers, then closes keeping the changes.
  void NotifyAndKeep();

 private:
  DataModelFeatureServices& m_services;
  std::unique_ptr<TransactionRef> m_pTransaction;
};
