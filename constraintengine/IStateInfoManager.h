// IStateInfoManager: what the constraints make of a setting for the user interface: its
// interpreted state, the state that applies while it is unspecified, and the states of option
// values. The constraint engines implement it; the data model hands one out.
#pragma once

#include <cstdint>
#include <vector>

#include "CXString.h"
#include "InterpretedState.h"
#include "SharedPtr.h"
#include "ValueId.h"

class FeatureIdWithContext;
class SettingIdWithContext;

class IStateInfoManager {
 public:
  virtual ~IStateInfoManager() = default;

  /// The interpreted state of a setting.
  virtual SharedPtr<InterpretedState> GetInterpretedState(SettingIdWithContext const& setting) const = 0;
  /// The state of the feature's value "unspecified".
  virtual SharedPtr<InterpretedState> GetUnspecifiedInterpretedState(FeatureIdWithContext const& feature) const = 0;
  /// Fills one state per candidate value, in order, and, when asked for messages, the combined
  /// information and CBR-button texts (either pointer may be null); answers the highest
  /// constraining priority among the least restricted candidates.
  virtual std::int32_t GetValueStates(SettingIdWithContext const& setting, std::vector<ValueId> const& candidates,
                                      std::vector<InterpretedState>& states, bool withMessages,
                                      CXString* combinedInformationMessage, CXString* combinedCbrMessage) const = 0;
  /// Registers an alias of an option value for the option constraints; an alias setting that is
  /// registered already keeps its first pair. The engines that keep aliases override it.
  virtual void AddOptionConstrAlias(FeatureIdWithContext const&, ValueId const&, SettingIdWithContext const&,
                                    ValueId const&) {}

 protected:
  IStateInfoManager() = default;
};
