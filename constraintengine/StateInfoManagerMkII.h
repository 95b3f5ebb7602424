// StateInfoManagerMkII: what the MkII engine's records make of a setting for the user interface:
// its interpreted state, the state of its "unspecified" value and the states of option values;
// a setting that no constraint involves gets neutral answers. It also keeps the option-constraint
// aliases that are registered with it.
#pragma once

#include <map>
#include <utility>

#include "FeatureIdWithContext.h"
#include "IStateInfoManager.h"
#include "SharedPtr.h"
#include "ValueId.h"

class FeatureInfo;
class IConstraintEngineMkIIHost;

class StateInfoManagerMkII : public IStateInfoManager {
 public:
  using AliasTarget = std::pair<FeatureIdWithContext, ValueId>;

  /// The host is the engine's; it is not owned.
  explicit StateInfoManagerMkII(IConstraintEngineMkIIHost* host);
  ~StateInfoManagerMkII() override;

  SharedPtr<InterpretedState> GetInterpretedState(SettingIdWithContext const& setting) const override;
  SharedPtr<InterpretedState> GetUnspecifiedInterpretedState(FeatureIdWithContext const& feature) const override;
  /// One state per candidate for an option record or a setting without record; nothing for
  /// another record. Always 0.
  std::int32_t GetValueStates(SettingIdWithContext const& setting, std::vector<ValueId> const& candidates,
                              std::vector<InterpretedState>& states, bool withMessages,
                              CXString* combinedInformationMessage, CXString* combinedCbrMessage) const override;
  void AddOptionConstrAlias(FeatureIdWithContext const& feature, ValueId const& value,
                            SettingIdWithContext const& aliasSetting, ValueId const& aliasValue) override;

  /// The pair registered for the alias, or null.
  AliasTarget const* FindAlias(ValueId const& aliasValue, SettingIdWithContext const& aliasSetting) const;

 private:
  struct SettingLess {
    bool operator()(FeatureIdWithContext const& a, FeatureIdWithContext const& b) const { return a.LessThan(b); }
  };
  /// The record that answers for the setting (item 0 of a list: the list's), without creating one.
  SharedPtr<FeatureInfo> RecordOf(SettingIdWithContext const& setting) const;

  IConstraintEngineMkIIHost* m_pHost;
  std::map<ValueId, std::map<FeatureIdWithContext, AliasTarget, SettingLess>> m_aliases;
};
