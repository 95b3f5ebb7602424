// EmptyPrintFeature: the common part of the print features the plug-in lists as data sources
// whose own behaviour is not built yet: a data source and observer that contributes nothing.
#pragma once

#include "DataSource.h"
#include "IObserver.h"

/// A data source that adds no capability, default or setting and ignores every notification.
class EmptyPrintFeature : public DataSource, public IObserver {
 public:
  EmptyPrintFeature() = default;
  EmptyPrintFeature(EmptyPrintFeature const&) = delete;
  EmptyPrintFeature& operator=(EmptyPrintFeature const&) = delete;

  void IntegrateSourceData(SourceDataIntegratorInterfaces&) override {}
  void UpdateCurrentSettings(FeatureServices&) override {}
  void ProcessNotification(INotification const&, unsigned int) override {}
  void Dump() const override {}
  using IObserver::Dump;
};
