// IDefaultSettings: the default settings of a data model as its data sources see them: which
// instance is active, the root feature of each instance, switching the active defaults, taking
// the overridden defaults from saved bytes or from the current settings, and copying a default.
#pragma once

#include "CXString.h"
#include "DataModelIds.h"

class AttributeBytesList;
class FeatureIdWithContext;
class ListOfFeaturesRef;

class IDefaultSettings {
 public:
  virtual ~IDefaultSettings() = default;

  /// The kind of the active instance: 1 (standard) or 2 (overridden).
  virtual DataModelIds::DefaultSettingsEnum GetActiveDefaults() const = 0;
  /// The root feature over the instance of that kind.
  virtual ListOfFeaturesRef GetFeatures(DataModelIds::DefaultSettingsEnum kind) = 0;
  /// Makes that kind active when it can be (1 or 2, not already active); `flag` is passed on.
  virtual void SetActiveDefaults(DataModelIds::DefaultSettingsEnum kind, bool flag) = 0;
  /// Makes the overridden defaults active, filled from the list.
  virtual void ImportOverriddenDefaults(DataModelIds::FeaturesParticipatingInFormatEnum features,
                                        AttributeBytesList const& list) = 0;
  /// Makes the overridden defaults active, filled from the current settings.
  virtual void MakeCurrentSettingsTheActiveDefaults(DataModelIds::FeaturesParticipatingInFormatEnum features) = 0;
  /// Copies the default of `source` onto `destination` in the instances that are searched.
  virtual void CopyDefaultValue(FeatureIdWithContext const& source, FeatureIdWithContext const& destination) = 0;
  /// The name of the active kind.
  virtual CXString GetActiveDefaultsDebugDisplayString() const = 0;
  virtual void Dump() const = 0;

 protected:
  IDefaultSettings() = default;
  IDefaultSettings(IDefaultSettings const&) = default;
  IDefaultSettings& operator=(IDefaultSettings const&) = default;
};
