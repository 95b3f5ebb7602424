// MediaWeightHandler: keeps the paper weight in grams ("media-weight-metric") and the paper
// weight as an option value ("tlmd-media-weight-option") in step inside every media collection,
// and shapes both features' capabilities to the device's product and installed options.
#pragma once

#include <map>
#include <memory>
#include <set>

#include "CXString.h"
#include "DataSource.h"
#include "FeatureIdWithContext.h"
#include "IObserver.h"
#include "ValueId.h"

class ICapabilitiesIntegrator;
class ProductStringLoader;

/// Three products without the productivity pack offer three weight classes with fixed gram
/// ranges (weight-groups mode); every other device offers each single gram value it accepts as an
/// option value of its own (single-weight mode). Runs on the data model's thread.
class MediaWeightHandler : public DataSource, public IObserver {
 public:
  /// `strings` must outlive the handler; the weight classes' texts are formatted into it.
  explicit MediaWeightHandler(ProductStringLoader& strings);
  MediaWeightHandler(MediaWeightHandler const&) = delete;
  MediaWeightHandler& operator=(MediaWeightHandler const&) = delete;
  ~MediaWeightHandler() override;

  /// Keeps the interfaces; the weight capabilities of every media collection follow the job's.
  void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
  /// Observes every change of the product identity in the current settings.
  void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& interfaces) override;
  /// Keeps the feature services; changes no setting.
  void UpdateCurrentSettings(FeatureServices& services) override;
  void Dump() const override {}
  using IObserver::Dump;

  /// Product changes reshape the capabilities; a change of either weight feature sets the other.
  void ProcessNotification(INotification const& notification, unsigned int priority) override;

 private:
  using PathSet = std::set<FeatureIdWithContext>;

  void ProcessProductChange();
  void ProcessWeightChange(FeatureIdWithContext const& path, PathSet& changed);
  void FormatWeightClassTexts();
  void ObserveWeightChanges();
  void RegisterForWeightValueChanges(bool registering);
  CXString ReadProduct() const;
  bool IsWeightGroupsProduct() const;
  ValueId ReadInstalledOption(LONG feature) const;
  ValueId CreateMorvaneMediaWeightValueId(long weight);
  long CreateMorvaneMediaWeightNumeric(ValueId const& value);
  bool IsSpecified(FeatureIdWithContext const& path) const;
  bool WeightGroupsMode();

  SourceDataIntegratorInterfaces* m_pIntegratorInterfaces = nullptr;
  ICapabilitiesIntegrator* m_pCapabilities = nullptr;
  FeatureServices* m_pServices = nullptr;
  std::unique_ptr<bool> m_pWeightGroupsMode;  // absent until first needed
  bool m_bObservingWeightValues = false;      // registered for the weights' value changes
  ProductStringLoader& m_oStrings;
  // The loader's first texts of the weight classes: every product change formats from these.
  std::map<LONG, CXString> m_oOriginalClassTexts;
};
