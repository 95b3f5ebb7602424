// DataModelFeatureServices: the feature services of one data model, with the accessors of the
// objects that the data model owns: its observer managers, transaction manager and policies.
// The accessors of the capabilities, defaults, settings and handlers join it with them.
#pragma once

#include "CXString.h"
#include "FeatureServices.h"
#include "IAttributeFilterCreator.h"
#include "IDefaultValuesProvider.h"

class EventObserverManager;
class FeatureChangeObserverManager;
class FeaturePolicies;
class TransactionManager;

/// The facade every part of the data model is handed.
class DataModelFeatureServices : public FeatureServices, public IDefaultValuesProvider, public IAttributeFilterCreator {
 public:
  ~DataModelFeatureServices() override = default;

  virtual FeatureChangeObserverManager& GetFeatureChangeObserverManagerRef() = 0;
  virtual EventObserverManager& GetEventObserverManagerRef() = 0;
  // Diagnostic dumps; they do nothing.
  virtual void DumpSpecialPagesServices() = 0;
  virtual void DumpTransactionManager() = 0;
  virtual bool IsFeatureStateOnly(FeatureIdWithContext const& feature) const = 0;
  /// Delivers the staged feature changes.
  virtual void NotifyObservers() = 0;
  virtual FeaturePolicies const& GetFeaturePoliciesRef() const = 0;
  virtual TransactionManager& GetTransactionManagerRef() = 0;
  virtual CXString GetDataFilesRootPath() const = 0;

 protected:
  DataModelFeatureServices() = default;
};
