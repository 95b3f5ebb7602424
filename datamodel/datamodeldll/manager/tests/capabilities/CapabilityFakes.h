// Fakes for the capability views: capabilities answered from plain data, policies that record
// the path they were asked about, and a state-info manager with fixed states.
#pragma once

#include <map>
#include <vector>

#include "CapabilitiesManager.h"
#include "Dimension.h"
#include "../../../settings/tests/FakeDataModelServices.h"
#include "FeatureIdWithContext.h"
#include "FeaturePolicies.h"
#include "IStateInfoManager.h"
#include "RangeOfInteger.h"
#include "Resolution.h"
#include "SharedFeatureIdIndexedSets.h"

/// What the fake capabilities answer; an absent capability is an empty optional field.
struct CapabilityAnswers {
  // Each range has a flag because 0 to 0 would be a valid range. While the flag is false, min and
  // max are ignored and GetIntegerRange leaves the caller's outputs as they were.
  bool hasIntegerRange = false;
  int min = 0;
  int max = 0;
  bool hasDimensionRange = false;
  Dimension dimensionMin;
  Dimension dimensionMax;
  // The lists and the characters need no flag: their getters report an absent capability when they
  // are empty.
  std::vector<Resolution> resolutions;
  std::vector<RangeOfInteger> ranges;
  std::vector<ValueId> values;
  CXString characters;
  bool userDefinable = false;
  std::vector<LONG> supportedFeatures;
};

// The overrides ignore the path they are given, so one set of answers serves whichever feature a
// view is built for. A test that builds several views sets the answers again between them where
// they must differ.
class FakeCapabilities : public CapabilitiesManager {
 public:
  explicit FakeCapabilities(FakeDataModelServices& services)
      : CapabilitiesManager(services, DataModelIds::DM_MODE_DOC_AND_DEVICE, false,
                            &services.GetFeatureChangeObserverManagerRef()) {}

  // Read at the moment of each call, so a change reaches the next question but not what a caller
  // has already copied.
  CapabilityAnswers answers;

  SharedFeatureIdIndexedSets GetSupportedFeatureSets(SettingIdWithContext const&) const override {
    SharedFeatureIdIndexedSets sets;
    // Every number goes into the set at index 0. With no supported features the loop does not run,
    // and the sets are returned as they were constructed.
    for (LONG feature : answers.supportedFeatures) {
      sets.GetSharedFeatureIdSetRef(0).GetSetRef().insert(
          SharedFeatureIdSet::SharedFeatureId(new FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature))));
    }
    return sets;
  }
  bool GetIntegerRange(FeatureIdWithContext const&, int& min, int& max) const override {
    if (!answers.hasIntegerRange) return false;
    min = answers.min;
    max = answers.max;
    return true;
  }
  bool GetDimensionRange(FeatureIdWithContext const&, Dimension& min, Dimension& max) const override {
    if (!answers.hasDimensionRange) return false;
    min = answers.dimensionMin;
    max = answers.dimensionMax;
    return true;
  }
  bool GetSupportedResolutions(FeatureIdWithContext const&, std::vector<Resolution>& resolutions) const override {
    // The output is assigned before the check, so an empty answer also clears what the caller had
    // in the vector. The two range getters above differ: they return false without writing.
    resolutions = answers.resolutions;
    return !resolutions.empty();
  }
  bool GetListOfRanges(FeatureIdWithContext const&, std::vector<RangeOfInteger>& ranges) const override {
    ranges = answers.ranges;
    return !ranges.empty();
  }
  bool GetSupportedValues(FeatureIdWithContext const&, std::vector<ValueId>& values) const override {
    values = answers.values;
    return !values.empty();
  }
  CXString GetSupportedCharacters(FeatureIdWithContext const&, bool* found) const override {
    // The caller may pass null when it does not need to know whether characters were found.
    if (found) *found = answers.characters.GetLength() != 0;
    return answers.characters;
  }
  bool IsFeatureUserDefinable(FeatureIdWithContext const&, bool) const override { return answers.userDefinable; }
};

/// Required and read-only as set; remembers the last path it was asked about.
class RecordingPolicies : public FeaturePolicies {
 public:
  RecordingPolicies() : FeaturePolicies(DataModelIds::DM_MODE_DOC_AND_DEVICE) {}
  bool required = false;
  bool readOnly = false;
  // Mutable because the policy questions are const. IsRequired is the one method that writes it,
  // so a read-only question asked later leaves the path in place.
  mutable FeatureIdWithContext lastAsked;

  bool IsRequired(FeatureIdWithContext const& feature) const override {
    lastAsked = feature;
    return required;
  }
  bool IsReadOnly(FeatureIdWithContext const&, bool) const override { return readOnly; }
  bool IsExportableToJotf(FeatureIdWithContext const&) const override { return false; }
  bool IsImportableFromJotf(FeatureIdWithContext const&) const override { return false; }
  bool IsPrintedToJotf(FeatureIdWithContext const&) const override { return false; }
};

/// Fixed states: one for the setting, one for unspecified, and the value states in order.
class FixedStateInfo : public IStateInfoManager {
 public:
  InterpretedState state;
  InterpretedState unspecified;
  std::vector<InterpretedState> valueStates;
  CXString combinedInfo;
  CXString combinedCbr;

  SharedPtr<InterpretedState> GetInterpretedState(SettingIdWithContext const&) const override {
    // Each call hands out a new copy, so a test can change the state afterwards without altering a
    // result it already holds.
    return SharedPtr<InterpretedState>(new InterpretedState(state));
  }
  SharedPtr<InterpretedState> GetUnspecifiedInterpretedState(FeatureIdWithContext const&) const override {
    return SharedPtr<InterpretedState>(new InterpretedState(unspecified));
  }
  // The values passed in are not looked at, and the states may be fewer or more than the values.
  // The option tests use this to give one state for two values.
  std::int32_t GetValueStates(SettingIdWithContext const&, std::vector<ValueId> const&,
                              std::vector<InterpretedState>& states, bool withMessages, CXString* info,
                              CXString* cbr) const override {
    states = valueStates;
    // A message is written when messages are wanted and the pointer is not null; otherwise the
    // caller's string keeps its content.
    if (withMessages && info) *info = combinedInfo;
    if (withMessages && cbr) *cbr = combinedCbr;
    return 0;
  }
};

// The priority of 7 is repeated in NodeTakesThePoliciesAndTheInterpretedStates, which expects 7
// with state info and 0 without, so the two must change together.
inline InterpretedState Disabled(CXString const& info) {
  InterpretedState state;
  state.m_bDisabled = true;
  state.m_sInformationButtonMessage = info;
  state.m_lHighestConstrainingPriority = 7;
  return state;
}
