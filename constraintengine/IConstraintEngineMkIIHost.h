// IConstraintEngineMkIIHost: everything the MkII engine and its records ask of the data model, in
// slot order, and the base part that connects the data model's changes to the constraints: the
// record registry, the shared constrainable features, the records waiting at each observer
// priority, and the runs of each priority.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "DataModelIds.h"
#include "FeatureIdWithContext.h"
#include "ListOfValuesItemId.h"
#include "RunLimitReport.h"
#include "UserValueOverride.h"
#include "SharedPtr.h"

class AttributeValue;
class ConstrainableFeature;
class ConstraintEngineMkII;
class ConstraintMkII;
class DeferSettingsNotifications;
class Dimension;
class FeatureInfo;
class ListOfValuesSettingsReference;
class RangeOfInteger;
class ValueId;

class IConstraintEngineMkIIHost {
 public:
  using SharedFeatureInfo = SharedPtr<FeatureInfo>;
  using ItemMove = std::pair<ListOfValuesItemId, ListOfValuesItemId>;

  // ---- Slots 0 to 36: the data model as the engine sees it ----
  virtual ~IConstraintEngineMkIIHost();
  /// False for a document-only feature while the data model is in device mode.
  virtual bool IsFeatureAllowedInDataModelMode(FeatureIdWithContext const& feature) = 0;
  /// Whether a capability constraint may include a condition on the feature (false for status features).
  virtual bool IsConstrainableFeature(FeatureId const& feature) = 0;
  /// Whether the feature accepts values outside the value dictionary.
  virtual bool AllowsDynamicallyGeneratedValues(FeatureIdWithContext const&) { return true; }
  virtual bool IsFeatureSupported(FeatureIdWithContext const& feature) = 0;
  virtual bool IsFeatureRequired(FeatureIdWithContext const& feature) = 0;
  virtual bool IsFeatureListedInParent(FeatureIdWithContext const& feature) = 0;
  virtual bool IsFeatureFixed(FeatureIdWithContext const& feature) = 0;
  virtual bool IsFeatureStateOnly(FeatureIdWithContext const& feature) = 0;
  /// Whether the driver's code sets the feature's value (derived from other settings).
  virtual bool IsFeatureCodeDriven(FeatureId const& feature) = 0;
  virtual bool IsImmutable(FeatureIdWithContext const& feature) = 0;
  virtual bool IsSettingSpecified(SettingIdWithContext const& setting) = 0;
  /// The number of items of a list-valued setting; 0 when it is not a list.
  virtual std::uint32_t GetListValueCount(SettingIdWithContext const& setting) = 0;
  /// A shared copy of the current value, marked unspecified when held unspecified; empty when none.
  virtual SharedPtr<AttributeValue> GetCurrentValue(SettingIdWithContext const& setting) = 0;
  /// Whether GetCurrentValue would hand out a specified value that is not an empty list, where the
  /// host knows it without making the copy; nothing where it does not (the record then reads the copy).
  virtual std::optional<bool> HasCurrentValueWithoutCopy(SettingIdWithContext const&) { return std::nullopt; }
  virtual SharedPtr<AttributeValue> GetDefaultValue(FeatureIdWithContext const& feature) = 0;
  /// A default that is not yet specified (and not 5001), copied and marked specified; else empty.
  virtual SharedPtr<AttributeValue> GetSpecifiedDefaultValue(FeatureIdWithContext const& feature) = 0;
  virtual void GetAllContextsForFeature(FeatureId const& feature, std::vector<FeatureIdWithContext>& contexts) = 0;
  virtual ListOfValuesSettingsReference GetSupportedValues(FeatureIdWithContext const& feature) = 0;
  virtual void GetIntegerRanges(FeatureIdWithContext const& feature, std::vector<RangeOfInteger>& ranges) = 0;
  virtual void GetDimensionRange(FeatureIdWithContext const& feature, Dimension& minimum, Dimension& maximum) = 0;
  /// Holds back the current settings' notifications until the object is destroyed.
  virtual std::unique_ptr<DeferSettingsNotifications> DeferCurrentSettingsNotifications() = 0;
  /// Sets the value on behalf of the constraint (0 for none) and notifies.
  virtual void SetValue(FeatureIdWithContext const& feature, AttributeValue const& value, std::uint32_t constraintId) = 0;
  virtual void SetIsSpecified(SettingIdWithContext const& setting, bool specified, std::uint32_t constraintId,
                              bool notify) = 0;
  virtual void SetValueIdList(SettingIdWithContext const& setting, std::vector<ValueId> const& values,
                              bool replace) = 0;
  /// Stores the engine (not owned); the concrete host then registers with the data model.
  virtual void RegisterWithDataModel(SharedPtr<ConstraintEngineMkII> const& engine);
  /// The record from which a special page's feature inherits its job-level value; else empty.
  virtual SharedFeatureInfo GetParentLevelFeatureInfo(FeatureIdWithContext const& feature) = 0;
  /// Watches the record's address for changes (called for each new record).
  virtual void RegisterForFeatureChanges(SharedFeatureInfo const& record) = 0;
  /// Makes the data model call the host back at the priority within the current change.
  virtual void ScheduleProcessing(DataModelIds::ObserverPriorityEnum priority, bool registerPriority) = 0;
  virtual void PostFeatureChange(SharedPtr<FeatureIdWithContext> const& feature,
                                 DataModelIds::FeatureChangeEnum change) = 0;
  virtual void SetIntegerRangesCapability(FeatureIdWithContext const& feature,
                                          std::vector<RangeOfInteger> const& ranges) = 0;
  /// The supported values become those supported now less the ones given; nothing for a status feature.
  virtual void SetSupportedValuesCapability(FeatureIdWithContext const& feature, std::vector<ValueId> const& values) = 0;
  virtual void RemoveFeatureFromParent(FeatureIdWithContext const& feature) = 0;
  virtual void RefreshCapability(FeatureIdWithContext const& feature) = 0;
  virtual void SetDimensionRangeCapability(FeatureIdWithContext const& feature, Dimension const& minimum,
                                           Dimension const& maximum) = 0;
  virtual void SetIntegerRangeCapability(FeatureIdWithContext const& feature, LONG minimum, LONG maximum) = 0;
  virtual void BeginMassSet() = 0;
  virtual void EndMassSet() = 0;
  virtual void Dump() const {}
  /// Adds the feature to its parent's required features (24007) and notifies; nothing without a parent.
  virtual void MakeFeatureRequired(FeatureIdWithContext const& feature) = 0;

  // ---- The base part: records and scheduling ----

  /// The record of the address; with create, built and connected when missing.
  SharedFeatureInfo GetOrCreateFeatureInfo(FeatureIdWithContext const& address, bool create);
  /// Replaces the caller's pointer by an equal registered feature, or registers it.
  void InternConstrainableFeature(SharedPtr<ConstrainableFeature>& feature);
  /// Queues the record at every observer priority of its constraints.
  void ScheduleFeatureInfo(SharedFeatureInfo const& record);
  /// Marks and schedules the records of the changed settings; the vector is emptied.
  void ProcessChangedSettings(std::vector<SettingIdWithContext const*>& settings);
  /// Runs the waiting records' constraints of the priority, highest record priority first.
  void RunConstraintsAtPriority(DataModelIds::ObserverPriorityEnum priority);
  /// Ends a change cycle: run counts, user-change flags and change-kind levels are reset.
  void EndChange();
  /// The records follow the renumbering of a list whose items were deleted.
  void ProcessListItemsRemoved(FeatureIdWithContext const& list, std::vector<ListOfValuesItemId> const& deleted);
  /// The records follow a reordering of a list's items.
  void ProcessListItemsMoved(FeatureIdWithContext const& list, std::vector<ItemMove> const& moves);
  /// Every record forgets its prior value (the settings were loaded, defaulted or imported).
  void ClearPreviousOfFeatureRecords();

  ConstraintEngineMkII* GetEngine() const { return m_engine.Get(); }
  /// Records record prior values only while both flags are clear (constraint priorities run).
  bool IsRecordingSuspended() const { return m_bOutsideRun || m_bSyncRun; }
  bool IsOutsideRun() const { return m_bOutsideRun; }
  /// The concrete host clears it at 26009: a user-initiated change is being processed.
  void ClearOutsideRun() { m_bOutsideRun = false; }
  /// The registry, in address order.
  std::vector<SharedFeatureInfo> GetAllFeatureInfos() const;
  /// The records waiting at the priority.
  std::vector<SharedFeatureInfo> GetPendingFeatureInfos(DataModelIds::ObserverPriorityEnum priority) const;
  /// The constraints refused a run at the run limit since the report was last cleared.
  RunLimitReport const& GetRunLimitReport() const { return m_runLimitReport; }
  void ClearRunLimitReport() { m_runLimitReport.constraints.clear(); }
  /// The user's values that constraints changed since the list was last cleared and that the
  /// settings do not hold now, in the order they were first changed.
  std::vector<UserValueOverride> GetUserValueOverrides();
  void ClearUserValueOverrides() { m_userValueOverrides.Clear(); }

 protected:
  IConstraintEngineMkIIHost();
  IConstraintEngineMkIIHost(IConstraintEngineMkIIHost const&) = delete;
  IConstraintEngineMkIIHost& operator=(IConstraintEngineMkIIHost const&) = delete;

  /// Builds a record; FeatureInfo::CreateFeatureInfo, empty for a syntax without a record class.
  virtual SharedFeatureInfo CreateFeatureInfo(FeatureIdWithContext const& address);
  /// Told once per user-initiated change of a constraint whose run was refused at the limit.
  virtual void RunLimitReached(ConstraintMkII const&) {}
  /// Told just before each run of a constraint.
  virtual void AboutToRun(ConstraintMkII const&) {}
  /// Called by the concrete host before it changes a setting on behalf of a constraint: when the
  /// setting holds a value the user set in this change, that value is noted as overridden.
  void NoteUserValueOverride(FeatureIdWithContext const& setting, std::uint32_t constraintId);

 private:
  struct AddressLess {
    bool operator()(FeatureIdWithContext const& a, FeatureIdWithContext const& b) const {
      return a.ConceptuallyLessThan(b);
    }
  };
  struct RecordLess {
    bool operator()(SharedFeatureInfo const& a, SharedFeatureInfo const& b) const;
  };
  struct ConstrainableLess {
    bool operator()(SharedPtr<ConstrainableFeature> const& a, SharedPtr<ConstrainableFeature> const& b) const;
  };
  using Registry = std::map<FeatureIdWithContext, SharedFeatureInfo, AddressLess>;
  using RecordSet = std::set<SharedFeatureInfo, RecordLess>;

  /// Enters a record under its own address.
  void Enter(SharedFeatureInfo const& record);
  void ChangeAndSchedule(SharedFeatureInfo const& record);
  /// The registry entries strictly below the address, in order.
  std::vector<SharedFeatureInfo> EntriesBelow(FeatureIdWithContext const& address) const;
  /// Re-addresses the records to the items given and enters them again, in the registry and in
  /// every set; one whose new address a record that stayed holds keeps its old one.
  void ReEnter(std::vector<std::pair<SharedFeatureInfo, FeatureIdWithContext>> const& moved,
               FeatureIdWithContext const& list);

  /// The records of the priority being run, highest priority first, for the run's choice.
  struct RunQueue;

  SharedPtr<ConstraintEngineMkII> m_engine;
  Registry m_registry;
  RecordSet m_featureSync;
  std::set<SharedPtr<ConstrainableFeature>, ConstrainableLess> m_constrainableFeatures;
  std::map<LONG, RecordSet> m_pending;
  bool m_bOutsideRun = true;
  bool m_bSyncRun = true;
  RunQueue* m_pRunQueue = nullptr;
  RunLimitReport m_runLimitReport;
  UserValueOverrideList m_userValueOverrides;
};
