// FeaturePolicies: the yes-or-no questions the data model asks about a feature, answered from
// the policy columns of its dictionary row and the data-model mode; the capabilities manager
// adds the answers that need capabilities.
#pragma once

#include "DataModelIds.h"
#include "FeatureId.h"

class FeatureIdWithContext;
class SettingIdWithContext;

/// Abstract: the capabilities manager is the one implementation.
class FeaturePolicies {
 public:
  explicit FeaturePolicies(DataModelIds::DataModelModeEnum mode) : m_eMode(mode) {}
  virtual ~FeaturePolicies() = 0;

  virtual bool IsRequired(FeatureIdWithContext const& feature) const = 0;
  virtual bool IsReadOnly(FeatureIdWithContext const& feature, bool flag) const = 0;
  virtual bool IsExportableToJotf(FeatureIdWithContext const& feature) const = 0;
  virtual bool IsImportableFromJotf(FeatureIdWithContext const& feature) const = 0;
  virtual bool IsPrintedToJotf(FeatureIdWithContext const& feature) const = 0;

  DataModelIds::DataModelModeEnum GetDataModelMode() const { return m_eMode; }

  bool IsImmutable(FeatureIdWithContext const& feature) const;
  bool AreConstraintsInvolvingFeatureAllowed(FeatureIdWithContext const& feature) const;
  bool IsUnknownFeature(FeatureIdWithContext const& feature) const;
  bool IsStateOnlyFeature(FeatureIdWithContext const& feature) const;
  bool IsDeviceOnly(FeatureIdWithContext const& feature) const;
  /// For a path, the feature of its leaf setting (a capability's feature).
  bool IsSavedInDeviceCapabilties(SettingIdWithContext const& path) const;
  bool IsSavedInDeviceCapabilties(FeatureId const& feature) const;
  bool IsLoadedFromDeviceCapabilties(SettingIdWithContext const& path) const { return IsSavedInDeviceCapabilties(path); }
  bool IsLoadedFromDeviceCapabilties(FeatureId const& feature) const { return IsSavedInDeviceCapabilties(feature); }
  bool IsSavedInDeviceDefaults(FeatureIdWithContext const& feature) const;
  bool IsLoadedFromDeviceDefaults(FeatureIdWithContext const& feature) const { return IsSavedInDeviceDefaults(feature); }
  bool IsSavedInDevMode(FeatureIdWithContext const& feature) const;
  bool IsLoadedFromDevMode(FeatureIdWithContext const& feature) const;
  bool IsSavedInSavedSettings(FeatureIdWithContext const& feature, DataModelIds::DataModelModeEnum mode) const;
  bool IsLoadedFromSavedSettings(FeatureIdWithContext const& feature, DataModelIds::DataModelModeEnum mode) const;
  bool IsSavedInDefaultSettings(FeatureIdWithContext const& feature, DataModelIds::DataModelModeEnum mode) const;
  bool IsLoadedFromDefaultSettings(FeatureIdWithContext const& feature, DataModelIds::DataModelModeEnum mode) const;
  bool IsSavedInDeviceSettings(FeatureIdWithContext const& feature) const;
  bool IsLoadedFromDeviceSettings(FeatureIdWithContext const& feature) const;
  bool IsAffectedByDriverDefaults(FeatureIdWithContext const& feature, DataModelIds::DataModelModeEnum mode) const;
  bool IsParticipatingInStockList(FeatureIdWithContext const& feature, DataModelIds::StockListParticipateEnum list) const;
  bool IsTransactable(SettingIdWithContext const& path) const;
  bool IsStatusFeature(FeatureIdWithContext const& feature) const;
  /// True when the feature's status property is SE_IS_STATUS.
  bool IsStatusFeature(FeatureId const& feature) const { return IsStatus(feature); }
  /// False exactly for a feature that is not validated.
  bool IsAllValidationDenied(FeatureIdWithContext const& feature) const;
  bool IsSupportForFeatureValidated(FeatureIdWithContext const& feature) const;
  bool AreValuesForFeatureValidated(FeatureIdWithContext const& feature) const;
  bool IsSavedInCbrs(SettingIdWithContext const& path) const;
  bool IsLoadedFromCbrs(SettingIdWithContext const& path) const { return IsSavedInCbrs(path); }
  bool IsManagedParent(FeatureIdWithContext const& feature) const;
  bool IsContextParent(FeatureIdWithContext const& feature) const;
  bool IsPrintedJotfCapable_ThisDoesNotConsiderCapabilities(FeatureIdWithContext const& feature) const;

  /// A document-only feature while the model is in device mode (the constraint engine's mode test).
  bool IsDocumentOnlyFeatureInDeviceMode(FeatureIdWithContext const& feature) const;
  /// The driver's code sets the feature's value.
  bool IsCodeDriven(FeatureId const& feature) const;

 protected:
  FeaturePolicies(FeaturePolicies const& other) = default;

  bool IsStatus(FeatureId const& feature) const { return feature.GetStatusEnum() == DataModelIds::SE_IS_STATUS; }
  bool IsImportJotfCapable(FeatureIdWithContext const& feature) const;
  bool IsExportJotfCapable(FeatureIdWithContext const& feature) const;
  bool IsDocumentOnly(FeatureIdWithContext const& feature) const;
  bool IsNonDocumentFeatureInDocumentMode(FeatureIdWithContext const& feature) const;
  bool IsDeviceOnlyFeatureInDocumentMode(FeatureIdWithContext const& feature) const;
  bool IsNonDeviceFeatureInDeviceMode(FeatureIdWithContext const& feature) const;
  DataModelIds::RequiredEnum GetRequiredEnum(FeatureId const& feature) const { return feature.GetRequiredEnum(); }

 private:
  /// The settings-mode column of the path's feature.
  static DataModelIds::DataModelModeEnum FeatureMode(FeatureIdWithContext const& feature);
  bool IsSpecialCbrRootFeature(SettingIdWithContext const& path) const;

  DataModelIds::DataModelModeEnum m_eMode;
};
