// ConstraintEngineMkIIHost: the MkII engine's host over one data model. Towards the engine it
// answers every query through the data model's services and makes every change of settings and
// capabilities there; towards the data model it is an observer that turns a user change into the
// constraints' runs, priority by priority, through ticks of its private notifier feature.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "DataModelIds.h"
#include "IConstraintEngineMkIIHost.h"
#include "IObserver.h"

class DataModelFeatureServices;
class INotification;

class ConstraintEngineMkIIHost : public IConstraintEngineMkIIHost, public IObserver {
 public:
  /// One step of a user change as the host sees it, for a trace: `what` is "change" (the first
  /// value change, at 0), "gather" (the changed features, at 26005), "start" (26009), "run" (the
  /// constraints of a priority), "ran" (constraint `constraintId` ran at the priority), "end"
  /// (26020), "limit" (constraint `constraintId` was refused a run at the priority: it had run the
  /// limit's number of times in this change), or "set" / "unspecify" / "list" (a change made on
  /// behalf of constraint `constraintId`, 0 for none, of `feature`, with `value` for "set").
  struct TraceStep {
    char const* what;
    unsigned int priority;
    std::uint32_t constraintId;
    FeatureIdWithContext const* feature;
    AttributeValue const* value;
  };
  using TraceSink = std::function<void(TraceStep const&)>;

  /// The private notifier feature "tlmd-priv-mkii-notifier" whose ticks pace the priorities.
  static constexpr LONG kNotifierFeature = 2221;
  static constexpr WCHAR const kNotifierName[] = u"tlmd-priv-mkii-notifier";

  /// Over the model's services, which outlive the host (not owned).
  explicit ConstraintEngineMkIIHost(DataModelFeatureServices& services) : m_pServices(&services) {}
  ~ConstraintEngineMkIIHost() override;

  bool IsFeatureAllowedInDataModelMode(FeatureIdWithContext const& feature) override;
  bool IsConstrainableFeature(FeatureId const& feature) override;
  bool IsFeatureSupported(FeatureIdWithContext const& feature) override;
  bool IsFeatureRequired(FeatureIdWithContext const& feature) override;
  bool IsFeatureListedInParent(FeatureIdWithContext const& feature) override;
  bool IsFeatureFixed(FeatureIdWithContext const& feature) override;
  bool IsFeatureStateOnly(FeatureIdWithContext const& feature) override;
  bool IsFeatureCodeDriven(FeatureId const& feature) override;
  bool IsImmutable(FeatureIdWithContext const& feature) override;
  bool IsSettingSpecified(SettingIdWithContext const& setting) override;
  std::uint32_t GetListValueCount(SettingIdWithContext const& setting) override;
  SharedPtr<AttributeValue> GetCurrentValue(SettingIdWithContext const& setting) override;
  /// Known for the job level: the copy of the settings' root is a specified list of its items.
  std::optional<bool> HasCurrentValueWithoutCopy(SettingIdWithContext const& setting) override;
  SharedPtr<AttributeValue> GetDefaultValue(FeatureIdWithContext const& feature) override;
  SharedPtr<AttributeValue> GetSpecifiedDefaultValue(FeatureIdWithContext const& feature) override;
  void GetAllContextsForFeature(FeatureId const& feature, std::vector<FeatureIdWithContext>& contexts) override;
  ListOfValuesSettingsReference GetSupportedValues(FeatureIdWithContext const& feature) override;
  /// The capability's ranges; the whole 32-bit range when the feature has none.
  void GetIntegerRanges(FeatureIdWithContext const& feature, std::vector<RangeOfInteger>& ranges) override;
  /// The capability's bounds; -1000 mm to 1000 mm when both are zero.
  void GetDimensionRange(FeatureIdWithContext const& feature, Dimension& minimum, Dimension& maximum) override;
  std::unique_ptr<DeferSettingsNotifications> DeferCurrentSettingsNotifications() override;
  void SetValue(FeatureIdWithContext const& feature, AttributeValue const& value, std::uint32_t constraintId) override;
  void SetIsSpecified(SettingIdWithContext const& setting, bool specified, std::uint32_t constraintId,
                      bool notify) override;
  void SetValueIdList(SettingIdWithContext const& setting, std::vector<ValueId> const& values, bool replace) override;
  /// Stores the engine, adds the notifier feature and arms the idle registrations.
  void RegisterWithDataModel(SharedPtr<ConstraintEngineMkII> const& engine) override;
  SharedFeatureInfo GetParentLevelFeatureInfo(FeatureIdWithContext const& feature) override;
  void RegisterForFeatureChanges(SharedFeatureInfo const& record) override;
  void ScheduleProcessing(DataModelIds::ObserverPriorityEnum priority, bool registerPriority) override;
  void PostFeatureChange(SharedPtr<FeatureIdWithContext> const& feature, DataModelIds::FeatureChangeEnum change) override;
  void SetIntegerRangesCapability(FeatureIdWithContext const& feature, std::vector<RangeOfInteger> const& ranges) override;
  void SetSupportedValuesCapability(FeatureIdWithContext const& feature, std::vector<ValueId> const& values) override;
  void RemoveFeatureFromParent(FeatureIdWithContext const& feature) override;
  void RefreshCapability(FeatureIdWithContext const& feature) override;
  void SetDimensionRangeCapability(FeatureIdWithContext const& feature, Dimension const& minimum,
                                   Dimension const& maximum) override;
  void SetIntegerRangeCapability(FeatureIdWithContext const& feature, LONG minimum, LONG maximum) override;
  void BeginMassSet() override;
  void EndMassSet() override;
  void MakeFeatureRequired(FeatureIdWithContext const& feature) override;

  /// The data model's deliveries, by the priority registered under.
  void ProcessNotification(INotification const& notification, unsigned int priority) override;

  /// Every later step goes to the sink as well; an empty sink ends the trace.
  void SetTraceSink(TraceSink sink) { m_trace = std::move(sink); }

 protected:
  void RunLimitReached(ConstraintMkII const& constraint) override;
  void AboutToRun(ConstraintMkII const& constraint) override;

 private:
  /// Stages one tick of the notifier for every registration of it.
  void PostTick();
  void RegisterForTicks(unsigned int priority);
  void UnregisterForTicks(unsigned int priority);
  void ArmWildcard(bool arm);
  void ProcessChangedFeatures(INotification const& notification);
  void ProcessEvent(INotification const& notification);
  void ProcessTicks(INotification const& notification, unsigned int priority);
  void Trace(char const* what, unsigned int priority, std::uint32_t constraintId = 0,
             FeatureIdWithContext const* feature = nullptr, AttributeValue const* value = nullptr) const;

  DataModelFeatureServices* m_pServices;
  TraceSink m_trace;
  unsigned int m_uiRunningPriority = 0;  ///< the priority whose constraints run, for the trace
  /// While a traced priority runs: the constraints of that priority that ran, by id, with the run
  /// count each had before its first run; nested priorities' frames point to the enclosing one.
  struct RanAtPriority {
    unsigned int priority;
    std::map<std::uint32_t, std::uint32_t> ran;
    RanAtPriority* outer;
  };
  RanAtPriority* m_pRanFrames = nullptr;
};
