// MultiOptionFeatureInfo: comparing and choosing sets of option values, and the per-constraint
// restrictions and preferences on the set.
#include "MultiOptionFeatureInfo.h"

#include <memory>

#include "ConditionOptions.h"
#include "ConstraintMkII.h"
#include "ConstraintMkIIOptions.h"
#include "DeferSettingsNotifications.h"
#include "IConditionMkII.h"
#include "IConstraintEngineMkIIHost.h"
#include "ListOfValues.h"
#include "ListOfValuesSettingsReference.h"
#include "OptionBaseFeatureInfo.h"
#include "OptionValue.h"

namespace {

using O = ConstraintMkIIOptions;
using CS = DataModelIds::ConditionStateEnum;
// Marker that stands for "no selection" inside a value set. The code treats it as an ordinary
// member, so plain set comparisons also work for unspecified values.
ValueId const kUnspecified{static_cast<DataModelIds::tagValueEnum>(ValueId::kWildcardValue)};

// CSE_TRUE_AND_FIXED is not counted here. In AttemptToSatisfyValueSetCondition such a state
// therefore goes through the candidate search instead of the direct choice.
bool IsHolding(CS state) { return state == DataModelIds::CSE_TRUE || state == DataModelIds::CSE_TRUE_THROUGH_JOB_LEVEL; }

// The options' treatment of "unspecified"; 1 when the condition names none.
LONG TreatmentOf(ConditionOptions const& options) {
  auto treatment = options.GetTreatmentOfUnspecified();
  // The methods below branch on this number. With 0 an unspecified candidate passes whatever the
  // comparison; with 1 the direct choice opens and a restriction also enters the feature-wide
  // tables.
  return treatment.Get() ? static_cast<LONG>(*treatment.Get()) : 1;
}

}  // namespace

MultiOptionFeatureInfo::MultiOptionFeatureInfo(FeatureIdWithContext const& address, ConstraintEngineMkII* engine)
    : FeatureInfo(FIKE_MULTI_OPTION, address, engine) {}

MultiOptionFeatureInfo::~MultiOptionFeatureInfo() {
  m_restrictions.clear();
  m_preferences.clear();
}

// Two forms count as unspecified: the empty set and the set holding the marker alone. A set such
// as {marker, 7} does not.
bool MultiOptionFeatureInfo::IsUnspecifiedSet(ValSet const& values) {
  return values.IsEmpty() || (values.GetSize() == 1 && values.Contains(kUnspecified));
}

// Brings a null, a list or a single option value to one form. Null gives the empty set, and so
// does a value whose id cannot be read; IsUnspecifiedSet then takes both for unspecified.
ValSet MultiOptionFeatureInfo::SetOf(SharedValue const& value) {
  if (!value.Get()) return ValSet();
  if (auto const* list = dynamic_cast<ListOfValues const*>(value.Get())) return ValSet(*list);
  ValueId id;
  ValSet set;
  if (OptionBaseFeatureInfo::ValueIdOf(value, id)) set.Add(id);
  return set;
}

// ---- Sets of the feature ----

ValSet const& MultiOptionFeatureInfo::GetCurrentValueSet() {
  // The set is built once and kept until ResetCurrentValueCache, so any code that writes the value
  // through the host must call that before it reads the set again.
  if (!m_currentValueSet) {
    SharedValue const current = GetCurrentValue();
    if (current.Get()) {
      m_currentValueSet = SetOf(current);
      if (m_currentValueSet->GetSize() == 1 && m_currentValueSet->Contains(kUnspecified)) SetHasCurrentValueState(false);
    } else {
      m_currentValueSet = ValSet();
      // A missing value is stored as the marker and not as an empty set, so that a condition on
      // the unspecified value matches it in CompareValueSets without a special case.
      m_currentValueSet->Add(kUnspecified);
      SetHasCurrentValueState(false);
    }
  }
  return *m_currentValueSet;
}

ValSet const& MultiOptionFeatureInfo::GetSupportedValueSet() {
  if (!m_supportedValueSet) {
    ListOfValuesSettingsReference const list = GetHost().GetSupportedValues(GetFeatureIdWithContext());
    m_supportedValueSet = ValSet(list.GetListOfValuesRef());
    // For a feature that may stay unset the marker joins the supported values, so
    // AreAllValuesSupported accepts an unspecified set without a test of its own.
    if (!GetHost().IsFeatureRequired(GetFeatureIdWithContext())) m_supportedValueSet->Add(kUnspecified);
  }
  return *m_supportedValueSet;
}

// One unsupported member is enough to fail the set, and an empty set passes. An id outside the
// supported list gets through only if it is dynamically generated and the feature allows such
// values.
bool MultiOptionFeatureInfo::AreAllValuesSupported(ValSet const& values) {
  ValSet const& supported = GetSupportedValueSet();
  for (ValueId const& value : OptionBaseFeatureInfo::ValuesOf(values)) {
    if (supported.Contains(value)) continue;
    if (!(AllowsDynamicallyGeneratedValues() && value.IsDynamicallyGeneratedAttributeId())) return false;
  }
  return true;
}

// Judges one option, not a selection: a value of another kind than AVTE_OPTION is refused. Null
// means unset and is accepted unless the feature is required.
bool MultiOptionFeatureInfo::IsValueSupported(SharedValue const& value) {
  if (!value.Get()) return !IsRequired();
  ValueId id;
  if (value->GetAttributeValueType() != AttributeValue::AVTE_OPTION || !OptionBaseFeatureInfo::ValueIdOf(value, id))
    return false;
  if (GetSupportedValueSet().Contains(id)) return true;
  if (id == kUnspecified) return !IsRequired();
  if (!id.IsDynamicallyGeneratedAttributeId()) return false;
  return AllowsDynamicallyGeneratedValues();
}

bool MultiOptionFeatureInfo::IsConditionSatisfiable(DataModelIds::tagComparisonEnum comparison,
                                                    SharedValue const& value, ConditionOptions const&) {
  // The negative comparisons are taken as satisfiable without a look at the capabilities; only the
  // positive ones need their values to be supported.
  if (comparison == DataModelIds::NOT_EQUAL_TO || comparison == DataModelIds::DOES_NOT_CONTAIN) return true;
  ValSet const values = SetOf(value);
  if (values.Contains(kUnspecified)) return !IsRequired();
  return AreAllValuesSupported(values);
}

void MultiOptionFeatureInfo::ResetCachedStates() {
  m_supportedValueSet.reset();
  // The change is posted only if there were restrictions to drop, so a reset of an unrestricted
  // feature sends no event. The dropped entries come back only when their constraints are applied
  // again.
  if (!m_restrictions.empty()) {
    m_restrictions.clear();
    PostOptionsStateChanged();
  }
  m_preferences.clear();
  FeatureInfo::ResetCachedStates();
}

void MultiOptionFeatureInfo::ResetCurrentValueCache() {
  m_currentValueSet.reset();
  FeatureInfo::ResetCurrentValueCache();
}

// release() hands the cloned address to the SharedPtr, so the posted event holds an address of its
// own and not a reference into this record.
void MultiOptionFeatureInfo::PostOptionsStateChanged() {
  GetHost().PostFeatureChange(SharedPtr<FeatureIdWithContext>(GetFeatureIdWithContext().CloneFeature().release()),
                              DataModelIds::FEAT_CHANGE_OPTIONS_STATE_CHANGED);
}

// ---- Comparisons ----

bool MultiOptionFeatureInfo::CompareValueSets(ValSet const& a, DataModelIds::tagComparisonEnum comparison,
                                              ValSet const& b) {
  // The order of the arguments matters: a is the set examined, b the operand. With a = {3, 7} and
  // b = {7}, EQUAL_TO fails, CONTAINS holds and DOES_NOT_CONTAIN fails. Any other comparison
  // yields true, so callers that must not accept it have to filter it first.
  switch (comparison) {
    case DataModelIds::EQUAL_TO: return a == b;
    case DataModelIds::NOT_EQUAL_TO: return !(a == b);
    case DataModelIds::CONTAINS: return a.Contains(b);
    case DataModelIds::DOES_NOT_CONTAIN: return !a.Contains(b);
    default: return true;
  }
}

LONG MultiOptionFeatureInfo::EvaluateValueCondition(DataModelIds::tagComparisonEnum comparison,
                                                    SharedValue const& value, ConditionOptions const& options) {
  // Without an operand there is nothing to compare, and the condition counts as met.
  if (!value.Get()) return 1;
  return EvaluateValueSetComparison(comparison, SetOf(value), options);
}

// Returns 0 when the comparison fails, 1 when it holds, 2 when it holds for a fixed value and 4
// when it holds through the job level. The job level's set is used only if this feature has no
// value and the options ask for it; 4 then takes precedence over 2.
LONG MultiOptionFeatureInfo::EvaluateValueSetComparison(DataModelIds::tagComparisonEnum comparison,
                                                        ValSet const& values, ConditionOptions const& options) {
  SharedPtr<FeatureInfo> jobLevel = GetJobLevelFeatureInfo();
  auto* jobMulti = dynamic_cast<MultiOptionFeatureInfo*>(jobLevel.Get());
  bool const throughJob = jobLevel.Get() && !HasCurrentValue() &&
                          options.GetInterpretedTreatmentOfUnspecifiedInSpecialPages() ==
                              ConditionOptions::USE_JOB_LEVEL_VALUE;
  ValSet const current = throughJob ? (jobMulti ? jobMulti->GetCurrentValueSet() : SetOf(jobLevel->GetCurrentValue()))
                                    : GetCurrentValueSet();
  // Must come before CompareValueSets, which passes an unknown comparison; the result could then
  // turn into 4 or 2 instead of the plain 1.
  if (comparison != DataModelIds::EQUAL_TO && comparison != DataModelIds::NOT_EQUAL_TO &&
      comparison != DataModelIds::CONTAINS && comparison != DataModelIds::DOES_NOT_CONTAIN)
    return 1;
  if (!CompareValueSets(current, comparison, values)) return 0;
  if (throughJob) return 4;
  return IsValueFixed() ? 2 : 1;
}

// A candidate has to satisfy the entry of every constraint at once; with no entries any set is
// allowed.
bool MultiOptionFeatureInfo::IsSetAllowedByRestrictions(ValSet const& candidate) const {
  for (auto const& [constraint, entry] : m_restrictions) {
    if (!CompareValueSets(candidate, entry.first, entry.second)) return false;
  }
  return true;
}

// Looks only at the restrictions the candidate violates. Each contributes the lowest priority of
// its trigger condition, and the highest of these is returned: for two violated ones with p < q
// the result is q. If none is violated, a default FeaturePriority comes back. The map keys are
// dereferenced here, so an entry must leave the map before its constraint is destroyed.
FeaturePriority MultiOptionFeatureInfo::GetValueSetDisablePriority(ValSet const& candidate) const {
  FeaturePriority highest;
  bool first = true;
  for (auto const& [constraint, entry] : m_restrictions) {
    if (CompareValueSets(candidate, entry.first, entry.second)) continue;
    FeaturePriority const lowest = constraint->GetTriggerCondition().GetLowestPriority();
    if (first || highest < lowest) highest = lowest;
    first = false;
  }
  return highest;
}

bool MultiOptionFeatureInfo::IsSetPreferredByOtherConstraint(ConstraintMkII const& constraint,
                                                             ValSet const& values) const {
  for (auto const& [owner, entry] : m_preferences) {
    if (owner == &constraint) continue;
    // The four comparisons are listed because CompareValueSets returns true for others, which
    // would then pass for a preference.
    switch (entry.first) {
      case DataModelIds::EQUAL_TO:
      case DataModelIds::NOT_EQUAL_TO:
      case DataModelIds::CONTAINS:
      case DataModelIds::DOES_NOT_CONTAIN:
        // The preferred set is on the left, so a CONTAINS preference asks whether the preferred
        // set contains the given values, not the reverse.
        if (CompareValueSets(entry.second, entry.first, values)) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

// Verdict on one candidate: 0 if it does not meet the condition, 1 if it does and is free, 2 if it
// does but is disabled by a constraint. The callers choose on 1 and need force for 2.
LONG MultiOptionFeatureInfo::TestCandidateSet(ValSet const& candidate, ValSet const& values,
                                              DataModelIds::tagComparisonEnum comparison, LONG treatment) {
  ValSet tested = candidate;
  SharedPtr<FeatureInfo> jobLevel = GetJobLevelFeatureInfo();
  // With treatment 0 an unset candidate stands for the job level's value, so that set is compared
  // and checked against the restrictions in its place.
  if (IsUnspecifiedSet(tested) && jobLevel.Get() && treatment == 0 && jobLevel->HasCurrentValue()) {
    auto* jobMulti = dynamic_cast<MultiOptionFeatureInfo*>(jobLevel.Get());
    tested = jobMulti ? jobMulti->GetCurrentValueSet() : SetOf(jobLevel->GetCurrentValue());
  }
  bool const conditionUnspecified = IsUnspecifiedSet(values);
  bool const equalOrContains = comparison == DataModelIds::EQUAL_TO || comparison == DataModelIds::CONTAINS;
  if (IsUnspecifiedSet(tested)) {
    if (IsRequired()) return 0;
    bool const satisfied = conditionUnspecified ? equalOrContains
                                                : (comparison == DataModelIds::NOT_EQUAL_TO ||
                                                   comparison == DataModelIds::DOES_NOT_CONTAIN);
    // For values {7}, CONTAINS and an unset candidate, treatment 1 gives 0, while treatment 0 goes
    // on and gives 1 or 2. A required feature has already been refused above.
    if (treatment != 0 && !satisfied) return 0;
    return GetUnspecifiedDisableSet().empty() ? 1 : 2;
  }
  if (conditionUnspecified && equalOrContains) return 0;
  if (!conditionUnspecified && !CompareValueSets(tested, comparison, values)) return 0;
  return IsSetAllowedByRestrictions(tested) ? 1 : 2;
}

// ---- Choosing a set ----

bool MultiOptionFeatureInfo::AttemptToSatisfyCondition(CS state, DataModelIds::tagComparisonEnum comparison,
                                                       SharedValue const& value, ConditionOptions const& options,
                                                       ConstraintMkII& constraint, bool skipChoice, bool force,
                                                       bool recordChange, FeaturePriority& blocking) {
  // A single option can only be contained or not contained in a selection; comparisons of whole
  // sets go directly to AttemptToSatisfyValueSetCondition. This refusal leaves the blocking
  // priority untouched.
  if (comparison != DataModelIds::CONTAINS && comparison != DataModelIds::DOES_NOT_CONTAIN) return false;
  ValSet values;
  ValueId id;
  if (value.Get() && OptionBaseFeatureInfo::ValueIdOf(value, id)) values.Add(id);
  return AttemptToSatisfyValueSetCondition(state, comparison, values, options, constraint, skipChoice, force,
                                           recordChange, blocking);
}

void MultiOptionFeatureInfo::SetChosenSet(ValSet const& chosen, ConstraintMkII& constraint, bool recordChange) {
  SharedValue const current = GetCurrentValue();
  // Cloned before the host is written, so that the prior value still shows the state before the
  // choice even if the current value object changes.
  SharedValue previous(current.Get() ? current->Clone().release() : nullptr);
  std::vector<ValueId> const values = OptionBaseFeatureInfo::ValuesOf(chosen);
  // Only the first id is tested, so a set with real options must have lost its marker before it
  // arrives here; otherwise the whole feature could be written as unspecified.
  if (!values.empty() && values.front() != kUnspecified) {
    GetHost().SetValueIdList(GetFeatureIdWithContext(), values, true);
  } else {
    GetHost().SetIsSpecified(GetFeatureIdWithContext(), false, constraint.GetConstraintId(), true);
  }
  ResetCurrentValueCache();
  if (recordChange) AddChangingConstraint(constraint);
  // An unset value is passed on as an empty list instead of null, so it can serve as a prior
  // value; SetOf later turns it into an empty set, which means unspecified.
  KeepPriorValueIfNone(previous.Get() ? previous : SharedValue(new ListOfValues));
}

// Works in three steps: record the preference, change the value unless skipChoice is set, record
// the restriction. The value is either rolled back (CSE_INVALID), set directly from the operand or
// searched among candidates. False means that every usable set was blocked and force was not
// given; priority then tells how strong the block is.
bool MultiOptionFeatureInfo::AttemptToSatisfyValueSetCondition(CS state, DataModelIds::tagComparisonEnum comparison,
                                                               ValSet const& values, ConditionOptions const& options,
                                                               ConstraintMkII& constraint, bool skipChoice,
                                                               bool force, bool recordChange,
                                                               FeaturePriority& priority) {
  O const& constraintOptions = constraint.GetConstraintOptions();
  bool const second =
      ParticipationIn(constraint) == DataModelIds::FPICE_SECOND_CONDITION;
  O::ConstraintType const type = constraintOptions.GetConstraintType();
  LONG const treatment = TreatmentOf(options);
  // Done before the choice, because the search below takes its candidates from the preferences,
  // this constraint's own included.
  if (second && type == O::CT_INTERATTRIBUTE_PREFERENCE) UpdatePreferences(state, comparison, values, treatment, constraint);

  if (!skipChoice && state == DataModelIds::CSE_INVALID) {
    // The constraint's own entries go first; otherwise they could still block the prior value in
    // the test below.
    RemoveConstraint(constraint, false);
    SharedPtr<FeatureInfo> parent = GetParentFeatureInfo();
    SharedValue const rollback = GetPriorValue();
    bool allowed = (!parent.Get() || parent->HasCurrentValue()) &&
                   constraintOptions.GetAllowOrPreventRollbackEnum() == O::RB_ALLOW_ROLLBACK && rollback.Get() &&
                   !IsUserChanged();
    // A value that another constraint prefers is kept rather than rolled back; the next line does
    // the same for a preferred unspecified state.
    if (allowed && HasCurrentValue() && IsSetPreferredByOtherConstraint(constraint, GetCurrentValueSet())) allowed = false;
    if (allowed && !HasCurrentValue() && !GetPreferredUnspecifiedSet().empty()) allowed = false;
    // The prior value returns only if it is free and meets the opposite of the condition. For
    // CONTAINS {7}, a prior {3} can return, but {3, 7} cannot.
    if (allowed &&
        TestCandidateSet(SetOf(rollback), values, GetNegatedComparison(comparison), treatment == 0 ? 1 : 0) == 1) {
      SharedValue const keep = rollback;
      // Lives to the end of this block, so the write, the cache reset and the record of the
      // changing constraint all happen while notifications are deferred.
      std::unique_ptr<DeferSettingsNotifications> deferral = GetHost().DeferCurrentSettingsNotifications();
      GetHost().SetValue(GetFeatureIdWithContext(), *keep.Get(), constraint.GetConstraintId());
      ResetCurrentValueCache();
      if (recordChange) AddChangingConstraint(constraint);
    }
  } else if (!skipChoice) {
    bool const unspecified = IsUnspecifiedSet(values);
    // The operand itself tells what to choose when a positive comparison holds or a negative one
    // is false: "not equal to {7}" being false means that the set is {7}. Other cases leave
    // several answers open and need the search.
    bool const direct =
        ((unspecified || treatment == 1) && IsHolding(state) &&
         (comparison == DataModelIds::EQUAL_TO || comparison == DataModelIds::CONTAINS)) ||
        (state == DataModelIds::CSE_FALSE &&
         (comparison == DataModelIds::NOT_EQUAL_TO || comparison == DataModelIds::DOES_NOT_CONTAIN));
    ValSet chosen;
    if (direct) {
      if (comparison == DataModelIds::EQUAL_TO || comparison == DataModelIds::NOT_EQUAL_TO) {
        chosen = values;
      } else if (comparison == DataModelIds::CONTAINS || comparison == DataModelIds::DOES_NOT_CONTAIN) {
        if (unspecified) {
          chosen.Add(kUnspecified);
        } else {
          chosen = GetCurrentValueSet();
          // An unset feature has the set {marker}, which must not mix with options. The operand is
          // added to the existing selection: {3} and {7} give {3, 7}.
          chosen.Remove(kUnspecified);
          chosen.AddSet(values);
        }
      }
      // On verdict 2 without force nothing is written, and the early return also skips the
      // restriction update at the end.
      if (TestCandidateSet(chosen, values, comparison, treatment) == 2 && !force) {
        priority = unspecified ? GetUnspecifiedDisablePriority() : GetValueSetDisablePriority(values);
        return false;
      }
    } else {
      DataModelIds::tagComparisonEnum searched = comparison;
      LONG searchTreatment = treatment;
      // A false condition is met by its opposite, so the search for a false CONTAINS {7} looks for
      // sets without 7. The treatment of unspecified flips along with the comparison.
      if (state == DataModelIds::CSE_FALSE) {
        searched = GetNegatedComparison(comparison);
        searchTreatment = treatment == 0 ? 1 : 0;
      }
      bool found = false;
      bool haveFallback = false;
      ValSet fallback;
      FeaturePriority fallbackPriority;
      // Tries one candidate set: a free one is chosen, a disabled one may become the fallback.
      auto consider = [&](ValSet const& candidate, bool fallbackAtOnce) {
        // The first free candidate wins, so the order of the calls below is the order of
        // preference, and moving a call changes which value is chosen.
        if (found) return;
        LONG const verdict = TestCandidateSet(candidate, values, searched, searchTreatment);
        if (verdict == 1) {
          found = true;
          chosen = candidate;
        } else if (verdict == 2) {
          FeaturePriority const blocking =
              IsUnspecifiedSet(candidate) ? GetUnspecifiedDisablePriority() : GetValueSetDisablePriority(candidate);
          // Among disabled candidates the one with the lowest blocking priority is kept; on a tie
          // the earlier one stays.
          if (fallbackAtOnce || !haveFallback || blocking < fallbackPriority) {
            haveFallback = true;
            fallback = candidate;
            fallbackPriority = blocking;
          }
        }
      };
      ConditionOptions::SharedValue const alternate = options.GetPreferredAlternateValue();
      if (alternate.Get()) consider(SetOf(SharedValue(alternate->Clone().release())), true);
      for (auto const& [owner, entry] : m_preferences) consider(entry.second, false);
      if (GetPriorValue().Get()) consider(SetOf(GetPriorValue()), false);
      if (searched == DataModelIds::DOES_NOT_CONTAIN) {
        // Keeps as much of the selection as possible: {3, 7} without {7} leaves {3}. If nothing
        // remains, the empty set is tested as unspecified.
        ValSet remaining = GetCurrentValueSet();
        remaining.RemoveSet(values);
        consider(remaining, false);
      }
      if (GetDefaultValue().Get()) consider(SetOf(GetDefaultValue()), false);
      if (GetSpecifiedDefaultValue().Get()) consider(SetOf(GetSpecifiedDefaultValue()), false);
      ValSet none;
      none.Add(kUnspecified);
      consider(none, false);
      if (!found) {
        if (!force) {
          priority = haveFallback ? fallbackPriority : FeaturePriority();
          return false;
        }
        // With force a disabled fallback is accepted, or the unspecified set even if its own test
        // refused it.
        chosen = haveFallback ? fallback : none;
      }
    }
    SetChosenSet(chosen, constraint, recordChange);
  }

  // Comes after the choice, so an attempt that returned false has not changed the restrictions.
  // With both recordChange and skipChoice set, they are left alone.
  if (second && (!recordChange || !skipChoice) && type == O::CT_INTERATTRIBUTE_RESTRICTION) {
    UpdateRestrictions(state, comparison, values, treatment, constraint);
  }
  return true;
}

// ---- Bookkeeping ----

void MultiOptionFeatureInfo::UpdateRestrictions(CS state, DataModelIds::tagComparisonEnum comparison,
                                                ValSet const& values, LONG treatment, ConstraintMkII& constraint) {
  // Only CSE_TRUE adds the constraint; every other state takes it out of the same places.
  bool const add = state == DataModelIds::CSE_TRUE;
  auto entry = [&]() {
    if (add) {
      // Read before the assignment, which creates the key. The event is sent when a constraint
      // enters or leaves the map, not when its entry is overwritten.
      bool const fresh = m_restrictions.count(&constraint) == 0;
      m_restrictions[&constraint] = ValueSetEntry(comparison, values);
      if (fresh) PostOptionsStateChanged();
    } else if (m_restrictions.erase(&constraint) != 0) {
      PostOptionsStateChanged();
    }
  };
  auto unspecifiedDisable = [&]() {
    if (add) {
      AddConstraintToSecondaryTable(constraint);
    } else {
      RemoveConstraintFromSecondaryTable(constraint);
    }
  };
  bool wholeFeature = constraint.GetConstraintDisableType() == DataModelIds::CDTE_DISABLES_FEATURE;
  bool const equalOrContains = comparison == DataModelIds::EQUAL_TO || comparison == DataModelIds::CONTAINS;
  if (IsUnspecifiedSet(values)) {
    // A selection that has to be unspecified leaves no option to pick, so the whole feature is
    // disabled. The negative comparisons rule out only the unset state and need no set entry.
    if (equalOrContains) {
      entry();
      wholeFeature = true;
    } else {
      unspecifiedDisable();
    }
  } else {
    // An active CONTAINS {7} with treatment 1 gets a set entry and a place in both the secondary
    // and the primary table. With treatment 0, or for DOES_NOT_CONTAIN {7}, only the set entry is
    // made, unless the constraint's disable type covers the feature.
    if (equalOrContains && treatment == 1) wholeFeature = true;
    entry();
    if (comparison != DataModelIds::NOT_EQUAL_TO && comparison != DataModelIds::DOES_NOT_CONTAIN && treatment == 1)
      unspecifiedDisable();
  }
  if (wholeFeature) {
    if (add) {
      AddConstraintToPrimaryTable(constraint);
    } else {
      RemoveConstraintFromPrimaryTable(constraint);
    }
  }
}

void MultiOptionFeatureInfo::UpdatePreferences(CS state, DataModelIds::tagComparisonEnum comparison,
                                               ValSet const& values, LONG treatment, ConstraintMkII& constraint) {
  // Must be read before RemoveConstraint erases the entry, or each update would look like a first
  // one.
  bool const hadEntry = m_preferences.count(&constraint) != 0;
  // Clears what the constraint left earlier, so that a changed comparison or operand leaves no
  // stale mark behind.
  RemoveConstraint(constraint, false);
  if (state == DataModelIds::CSE_TRUE_AND_FIXED) state = DataModelIds::CSE_TRUE;
  bool const add = state == DataModelIds::CSE_TRUE;
  if (IsUnspecifiedSet(values)) {
    if (comparison == DataModelIds::NOT_EQUAL_TO) {
      if (add) {
        m_preferences[&constraint] = ValueSetEntry(comparison, values);
      } else {
        m_preferences.erase(&constraint);
      }
    } else if (comparison == DataModelIds::EQUAL_TO) {
      if (add) {
        AddPreferredUnspecified(constraint);
      } else {
        RemovePreferredUnspecified(constraint);
      }
    }
    return;
  }
  if (add) {
    m_preferences[&constraint] = ValueSetEntry(comparison, values);
    if (!hadEntry && treatment == 0) AddPreferredUnspecified(constraint);
  } else {
    m_preferences.erase(&constraint);
    if (treatment == 0) RemovePreferredUnspecified(constraint);
  }
}

// With evaluateFirst the constraint stays as long as its trigger is neither false nor invalid;
// without it the removal is unconditional. Dropping a restriction posts an event, dropping a
// preference does not.
void MultiOptionFeatureInfo::RemoveConstraint(ConstraintMkII& constraint, bool evaluateFirst) {
  if (evaluateFirst) {
    CS const state = constraint.GetTriggerCondition().EvaluateCondition();
    if (state != DataModelIds::CSE_FALSE && state != DataModelIds::CSE_FALSE_AND_FIXED &&
        state != DataModelIds::CSE_INVALID) {
      return;
    }
  }
  if (m_restrictions.erase(&constraint) != 0) PostOptionsStateChanged();
  m_preferences.erase(&constraint);
  FeatureInfo::RemoveConstraint(constraint, evaluateFirst);
}

void MultiOptionFeatureInfo::ApplyCapabilityRemovalForSet(DataModelIds::tagComparisonEnum comparison,
                                                          ValSet const& values, ConditionOptions const&,
                                                          ConstraintMkII& constraint) {
  if (constraint.GetConstraintOptions().GetAllowOrPreventCapabilityRemovalEnum() != O::CRE_ALLOW_CAPABILITY_REMOVAL)
    return;
  // Capabilities change only for a set holding the marker alone. An empty set, which
  // IsUnspecifiedSet would accept, does nothing here.
  if (!(values.GetSize() == 1 && values.Contains(kUnspecified))) return;
  if (comparison == DataModelIds::EQUAL_TO || comparison == DataModelIds::CONTAINS) {
    // A feature that must stay unspecified is taken out of its parent. The check avoids a second
    // removal, and the reset drops cached states that were read from the old capabilities.
    if (IsSupported()) {
      GetHost().RemoveFeatureFromParent(GetFeatureIdWithContext());
      ResetCachedStatesAndPriority();
    }
  } else if (comparison == DataModelIds::NOT_EQUAL_TO || comparison == DataModelIds::DOES_NOT_CONTAIN) {
    // Ruling out the unspecified state amounts to making the feature required.
    GetHost().MakeFeatureRequired(GetFeatureIdWithContext());
  }
}
