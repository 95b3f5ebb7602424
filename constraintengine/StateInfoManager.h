// StateInfoManager: the first-generation state information: for every feature and option value
// of a setting, the constraints that restrict it now and why; from them the interpreted state the
// user interface shows, and the roll-back of a setting nothing restricts any more.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "ConstraintRecord.h"
#include "FeatureIdWithContext.h"
#include "IConstraintMsgRequest.h"
#include "IStateInfoManager.h"
#include "StateInfoKey.h"

class Constraint;
class ConstraintEngine;

class StateInfoManager : public IStateInfoManager {
 public:
  StateInfoManager(ConstraintEngine* engine, bool showFullMessages);
  /// Asks `showFullMessages` once, when a message is first put together (a model that shows no
  /// message never asks).
  StateInfoManager(ConstraintEngine* engine, std::function<bool()> showFullMessages);
  StateInfoManager(StateInfoManager const&) = delete;
  StateInfoManager& operator=(StateInfoManager const&) = delete;
  ~StateInfoManager() override;

  SharedPtr<InterpretedState> GetInterpretedState(SettingIdWithContext const& setting) const override;
  SharedPtr<InterpretedState> GetUnspecifiedInterpretedState(FeatureIdWithContext const& feature) const override;
  std::int32_t GetValueStates(SettingIdWithContext const& setting, std::vector<ValueId> const& candidates,
                              std::vector<InterpretedState>& states, bool withMessages,
                              CXString* combinedInformationMessage, CXString* combinedCbrMessage) const override;
  /// Mirrors restrictions of the feature's value on the alias setting's value; an alias setting
  /// registered already keeps its first pair.
  void AddOptionConstrAlias(FeatureIdWithContext const& feature, ValueId const& value,
                            SettingIdWithContext const& aliasSetting, ValueId const& aliasValue) override;

  /// Files the record for the setting's whole feature.
  void RecordFeatureState(SettingIdWithContext const& setting, SharedPtr<ConstraintRecord> record);
  /// Files the record for one option value of the setting, and for its aliases.
  void RecordValueState(SettingIdWithContext const& setting, ValueId const& value, SharedPtr<ConstraintRecord> record);
  /// Drops the constraint's records that the change made obsolete; raises `ruleApplied` when one
  /// is dropped. With `rectifiable`, only records of those settings are dropped.
  void UpdateForConstraint(Constraint const& constraint, SettingIdWithContext const& changed,
                           std::set<FeatureIdWithContext> const* rectifiable, bool& ruleApplied);

  using SharedRecord = SharedPtr<ConstraintRecord>;
  std::vector<SharedRecord> GetFeatureRecords(SettingIdWithContext const& setting) const;
  std::vector<SharedRecord> GetValueRecords(SettingIdWithContext const& setting, ValueId const& value) const;

 private:
  struct KeyLess {
    bool operator()(SharedPtr<StateInfoKey> const& a, SharedPtr<StateInfoKey> const& b) const {
      return a.Get()->LessThan(*b.Get());
    }
  };
  struct ByConstraint {
    bool operator()(SharedRecord const& a, SharedRecord const& b) const {
      return std::less<Constraint const*>()(a.Get()->constraint, b.Get()->constraint);
    }
  };
  using RecordSet = std::set<SharedRecord, ByConstraint>;
  using SettingMap = std::map<FeatureIdWithContext, RecordSet>;
  struct IndexEntry {
    SharedRecord record;
    SharedPtr<StateInfoKey> key;
    FeatureIdWithContext setting;
  };
  struct AliasEntry {
    FeatureIdWithContext setting;
    FeatureIdWithContext aliasSetting;
    ValueId aliasValue;
  };

  std::vector<SharedRecord> Gather(StateInfoKey const& key, SettingIdWithContext const& setting) const;
  void FileRecord(SharedPtr<StateInfoKey> const& key, FeatureIdWithContext const& setting, SharedRecord const& record);
  void RemoveRecord(SharedPtr<StateInfoKey> const& key, FeatureIdWithContext const& setting,
                    SharedRecord const& record);
  void IndexRecord(SharedRecord const& record, SharedPtr<StateInfoKey> const& key,
                   FeatureIdWithContext const& setting);
  void NotifyStateChanged(StateInfoKey const& key, FeatureIdWithContext const& setting);
  void RollBack(StateInfoKey const& key, FeatureIdWithContext const& setting);
  /// A reason of the record that involves the changed setting no longer holds as recorded.
  bool IsObsolete(ConstraintRecord const& record, SettingIdWithContext const& changed) const;
  /// The message types of the records' requests and the generated texts for them.
  using RequestsByType = std::map<LONG, std::vector<SharedPtr<IConstraintMsgRequest>>>;
  void AddGeneratedTexts(RequestsByType const& requests, CXString& message, CXString& cbrMessage) const;

  std::map<SharedPtr<StateInfoKey>, SettingMap, KeyLess> m_records;
  std::multimap<Constraint const*, IndexEntry> m_recordIndex;
  ConstraintEngine* m_pEngine;
  std::multimap<SharedPtr<StateInfoKey>, AliasEntry, KeyLess> m_optionAliases;
  /// Whether the records' full messages are shown; asked of m_readShowFullMessages on first use.
  bool ShowFullMessages() const;

  mutable std::optional<bool> m_bShowFullMessages;
  std::function<bool()> m_readShowFullMessages;
};
