// EngineTestHost: an in-memory host for the MkII engine's tests: a store of settings from a
// fixture table, notifier ticks delivered in priority order (0, 26005, the priorities in use
// ascending with 26009 among them, 26020; a run's own changes come back at 26005 first), a log of
// every call, and scripted records and conditions.
#pragma once

#include <functional>
#include <stdexcept>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../../datamodel/attributes/tests/ModelFixture.h"
#include "../../datamodel/datamodeldll/settings/tests/NumberedPath.h"
#include "AttributeValue.h"
#include "BooleanFeatureInfo.h"
#include "BooleanValue.h"
#include "ConditionOptions.h"
#include "ConstrainableFeature.h"
#include "ConstraintEngineMkII.h"
#include "ConstraintMkII.h"
#include "ConstraintMkIIOptions.h"
#include "ContextFeatureInfo.h"
#include "DeferSettingsNotifications.h"
#include "Dimension.h"
#include "DimensionFeatureInfo.h"
#include "DimensionValue.h"
#include "FeatureInfo.h"
#include "IConditionMkII.h"
#include "IConstraintMsgGenerator.h"
#include "IConstraintEngineMkIIHost.h"
#include "IntegerValue.h"
#include "ListOfAttributes.h"
#include "MultiOptionFeatureInfo.h"
#include "ListOfValues.h"
#include "ListOfValuesSettingsReference.h"
#include "OptionValue.h"
#include "RangeOfInteger.h"
#include "SettingsNotificationManager.h"

namespace engine_test {

using numbered_path::Path;

/// A record whose typed operations are idle: the tests drive the base part.
class ScriptedRecord : public FeatureInfo {
 public:
  // The kind passed to the base is FIKE_INTEGER for every address, so the kind of this record says
  // nothing about the feature it stands for. Tests that depend on a typed record must mark the row
  // instead, so that CreateFeatureInfo picks another class.
  ScriptedRecord(FeatureIdWithContext const& address, ConstraintEngineMkII* engine)
      : FeatureInfo(FIKE_INTEGER, address, engine) {}
  bool IsValueSupported(SharedValue const&) override { return true; }
  // A constant answer that looks at neither the operator nor the value, so changing the row of a
  // scripted record does not change what a value condition on it evaluates to.
  LONG EvaluateValueCondition(DataModelIds::tagComparisonEnum, SharedValue const&, ConditionOptions const&) override {
    return 1;
  }
  // Reports success without writing to the host: no "set" entry is logged, no change is queued,
  // and the FeaturePriority argument keeps whatever the caller put in it.
  bool AttemptToSatisfyCondition(DataModelIds::ConditionStateEnum, DataModelIds::tagComparisonEnum, SharedValue const&,
                                 ConditionOptions const&, ConstraintMkII&, bool, bool, bool, FeaturePriority&) override {
    return true;
  }
  void ApplyCapabilityRemoval(DataModelIds::tagComparisonEnum, SharedValue const&, ConditionOptions const&,
                              ConstraintMkII&) override {}
  bool IsConditionSatisfiable(DataModelIds::tagComparisonEnum, SharedValue const&, ConditionOptions const&) override {
    return true;
  }
};

/// One row of the store: a setting with its value and policies.
struct StoreRow {
  // Must stay the first member: Row() builds a missing entry as StoreRow{path} and relies on the
  // initializers below for the rest. Such a row is a specified, supported integer of value 0.
  FeatureIdWithContext path;
  // Which kind flag is set decides how the number is read: an integer, an option number, 0 or 1
  // for a flag, or an item count. Rows with `multi`, `dimension` or `make` keep their value in
  // other members.
  LONG value = 0;          // an integer value; items for a list of collections
  // Read by GetCurrentValue, which returns an empty pointer when it is false. Two kinds differ: a
  // context row returns an empty list marked unspecified, and a `make` row returns a copy of
  // `held` without looking at this flag.
  bool specified = true;
  bool supported = true;
  bool immutable = false;
  bool noRecordClass = false;  // page size, resolution: no record class
  // An option feature: the record comes from the factory, the value is the option `value`
  // (5001 unspecified) out of `options`.
  bool option = false;
  // Handed to the engine by GetSupportedValues in this order. SetValue does not check against it,
  // so a test can store an option that is absent here.
  std::vector<LONG> options;
  bool required = false;
  bool dynamic = false;         // values outside the value dictionary are allowed
  LONG defaultValue = 0;        // 0: none
  LONG specifiedDefault = 0;    // 0: none
  // A list of options: its record is a multi-option record, its value the items of `list`.
  bool multi = false;
  std::vector<LONG> list;
  // A context feature: the record comes from the factory. With `collections`, the value is a
  // list of `value` empty collections.
  bool context = false;
  bool collections = false;
  // An integer feature: the record comes from the factory; `ranges` are its allowed ranges.
  bool integer = false;
  std::vector<std::pair<LONG, LONG>> ranges;
  // A length feature (a dimension record on any feature): its value and capability bounds.
  bool dimension = false;
  Dimension length;
  Dimension minimum;
  Dimension maximum;
  // A flag feature (a boolean record on any feature): `value` 0 or 1.
  bool flag = false;
  // Any other record: built by `make`, its value `held` (a copy is handed out and stored).
  std::function<FeatureInfo*(FeatureIdWithContext const&, ConstraintEngineMkII*)> make;
  // May be empty, in which case GetCurrentValue returns an empty pointer. A write through SetValue
  // replaces it with a clone of the written value, whatever its type.
  SharedPtr<AttributeValue> held;
};

// A write lands in m_store at once, but the engine hears of it only when Settle passes the paths
// queued in m_changes to ProcessChangedSettings. Priorities asked for through ScheduleProcessing
// wait in m_ticks in the same way. A test that calls Run or a setter directly must therefore call
// Settle if it wants the consequences, while UserSets does both. The host itself changes no row in
// answer to a capability call; those are only logged or ignored.
class EngineTestHost : public IConstraintEngineMkIIHost {
 public:
  // Rows with equal paths are not merged: emplace keeps the first one and drops later ones.
  explicit EngineTestHost(std::vector<StoreRow> rows = {}) {
    for (StoreRow const& row : rows) m_store.emplace(row.path, row);
  }

  std::vector<std::string> log;
  // Holds bare feature numbers, so an entry applies to that feature in every context, not to a
  // single address.
  std::set<LONG> codeDriven;  // the features the driver's code derives, by number
  std::vector<std::string> runs;  // "<constraint tag>" per Run, filled by the scripted conditions
  // Goes up with BeginMassSet and down with EndMassSet, so it must read 0 after a Run, including
  // one that ended in an exception.
  int massSetDepth = 0;
  // True between change cycles. Changed clears it at the first change and Settle restores it at
  // tick 26020, so further changes inside a cycle log no second "tick 0".
  bool idle = true;

  // ---- The store ----
  StoreRow& Row(FeatureIdWithContext const& path) {
    // Creates the row when the path is unknown, so a bare call such as Row(path); declares a
    // setting, and a write to an unknown path adds one too. The reference stays valid while other
    // rows are added, because std::map does not move its nodes.
    auto found = m_store.find(path);
    if (found == m_store.end()) found = m_store.emplace(path, StoreRow{path}).first;
    return found->second;
  }
  /// A change the user makes: delivered at once, through to the end of the change cycle.
  void UserSets(FeatureIdWithContext const& path, LONG value) {
    // Only `value` and `specified` are written, so this suits rows whose value is the number
    // itself. The `list`, `length` and `held` members of other kinds stay as they were.
    Row(path).value = value;
    Row(path).specified = true;
    Changed(path);
    Settle();
  }
  void Changed(FeatureIdWithContext const& path) {
    // The first change of a cycle queues 26009 as well. Nothing else in the host inserts it, so
    // unless the engine schedules that number itself, ClearOutsideRun runs once a cycle, after the
    // first batch of changes.
    if (idle) {
      log.push_back("tick 0");
      idle = false;
      m_ticks.insert(26009);
    }
    // Repeats are kept: a feature written twice before the next delivery appears twice in the same
    // batch.
    m_changes.push_back(path);
  }
  /// Delivers the changes and ticks in priority order until nothing is left.
  void Settle() {
    // The bound counts deliveries. Rules that keep changing each other's features would otherwise
    // hang the test; after 100000 steps the loop ends and leaves the rest queued.
    for (int guard = 0; guard < 100000; ++guard) {
      // Changes are looked at before ticks on every pass, so what a run writes is processed before
      // the next priority. For example, if the run at 26010 sets a value while 26012 is waiting,
      // the log shows tick 26010, tick 26005, tick 26012.
      if (!m_changes.empty()) {
        log.push_back("tick 26005");
        std::vector<FeatureIdWithContext> changes;
        // The queue is emptied before the engine is called. Changes made during
        // ProcessChangedSettings then form the next batch, and the pointers collected below keep
        // pointing into a vector that no longer grows.
        changes.swap(m_changes);
        std::vector<SettingIdWithContext const*> settings;
        for (FeatureIdWithContext const& change : changes) settings.push_back(&change);
        ProcessChangedSettings(settings);
        // Every batch asks for the closing tick, so a cycle ends with EndChange even when no
        // constraint was scheduled. The set holds 26020 once however many batches there were.
        m_ticks.insert(26020);
        continue;
      }
      // Reached only with no change waiting, so this is the point where both queues are empty.
      if (m_ticks.empty()) return;
      LONG const p = *m_ticks.begin();
      // Removed before it is handled: a run that schedules its own priority again gets another
      // delivery instead of losing the request. Since the lowest entry is looked up anew on each
      // pass, a lower priority scheduled meanwhile is served next.
      m_ticks.erase(m_ticks.begin());
      log.push_back("tick " + std::to_string(p));
      if (p == 26009) {
        ClearOutsideRun();
      } else if (p == 26020) {
        // `idle` is set after EndChange returns, so the next change opens a new cycle with its own
        // "tick 0" and 26009.
        EndChange();
        idle = true;
      } else {
        RunConstraintsAtPriority(static_cast<DataModelIds::ObserverPriorityEnum>(p));
      }
    }
  }

  // ---- The host's slots ----
  bool IsFeatureAllowedInDataModelMode(FeatureIdWithContext const&) override { return Log("mode"), true; }
  bool IsConstrainableFeature(FeatureId const&) override { return true; }
  // A path without a row counts as supported, so tests need rows only for the features whose
  // answers matter. The required, dynamic and immutable queries answer false for such a path.
  bool IsFeatureSupported(FeatureIdWithContext const& f) override {
    Log("supported " + Text(f));
    auto found = m_store.find(f);
    return found == m_store.end() || found->second.supported;
  }
  bool IsFeatureRequired(FeatureIdWithContext const& f) override {
    Log("required");
    auto found = m_store.find(f);
    return found != m_store.end() && found->second.required;
  }
  bool AllowsDynamicallyGeneratedValues(FeatureIdWithContext const& f) override {
    auto found = m_store.find(f);
    return found != m_store.end() && found->second.dynamic;
  }
  bool IsFeatureListedInParent(FeatureIdWithContext const&) override { return true; }
  bool IsFeatureFixed(FeatureIdWithContext const&) override { return false; }
  bool IsFeatureStateOnly(FeatureIdWithContext const& f) override { return Log("state-only " + Text(f)), false; }
  bool IsFeatureCodeDriven(FeatureId const& f) override { return codeDriven.count(f.GetFeatureEnum()) != 0; }
  bool IsImmutable(FeatureIdWithContext const& f) override {
    Log("immutable " + Text(f));
    auto found = m_store.find(f);
    return found != m_store.end() && found->second.immutable;
  }
  // Answers true without consulting the row. The row's own `specified` flag reaches the engine
  // through the value that GetCurrentValue returns.
  bool IsSettingSpecified(SettingIdWithContext const&) override { return true; }
  // The count is the row's `value`, whether or not `collections` is set; an unknown list has 0
  // items. The setting address is first turned into a feature address, because that is the key of
  // the store.
  std::uint32_t GetListValueCount(SettingIdWithContext const& s) override {
    FeatureIdWithContext path;
    path.PushSettingIdWithContext(s);
    auto found = m_store.find(path);
    return found == m_store.end() ? 0 : static_cast<std::uint32_t>(found->second.value);
  }
  // The branches are ordered: a `make` row first, then an unspecified context, then anything
  // missing or unspecified, and only then the kinds by flag. A row without a kind flag ends as an
  // IntegerValue.
  SharedPtr<AttributeValue> GetCurrentValue(SettingIdWithContext const& s) override {
    FeatureIdWithContext path;
    path.PushSettingIdWithContext(s);
    Log("value " + Text(path));
    auto found = m_store.find(path);
    if (found != m_store.end() && found->second.make) {
      // Each call returns a fresh clone, so what the engine does to the returned object cannot
      // alter the stored value.
      AttributeValue const* held = found->second.held.Get();
      return held ? SharedPtr<AttributeValue>(held->Clone().release()) : SharedPtr<AttributeValue>();
    }
    if (found != m_store.end() && found->second.context && !found->second.specified) {
      auto held = std::make_unique<ListOfAttributes>();  // a context keeps its value while unspecified
      held->SetIsSpecified(false);
      return SharedPtr<AttributeValue>(held.release());
    }
    if (found == m_store.end() || !found->second.specified) return SharedPtr<AttributeValue>();
    if (found->second.option) return Option(found->second.value);
    if (found->second.multi) return List(found->second.list);
    if (found->second.flag) return SharedPtr<AttributeValue>(new BooleanValue(found->second.value != 0));
    if (found->second.dimension) return SharedPtr<AttributeValue>(new DimensionValue(found->second.length));
    // The items are empty; only their number counts. A row with value 3 gives a list of three
    // collections.
    if (found->second.collections) {
      auto list = std::make_unique<ListOfValues>();
      for (LONG i = 0; i < found->second.value; ++i) list->AddAttributeValue(std::make_unique<ListOfAttributes>());
      return SharedPtr<AttributeValue>(list.release());
    }
    return SharedPtr<AttributeValue>(new IntegerValue(found->second.value));
  }
  static SharedPtr<AttributeValue> Option(LONG value) {
    return SharedPtr<AttributeValue>(new OptionValue(ValueId(static_cast<DataModelIds::tagValueEnum>(value))));
  }
  // Order and duplicates of the numbers are kept, and an empty vector gives an empty list rather
  // than an empty pointer.
  static SharedPtr<AttributeValue> List(std::vector<LONG> const& values) {
    auto list = std::make_unique<ListOfValues>();
    for (LONG value : values) {
      list->AddAttributeValue(std::make_unique<OptionValue>(ValueId(static_cast<DataModelIds::tagValueEnum>(value))));
    }
    return SharedPtr<AttributeValue>(list.release());
  }
  // A default is returned as an option value whatever the kind of the row, so it is meaningful for
  // option rows.
  SharedPtr<AttributeValue> GetDefaultValue(FeatureIdWithContext const& f) override {
    auto found = m_store.find(f);
    if (found == m_store.end() || found->second.defaultValue == 0) return {};
    return Option(found->second.defaultValue);
  }
  SharedPtr<AttributeValue> GetSpecifiedDefaultValue(FeatureIdWithContext const& f) override {
    auto found = m_store.find(f);
    if (found == m_store.end() || found->second.specifiedDefault == 0) return {};
    return Option(found->second.specifiedDefault);
  }
  // Matches rows on their last feature number and appends the context of each, in the order of the
  // store. Rows for feature 5 in items 0 and 1 of list 61 give two contexts. The vector is not
  // cleared first, and an item without a row for the feature is not found.
  void GetAllContextsForFeature(FeatureId const& feature, std::vector<FeatureIdWithContext>& contexts) override {
    ++contextQueries;
    for (auto const& [path, row] : m_store) {
      if (!path.IsFeatJob() && path.GetFeatureId().GetFeatureEnum() == feature.GetFeatureEnum()) {
        contexts.push_back(*path.GetContext());
      }
    }
  }
  /// How often GetAllContextsForFeature was asked.
  int contextQueries = 0;
  // An unknown path gives a default-constructed reference, whereas a known row with no `options`
  // gives a reference to an empty list.
  ListOfValuesSettingsReference GetSupportedValues(FeatureIdWithContext const& f) override {
    auto found = m_store.find(f);
    if (found == m_store.end()) return {};
    ListOfValuesSettingsReference::SharedListOfValues list(new ListOfValues);
    for (LONG value : found->second.options) {
      list->AddAttributeValue(std::make_unique<OptionValue>(ValueId(static_cast<DataModelIds::tagValueEnum>(value))));
    }
    return ListOfValuesSettingsReference(list, false);
  }
  // Ranges are appended, and an unknown path leaves the vector as the caller passed it.
  // GetDimensionRange likewise leaves both bounds untouched for an unknown path.
  void GetIntegerRanges(FeatureIdWithContext const& f, std::vector<RangeOfInteger>& ranges) override {
    auto found = m_store.find(f);
    if (found == m_store.end()) return;
    for (auto const& [lo, hi] : found->second.ranges) ranges.emplace_back(lo, hi);
  }
  void GetDimensionRange(FeatureIdWithContext const& f, Dimension& minimum, Dimension& maximum) override {
    auto found = m_store.find(f);
    if (found == m_store.end()) return;
    minimum = found->second.minimum;
    maximum = found->second.maximum;
  }
  // The deferral is opened on m_notifications, whose count OpenDeferrals reports. A deferral that
  // outlives a Run therefore shows up as a count above 0.
  std::unique_ptr<DeferSettingsNotifications> DeferCurrentSettingsNotifications() override {
    Log("defer");
    return std::make_unique<DeferSettingsNotifications>(m_notifications);
  }
  /// The deferrals still open on the current settings.
  unsigned int OpenDeferrals() const { return m_notifications.GetDeferralCount(); }
  // The type of the written value mostly selects the branch, not the flags of the row; the
  // exceptions are `make` rows and lists written to `collections` rows. The type tests must stay
  // ahead of the last block, which stores 0 for a value that is neither integer nor option.
  void SetValue(FeatureIdWithContext const& f, AttributeValue const& value, std::uint32_t constraint) override {
    Log("set " + Text(f) + " by " + std::to_string(constraint));
    auto const* integer = dynamic_cast<IntegerValue const*>(&value);
    auto const* option = dynamic_cast<OptionValue const*>(&value);
    // Handled before the type tests, so that a row with its own record class keeps the whole value
    // object. The log entry gets no " = " part here.
    if (Row(f).make) {
      Row(f).held = SharedPtr<AttributeValue>(value.Clone().release());
      Row(f).specified = value.IsSpecified();
      Changed(f);
      return;
    }
    if (auto const* flag = dynamic_cast<BooleanValue const*>(&value)) {
      Row(f).value = flag->GetBoolean() ? 1 : 0;
      Row(f).specified = value.IsSpecified();
      // Appended before Changed is called: Changed may log "tick 0", and log.back() would then be
      // that entry instead of the "set" one.
      log.back() += " = " + std::to_string(Row(f).value);
      Changed(f);
      return;
    }
    if (auto const* length = dynamic_cast<DimensionValue const*>(&value)) {
      Row(f).length = length->GetDimension();
      Row(f).specified = value.IsSpecified();
      // std::to_string prints a double with six decimals, so an expected entry has to contain them
      // too.
      log.back() += " = " + std::to_string(length->GetDimension().GetDoubleValue(Dimension::ThousandthsOfMMs)) + " um";
      Changed(f);
      return;
    }
    // Only a `collections` row reduces the list to its size. A list written to any other row is
    // read as a list of options in the next block.
    if (auto const* list = dynamic_cast<ListOfValues const*>(&value); list && Row(f).collections) {
      Row(f).value = static_cast<LONG>(list->GetSize());
      Row(f).specified = value.IsSpecified();
      log.back() += " = " + std::to_string(Row(f).value) + " items";
      Changed(f);
      return;
    }
    if (auto const* list = dynamic_cast<ListOfValues const*>(&value)) {
      std::vector<LONG> values;
      for (std::uint32_t i = 0; i < list->GetSize(); ++i) {
        // The cast is unchecked: every item of a list written to such a row must be an
        // OptionValue.
        auto const& item = static_cast<OptionValue const&>(list->GetAttributeValueByIndex(i));
        values.push_back(item.GetValueIdValueIncludeUnspecified().GetValueEnum());
      }
      Row(f).list = values;
      // Here the emptiness of the list decides, not the IsSpecified of the value: writing an empty
      // list leaves the row unspecified.
      Row(f).specified = !values.empty();
      Changed(f);
      return;
    }
    Row(f).value = integer ? integer->GetInteger() : 0;
    if (option) Row(f).value = option->GetValueIdValueIncludeUnspecified().GetValueEnum();
    // An option equal to the wildcard value makes the row unspecified even if the value object
    // calls itself specified. The `option` test keeps an integer that happens to have the same
    // number specified.
    Row(f).specified = value.IsSpecified() && !(option && Row(f).value == ValueId::kWildcardValue);
    log.back() += " = " + std::to_string(Row(f).value);
    Changed(f);
  }
  // The stored number survives being unspecified, so specifying the row again brings the old value
  // back.
  void SetIsSpecified(SettingIdWithContext const& s, bool specified, std::uint32_t constraint, bool) override {
    FeatureIdWithContext path;
    path.PushSettingIdWithContext(s);
    Log("specified " + Text(path) + " " + std::to_string(specified) + " by " + std::to_string(constraint));
    Row(path).specified = specified;
    // Unlike `value`, the list is dropped, so a multi-option row specified again through this call
    // starts with an empty list.
    if (!specified) Row(path).list.clear();
    Changed(path);
  }
  // With `replace` false the values are added behind the existing ones, duplicates included:
  // adding 3 and 4 to row [7] logs "list [7] add 3 4". The row becomes specified even when
  // `values` is empty, which differs from writing an empty list through SetValue.
  void SetValueIdList(SettingIdWithContext const& s, std::vector<ValueId> const& values, bool replace) override {
    FeatureIdWithContext path;
    path.PushSettingIdWithContext(s);
    std::string text = "list " + Text(path);
    if (!replace) text += " add";
    if (replace) Row(path).list.clear();
    for (ValueId const& value : values) {
      text += " " + std::to_string(value.GetValueEnum());
      Row(path).list.push_back(value.GetValueEnum());
    }
    Log(text);
    Row(path).specified = true;
    Changed(path);
  }
  /// The job-level counterparts the fixture names.
  std::vector<std::pair<FeatureIdWithContext, FeatureIdWithContext>> jobLevelOf;
  // The first pair whose page address equals `f` wins, and the job-level record is created if need
  // be. An address that is not named gets an empty record.
  SharedFeatureInfo GetParentLevelFeatureInfo(FeatureIdWithContext const& f) override {
    for (auto const& [page, job] : jobLevelOf) {
      if (page.IsEqual(f)) return GetOrCreateFeatureInfo(job, true);
    }
    return {};
  }
  void RegisterForFeatureChanges(SharedFeatureInfo const& record) override {
    Log("watch " + Text(record->GetFeatureIdWithContext()));
  }
  // Nothing runs here; the priority waits for Settle. Requests for the same priority merge, so two
  // for 26010 give two log entries but one tick. The closing 26020 is queued along with it.
  void ScheduleProcessing(DataModelIds::ObserverPriorityEnum p, bool registerPriority) override {
    Log("schedule " + std::to_string(p) + (registerPriority ? " new" : ""));
    m_ticks.insert(p);
    m_ticks.insert(26020);
  }
  void PostFeatureChange(SharedPtr<FeatureIdWithContext> const& f, DataModelIds::FeatureChangeEnum change) override {
    Log("post " + Text(*f.Get()) + " " + std::to_string(change));
  }
  void SetIntegerRangesCapability(FeatureIdWithContext const&, std::vector<RangeOfInteger> const&) override {}
  // Only logged: the `options` of the row stay, so GetSupportedValues answers the same afterwards.
  // Tests check the entry, not a changed store.
  void SetSupportedValuesCapability(FeatureIdWithContext const& f, std::vector<ValueId> const& values) override {
    std::string text = "take out " + Text(f);
    for (ValueId const& value : values) text += " " + std::to_string(value.GetValueEnum());
    Log(text);
  }
  void RemoveFeatureFromParent(FeatureIdWithContext const& f) override { Log("remove feature " + Text(f)); }
  void RefreshCapability(FeatureIdWithContext const&) override {}
  void SetDimensionRangeCapability(FeatureIdWithContext const& f, Dimension const& minimum,
                                   Dimension const& maximum) override {
    Log("lengths " + Text(f) + " " + std::to_string(minimum.GetDoubleValue(Dimension::MMs)) + " " +
        std::to_string(maximum.GetDoubleValue(Dimension::MMs)));
  }
  void SetIntegerRangeCapability(FeatureIdWithContext const& f, LONG lo, LONG hi) override {
    Log("range " + Text(f) + " " + std::to_string(lo) + " " + std::to_string(hi));
  }
  void BeginMassSet() override { Log("begin mass set"), ++massSetDepth; }
  void EndMassSet() override { Log("end mass set"), --massSetDepth; }
  void MakeFeatureRequired(FeatureIdWithContext const& f) override { Log("make required " + Text(f)); }

  /// Paths read as numbers, items as negative numbers (-1 - index).
  static std::string Text(FeatureIdWithContext const& path) {
    // Each component contributes its feature number, followed by "#index" for each of its list
    // items. Feature 5 in the first item of list 61 reads "[61,#0,5]".
    std::vector<FeatureIdWithContext> components;
    path.GetComponents(components);
    std::string text = "[";
    for (FeatureIdWithContext const& component : components) {
      // The text holds just the bracket until the first number is in, so a size above 1 means that
      // a comma is due.
      if (text.size() > 1) text += ",";
      text += std::to_string(component.GetFeatureId().GetFeatureEnum());
      std::vector<ListOfValuesItemId> items;
      component.GetWithoutLeafListOfValuesItemIds(items);
      for (ListOfValuesItemId const& item : items) text += ",#" + std::to_string(item.GetItemIndex());
    }
    return text + "]";
  }
  // Compares whole entries. "begin mass set" matches as written, but a "set" entry must be given
  // with its constraint number and value.
  std::size_t Count(std::string const& entry) const {
    std::size_t n = 0;
    for (std::string const& line : log) n += line == entry ? 1 : 0;
    return n;
  }

  // Counts records actually built. The log has a "create" entry for each request, including those
  // for `noRecordClass` rows, which return before this counter moves.
  int recordsCreated = 0;

 protected:
  void RunLimitReached(ConstraintMkII const& constraint) override {
    Log("limit " + std::to_string(constraint.GetConstraintId()));
  }
  SharedFeatureInfo CreateFeatureInfo(FeatureIdWithContext const& address) override {
    Log("create " + Text(address));
    auto found = m_store.find(address);
    // An empty record is a legitimate answer, so callers of GetOrCreateFeatureInfo have to check
    // for it.
    if (found != m_store.end() && found->second.noRecordClass) return SharedFeatureInfo();
    ++recordsCreated;
    // These kinds go to the production factory, which chooses the class from the address, so the
    // feature must be one the model fixture describes accordingly. The checks below instead force
    // a class on any feature.
    if (found != m_store.end() && (found->second.option || found->second.context || found->second.integer)) return FeatureInfo::CreateFeatureInfo(address, GetEngine());
    if (found != m_store.end() && found->second.make) return SharedFeatureInfo(found->second.make(address, GetEngine()));
    if (found != m_store.end() && found->second.flag) {
      return SharedFeatureInfo(new BooleanFeatureInfo(address, GetEngine()));  // the fixture has no flag feature
    }
    if (found != m_store.end() && found->second.dimension) {
      return SharedFeatureInfo(new DimensionFeatureInfo(address, GetEngine()));  // the fixture has no length feature
    }
    if (found != m_store.end() && found->second.multi) {
      return SharedFeatureInfo(new MultiOptionFeatureInfo(address, GetEngine()));
    }
    // A list-of-collections feature gets a context record without any flag on its row, and even
    // without a row. The job address is ruled out before its feature id is asked for.
    if (!address.IsFeatJob() && address.GetFeatureId().IsListOfValuesOfListOfAttributes()) {
      return SharedFeatureInfo(new ContextFeatureInfo(address, GetEngine()));
    }
    return SharedFeatureInfo(new ScriptedRecord(address, GetEngine()));
  }

 private:
  struct PathLess {
    // Two paths that are not less than each other in either direction share one row. This order is
    // also the order in which GetAllContextsForFeature reports contexts, and so affects the order
    // of expansion.
    bool operator()(FeatureIdWithContext const& a, FeatureIdWithContext const& b) const {
      return a.ConceptuallyLessThan(b);
    }
  };
  void Log(std::string entry) { log.push_back(std::move(entry)); }

  std::map<FeatureIdWithContext, StoreRow, PathLess> m_store;
  // Paths in the order of writing, still to be delivered as one batch at 26005.
  std::vector<FeatureIdWithContext> m_changes;
  // A set, because it gives both things Settle needs: the lowest priority at the front and no
  // repeats.
  std::set<LONG> m_ticks;
  SettingsNotificationManager m_notifications{SettingsInstanceId(DataModelIds::SETTINGS_CURRENT), nullptr, nullptr};
};

/// What a scripted condition does and the log of what it was asked; shared by all clones.
struct Script {
  std::string name;
  // Returned by each evaluation until a test changes it. A rectification does not touch it, so
  // after a successful "rectify" the condition still evaluates as before unless `onRectify`
  // updates it.
  DataModelIds::ConditionStateEnum state = DataModelIds::CSE_TRUE;
  IConditionMkII::ConditionExecutableStateEnum executable = IConditionMkII::CESE_EXECUTABLE;
  bool applicable = true;
  bool capability = true;
  bool invalidUnsupported = false;
  // Used when the bound record reports no user change, or when there is no record; a change the
  // user made to the record takes precedence.
  IConditionMkII::ValueChangeEnum changed = IConditionMkII::VCE_UNCHANGED;
  IConditionMkII::DerivedClassEnum kind = IConditionMkII::DCE_SIMPLE_CONDITION;
  // Counts only for a condition without a record. Once bound, the condition reports the priorities
  // of its record, and this and `natural` are ignored.
  FeaturePriority lowest{false, {20}};
  FeaturePriority natural{false, {20}};
  /// Refusals in order: each rectification refused while one is left, with that priority.
  std::vector<FeaturePriority> refusals;
  /// Called at every evaluation with the condition's record (may be empty).
  std::function<void(SharedPtr<FeatureInfo> const&)> onEvaluate;
  /// Called at every rectification (after it is logged).
  std::function<void(DataModelIds::ConditionStateEnum)> onRectify;
  // Takes effect after the evaluation is logged and `onEvaluate` has run, so both remain visible
  // to the test.
  bool throwOnEvaluate = false;
  // Null drops the notes. The pointed-to vector must outlive the conditions that use the script.
  std::vector<std::string>* log = nullptr;
};

/// A condition of one constrainable feature whose answers come from a script.
class ScriptedCondition : public IConditionMkII {
 public:
  // The kind is read from the script here, before the pointer is moved into the member. Changing
  // `kind` in the script later does not affect this condition, while the other script fields are
  // read at each call.
  ScriptedCondition(ConstrainableFeature const& feature, std::shared_ptr<Script> script)
      : IConditionMkII(script->kind), m_feature(new ConstrainableFeature(feature)), m_script(std::move(script)) {}
  /// A condition of two parts, as a complex condition has: one group each.
  ScriptedCondition(ConstrainableFeature const& feature, ConstrainableFeature const& second,
                    std::shared_ptr<Script> script)
      : ScriptedCondition(feature, std::move(script)) {
    m_second = SharedPtr<ConstrainableFeature>(new ConstrainableFeature(second));
  }
  // The copy shares script and records with the original. A refusal used up by one clone is gone
  // for all of them, and a test can steer the clones inside a constraint through the script it
  // kept.
  ScriptedCondition(ScriptedCondition const& other)
      : IConditionMkII(other), m_feature(other.m_feature), m_second(other.m_second), m_script(other.m_script) {}
  SharedPtr<FeatureInfo> const& GetSecondRecord() const { return m_secondRecord; }

  // Empty until Specialize has bound a record.
  SharedPtr<FeatureInfo> const& GetRecord() const { return m_record; }
  ConstrainableFeature const& GetFeature() const { return *m_feature.Get(); }

  // A bound condition answers for its one address; an unbound one answers for each address its
  // feature represents. Over all items of list 61, the unbound form accepts items 0 and 1, but
  // after binding to [61,#0,5] only that address. The second part is not consulted.
  bool DoesFeatureParticipate(FeatureIdWithContext const& feature) const override {
    return m_record.Get() ? m_record->GetFeatureIdWithContext().IsEqual(feature) : m_feature->IsRepresented(feature);
  }
  bool DoesContextParticipate(FeatureIdWithContext const& context) const override {
    return m_feature->IsContextInvolved(context);
  }
  bool IsConditionInvalidDueToUnsupportedFeatures() override { return m_script->invalidUnsupported; }
  ConditionExecutableStateEnum GetConditionExecutableState() override { return m_script->executable; }
  bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override { return false; }
  bool CanCapabilityConstraintIncludeThisCondition(ConstraintEngineMkII&) const override {
    // The note is what lets a test see whether the engine asked this condition at all.
    Note("capability?");
    return m_script->capability;
  }
  bool AreFeaturesApplicable() const override { return m_script->applicable; }
  ValueChangeEnum IsValueChanged() const override {
    if (m_record.Get() && m_record->IsUserChanged()) return VCE_CHANGED;
    return m_script->changed;
  }
  void GetParticipatingFeatureIds(std::vector<FeatureId>& features) const override {
    features.push_back(m_feature->GetFeatureId());
  }
  // The base is initialized before the features are interned with the host. The second part is
  // optional and is skipped when absent.
  void Initialize(ConstraintEngineMkII* engine, DataModelIds::ObserverPriorityEnum priority) override {
    IConditionMkII::Initialize(engine, priority);
    engine->GetHost().InternConstrainableFeature(m_feature);
    if (m_second.Get()) engine->GetHost().InternConstrainableFeature(m_second);
  }
  DataModelIds::ConditionStateEnum EvaluateCondition() const override {
    // Logged before anything can throw. A bound condition adds its address, as in "item: evaluate
    // [61,#0,5]"; an unbound one logs just "item: evaluate".
    Note("evaluate" + (m_record.Get() ? " " + EngineTestHost::Text(m_record->GetFeatureIdWithContext()) : ""));
    // Runs before `state` is read, so the hook can decide the result of this very evaluation.
    if (m_script->onEvaluate) m_script->onEvaluate(m_record);
    if (m_script->throwOnEvaluate) throw std::runtime_error("condition failed");
    return m_script->state;
  }
  RectifyConditionResultEnum AttemptToRectifyCondition(DataModelIds::ConditionStateEnum wanted, ConstraintMkII&,
                                                       bool flag, RectifyConditionEnum how, FeaturePriority& blocking,
                                                       SharedPtr<IConditionMkII>&) override {
    // The log line holds the wanted state and the mode as numbers, for example "target: rectify 2
    // mode 31 flag", which the decision table compares literally.
    Note("rectify " + std::to_string(wanted) + " mode " + std::to_string(how) + (flag ? " flag" : ""));
    if (m_script->onRectify) m_script->onRectify(wanted);
    // A forced attempt succeeds and leaves the refusals in place. An unforced one uses up the
    // first: with refusals {11}, the first attempt fails and reports 11, the second succeeds.
    if (how == RCE_FORCE || m_script->refusals.empty()) return RCRE_DONE;
    blocking = m_script->refusals.front();
    m_script->refusals.erase(m_script->refusals.begin());
    return RCRE_FAILED;
  }
  FeaturePriority GetLowestNaturalPriority() const override {
    return m_record.Get() ? m_record->GetNaturalPriority() : m_script->natural;
  }
  FeaturePriority GetLowestPriority() const override {
    return m_record.Get() ? m_record->GetPriority() : m_script->lowest;
  }
  // Adds one group per part, in the order in which Specialize later takes the records. The two
  // orders must agree, or a part would be bound to the record of another.
  void GetRepresentedFeatures(RepresentedFeatureGroups& groups) const override {
    SharedPtr<RepresentedFeatureGroup> group(new RepresentedFeatureGroup);
    m_feature->GetAllRepresentedFeatures(group->first);
    groups.push_back(group);
    if (!m_second.Get()) return;
    SharedPtr<RepresentedFeatureGroup> second(new RepresentedFeatureGroup);
    m_second->GetAllRepresentedFeatures(second->first);
    groups.push_back(second);
  }
  // `index` is shared by the conditions of a constraint: each takes its records and moves it on. A
  // two-part trigger takes records 0 and 1, leaving 2 for the target. With no records left, the
  // condition stays unbound and answers from its script.
  void Specialize(ConstraintMkII& constraint, std::vector<SharedPtr<FeatureInfo>>& records, unsigned int& index,
                  bool) override {
    if (index >= records.size()) return;
    m_record = records[index++];
    // Registered with the record as well, so that the record knows which constraints depend on it.
    m_record->AddParticipatingConstraint(constraint);
    if (!m_second.Get() || index >= records.size()) return;
    m_secondRecord = records[index++];
    m_secondRecord->AddParticipatingConstraint(constraint);
  }
  void GetDriverStateResults(std::vector<SharedPtr<DriverStateResult>>&) const override {}
  SharedPtr<IConditionMkII> Clone() const override { return SharedPtr<IConditionMkII>(new ScriptedCondition(*this)); }
  // Drops the records but keeps features and script, so the copy can be specialized again for
  // another instance. Clone keeps the binding.
  SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override {
    auto clone = new ScriptedCondition(*this);
    clone->m_record = SharedPtr<FeatureInfo>();
    clone->m_secondRecord = SharedPtr<FeatureInfo>();
    return SharedPtr<IConditionMkII>(clone);
  }
  // Identity, not content: two clones of one condition are unequal.
  bool IsEqual(IConditionMkII const& other) const override { return &other == this; }
  void ClearCachedFeatureAndValueStates(ConstraintMkII&, bool) override { Note("clear cache"); }

 private:
  void Note(std::string const& what) const {
    if (m_script->log) m_script->log->push_back(m_script->name + ": " + what);
  }

  SharedPtr<ConstrainableFeature> m_feature;
  SharedPtr<ConstrainableFeature> m_second;
  std::shared_ptr<Script> m_script;
  SharedPtr<FeatureInfo> m_record;
  SharedPtr<FeatureInfo> m_secondRecord;
};

/// A constraint over scripted conditions bound to no record: the trigger on `trigger` holds with
/// the given lowest priority, the target is on `target`, so that feature takes part in the
/// second condition only.
inline std::unique_ptr<ConstraintMkII> ScriptedConstraint(ConstraintEngineMkII& engine, LONG trigger, LONG target,
                                                          ConstraintMkIIOptions const& options, std::uint32_t priority) {
  // The two scripts have no log and both conditions are true by default. The target keeps the
  // default lowest priority of 20, so `priority` decides how the trigger compares with it.
  auto first = std::make_shared<Script>();
  first->lowest = FeaturePriority(false, {priority});
  // Left empty on purpose: without records the conditions report the scripted priorities.
  std::vector<SharedPtr<FeatureInfo>> records;
  auto feature = [](LONG n) { return ConstrainableFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(n))); };
  ScriptedCondition const triggerCondition(feature(trigger), first);
  ScriptedCondition const targetCondition(feature(target), std::make_shared<Script>());
  return std::make_unique<ConstraintMkII>(&engine, triggerCondition, targetCondition, options, CXString(), CXString(),
                                          records);
}

/// An engine over a fresh in-memory test host, over the model fixture's dictionaries: what every
/// engine and record test starts from, with a log its scripts write into.
struct EngineOverTestHost {
  // Declared first, so the dictionaries exist before the host and engine are built and are
  // destroyed after them.
  model_fixture::ModelFixture m_model;
  // A plain alias for access to the test members; m_sharedHost owns the object, so it must not be
  // deleted here.
  EngineTestHost* m_host = new EngineTestHost;
  SharedPtr<IConstraintEngineMkIIHost> m_sharedHost{m_host};
  ConstraintEngineMkII m_engine{m_sharedHost};
  // Holds what the conditions were asked. Calls to the host go to m_host->log, so the two must be
  // searched and cleared separately.
  std::vector<std::string> m_log;

  /// A script of the given name that logs into m_log.
  std::shared_ptr<Script> NewScript(std::string name) {
    auto script = std::make_shared<Script>();
    script->name = std::move(name);
    script->log = &m_log;
    return script;
  }
};

/// A message request carrying its text, and a generator that joins the requests' texts (a text
/// is data, never a format).
class Request : public IConstraintMsgRequest {
 public:
  explicit Request(std::u16string text)
      : IConstraintMsgRequest(IConstraintMsgGenerator::CMTE_CBR_MESSAGE), m_text(std::move(text)) {}
  // Identity, so two requests with the same text remain different requests.
  bool IsEqual(IConstraintMsgRequest const& other) const override { return &other == this; }
  bool LessThan(IConstraintMsgRequest const&) const override { return false; }
  std::u16string m_text;
};

class Generator : public IConstraintMsgGenerator {
 public:
  Generator() : IConstraintMsgGenerator(CMTE_CBR_MESSAGE) {}
  CXString GenerateMessage(std::vector<SharedPtr<IConstraintMsgRequest>> const& requests) override {
    std::u16string text;
    // The cast is unchecked: this generator must be given Request objects only. Texts follow each
    // other without a separator, so "a" and "b" give "ab".
    for (auto const& request : requests) text += static_cast<Request const*>(request.Get())->m_text;
    return CXString(text.c_str());
  }
  bool IsEqual(IConstraintMsgGenerator const& other) const override { return &other == this; }
  bool LessThan(IConstraintMsgGenerator const&) const override { return false; }
};

}  // namespace engine_test
