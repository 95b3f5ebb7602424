// FeatureChangeDebugger: a diagnostic observer that writes one trace line per feature change
// it is registered for.
#pragma once

#include "CXString.h"
#include "IObserver.h"

class DataModelFeatureServices;
class ExecutionContextStack;

/// Registered at priority 0, it sees every matching change at once.
class FeatureChangeDebugger : public IObserver {
 public:
  explicit FeatureChangeDebugger(DataModelFeatureServices& services);
  ~FeatureChangeDebugger() override;
  FeatureChangeDebugger(FeatureChangeDebugger const&) = delete;
  FeatureChangeDebugger& operator=(FeatureChangeDebugger const&) = delete;

  /// Traces each change of the current, default, capabilities, supplemental or printer-default
  /// settings, one line per notification of a bundle.
  void ProcessNotification(INotification const& notification, unsigned int priority) override;
  CXString GetObserverClassNameHeirarchy() override { return CXString(u"IObserver FeatureChangeDebugger"); }
  void Dump() const {}
  using IObserver::Dump;
  void RegisterFeaturesToObserve() {}

 private:
  [[maybe_unused]] DataModelFeatureServices& m_services;
  ExecutionContextStack& m_stack;
};
