// IConstraintEngineHost: the first-generation constraint engine's whole view of its data model:
// values and their comparison, policies, capabilities, contexts and restrictions, in the order of
// the host's table of operations.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ContextSet.h"
#include "DataModelIds.h"
#include "SharedPtr.h"

class AttributeValue;
class ConstraintEngine;
class FeatureIdWithContext;
class SettingIdWithContext;
class ValueId;

class IConstraintEngineHost {
 public:
  virtual ~IConstraintEngineHost() = default;

  /// True when the feature may not be unspecified: the job feature and the required features.
  /// The engine reads it as "the feature is available" (always offered, never unspecified).
  virtual bool IsFeatureRequired(FeatureIdWithContext const& feature) = 0;
  /// True when the setting cannot be changed in the current mode (the engine's "locked").
  virtual bool IsFeatureFixed(SettingIdWithContext const& setting) = 0;
  virtual bool IsImmutable(SettingIdWithContext const& setting) = 0;
  /// False for a document-only feature while the data model is in device mode.
  virtual bool IsFeatureAllowedInDataModelMode(SettingIdWithContext const& setting) = 0;
  /// True when no restrictions are in force or the setting is one of the restricted settings.
  virtual bool IsFeatureWithinRestrictions(SettingIdWithContext const& setting) = 0;
  virtual bool AreFeatureRestrictionsActive() = 0;
  /// Whether the setting's current value satisfies the comparison against the reference (null:
  /// the unspecified value).
  virtual bool CompareCurrentValue(SettingIdWithContext const& setting, AttributeValue const* reference,
                                   LONG comparison) = 0;
  /// Whether the value satisfies the comparison against the reference; null is unspecified.
  virtual bool CompareValues(AttributeValue const* value, AttributeValue const* reference, LONG comparison) = 0;
  /// Takes the whole feature out of the capabilities (the engine's "disable the feature").
  virtual void RemoveFeatureFromParent(FeatureIdWithContext const& feature) = 0;
  /// Takes the values out of the feature's supported values (the engine's "disable values").
  virtual bool RemoveSupportedValues(FeatureIdWithContext const& feature, std::vector<ValueId> const& values) = 0;
  /// Lists the feature again unless it is required (the engine's "disallow unspecified").
  virtual void RefreshCapability(FeatureIdWithContext const& feature) = 0;
  /// The setting's current value, or null when the settings hold none.
  virtual std::unique_ptr<AttributeValue> GetCurrentValue(SettingIdWithContext const& setting) = 0;
  /// The feature's default, or the option value 5001 when it has none.
  virtual std::unique_ptr<AttributeValue> GetDefaultValue(FeatureIdWithContext const& feature) = 0;
  /// Whether the value is acceptable for the setting; unless `testOnly` it is also set, and
  /// `changed` is raised when the setting really changed (never lowered). The option value 5001
  /// with `specifyOnly` false makes the setting unspecified.
  virtual bool SetValue(SettingIdWithContext const& setting, AttributeValue const* value, bool& changed,
                        bool testOnly, bool specifyOnly) = 0;
  /// The feature enum of the setting's context root; its kind (0 main level, 1 special page)
  /// goes to `kind`.
  virtual LONG GetContextRootFeature(SettingIdWithContext const& setting, int& kind) = 0;
  virtual int GetEnclosingContextKind(SettingIdWithContext const& context, SettingIdWithContext const& feature) = 0;
  /// Hands the caller's vector to the list's item tracker, which fills it with the indices it
  /// knows.
  virtual void SetListItemIndices(FeatureIdWithContext const& feature, std::vector<int>& indices) = 0;
  /// The number of items of a list setting.
  virtual LONG GetListValueCount(SettingIdWithContext const& setting) = 0;
  /// The instance of `feature` that applies where `context` lies, or null; `skipped` is raised
  /// when the answer is not to be used.
  virtual std::unique_ptr<FeatureIdWithContext> FindFeatureInEnclosingContext(SettingIdWithContext const& context,
                                                                              SettingIdWithContext const& feature,
                                                                              bool& skipped,
                                                                              bool withoutSupportCheck) = 0;
  /// The feature's path inside its context root rebuilt below `base`; with an empty base, the
  /// feature without its contexts.
  virtual std::unique_ptr<FeatureIdWithContext> MapFeatureToContext(SettingIdWithContext const& base,
                                                                    SettingIdWithContext const& feature) = 0;
  /// True when one of the two features lies in a list element of `changed`'s context; `result`
  /// then holds the other one's setting there (possibly empty) and `inherited` says it is the
  /// setting without its contexts.
  virtual bool FindCorrespondingFeature(SettingIdWithContext const& changed, SettingIdWithContext const& first,
                                        SettingIdWithContext const& second, SharedPtr<FeatureIdWithContext>& result,
                                        bool& inherited) = 0;
  virtual bool IsInSameContext(SettingIdWithContext const& first, SettingIdWithContext const& second) = 0;
  /// Fills the feature's supported option values.
  virtual bool GetSupportedValues(FeatureIdWithContext const& feature, std::vector<ValueId>& values) = 0;
  /// The supported values, then 5001 unless the feature is required.
  virtual bool GetAllowedValues(FeatureIdWithContext const& feature, std::vector<ValueId>& values) = 0;
  virtual void NotifyFeatureStateChanged(FeatureIdWithContext const& feature) = 0;
  virtual void NotifyUnspecifiedStateChanged(FeatureIdWithContext const& feature) = 0;
  virtual void NotifyOptionStateChanged(FeatureIdWithContext const& feature) = 0;
  /// Forgets the engine; the engine calls it when it is destroyed.
  virtual void DetachEngine() = 0;
  /// Gives the engine the host's fixed order of settings (`SetFeatureEvaluationOrder`).
  virtual void ProvideFeatureOrder(ConstraintEngine& engine) = 0;
  virtual void SetFeatureRestrictions(std::vector<FeatureIdWithContext> const& features) = 0;
  virtual void RemoveFeatureRestrictions() = 0;
  virtual void AddContextSet(SharedPtr<ContextSet> contexts) = 0;
  /// Told once per user-initiated change of a constraint (by its number) whose examination of the
  /// setting was refused at the run limit.
  virtual void RunLimitReached(SettingIdWithContext const&, std::uint32_t) {}
  /// A number that changes whenever the host changes a value, a capability or a feature's state,
  /// so that the engine may keep processing ranks while it stays the same; 0 when the host keeps
  /// no such number (ranks are then computed anew every time).
  virtual std::uint64_t GetChangeGeneration() const { return 0; }

 protected:
  IConstraintEngineHost() = default;
  IConstraintEngineHost(IConstraintEngineHost const&) = default;
  IConstraintEngineHost& operator=(IConstraintEngineHost const&) = default;
};
