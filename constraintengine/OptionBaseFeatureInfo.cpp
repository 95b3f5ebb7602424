// OptionBaseFeatureInfo: the value table, value choosing against a value set, the preference and
// restriction bookkeeping, capability removal and the interpreted states of option values.
#include "OptionBaseFeatureInfo.h"

#include "ConditionOptions.h"
#include "ConstraintMkII.h"
#include "ConstraintMkIIOptions.h"
#include "DeferSettingsNotifications.h"
#include "IConditionMkII.h"
#include "IConstraintEngineMkIIHost.h"
#include "IConstraintMsgRequest.h"
#include "InterpretedState.h"
#include "ListOfValuesSettingsReference.h"
#include "OptionValue.h"
#include "TextResourceLoader.h"
#include "ValSet.h"

namespace {

using O = ConstraintMkIIOptions;

ValueId const kUnspecified{static_cast<DataModelIds::tagValueEnum>(ValueId::kWildcardValue)};
constexpr WCHAR kMessageSeparator[] = u"\n\n";

// A fixed true is not counted as holding here, so callers that want a value chosen for a true
// condition must pass the plain state.
bool IsHolding(DataModelIds::ConditionStateEnum state) {
  return state == DataModelIds::CSE_TRUE || state == DataModelIds::CSE_TRUE_THROUGH_JOB_LEVEL;
}

OptionValue const* AsOption(FeatureInfo::SharedValue const& value) {
  if (!value.Get() || value->GetAttributeValueType() != AttributeValue::AVTE_OPTION) return nullptr;
  return static_cast<OptionValue const*>(value.Get());
}

}  // namespace

OptionBaseFeatureInfo::OptionBaseFeatureInfo(FeatureInfoKindEnum kind, FeatureIdWithContext const& address,
                                             ConstraintEngineMkII* engine)
    : FeatureInfo(kind, address, engine) {}

OptionBaseFeatureInfo::~OptionBaseFeatureInfo() {
  m_valueTable.reset();
  m_preferredValues.clear();
}

// A null value and an unspecified option both give the unspecified id and succeed. It fails,
// leaving the id untouched, for a value that is not an option or an option whose attribute is not
// a value id; the type check is what makes the cast below valid.
bool OptionBaseFeatureInfo::ValueIdOf(SharedValue const& value, ValueId& id) {
  if (!value.Get()) {
    id = kUnspecified;
    return true;
  }
  OptionValue const* option = AsOption(value);
  if (!option) return false;
  if (!option->IsSpecified()) {
    id = kUnspecified;
    return true;
  }
  if (option->GetValue().GetAttributeIdType() != AttributeId::AIE_VALUEID) return false;
  id = static_cast<ValueId const&>(option->GetValue());
  return true;
}

// An option record answers for itself. Other records are read through their current value, and one
// that cannot be expressed as a value id counts as unspecified.
ValueId OptionBaseFeatureInfo::CurrentValueIdOf(FeatureInfo& record) {
  if (auto* option = dynamic_cast<OptionBaseFeatureInfo*>(&record)) return option->CurrentValueId();
  ValueId id;
  if (!ValueIdOf(record.GetCurrentValue(), id)) return kUnspecified;
  return id;
}

// The result is a copy, so callers can go on iterating whatever happens to the set.
std::vector<ValueId> OptionBaseFeatureInfo::ValuesOf(ValSet const& values) {
  return std::vector<ValueId>(values.Values().begin(), values.Values().end());
}

ValueId OptionBaseFeatureInfo::CurrentValueId() {
  ValueId id;
  if (!ValueIdOf(GetCurrentValue(), id)) return kUnspecified;
  return id;
}

// ---- The value table ----

OptionBaseFeatureInfo::ValueTable& OptionBaseFeatureInfo::GetValueTable() {
  // The table is built on first use and kept until it is reset or replaced. Its keys are the
  // values the feature may take, and each key's set holds the constraints that disable that value;
  // an empty set means the value is free.
  if (m_valueTable) return *m_valueTable;
  m_valueTable = std::make_unique<ValueTable>();
  ListOfValuesSettingsReference const list = GetHost().GetSupportedValues(GetFeatureIdWithContext());
  // The loop runs over a copied vector because the ValSet is a temporary. Ranging over the
  // temporary's own values would leave a dangling reference in C++ before C++23.
  for (ValueId const& value : ValuesOf(ValSet(list.GetListOfValuesRef()))) {
    m_valueTable->emplace(value, ConstraintSet());
  }
  // For a feature that is not required, having no value is a choice like the others and can be
  // disabled like them.
  if (!GetHost().IsFeatureRequired(GetFeatureIdWithContext())) m_valueTable->emplace(kUnspecified, ConstraintSet());
  return *m_valueTable;
}

// The new table holds this value alone with no constraints. Earlier disabling entries are lost and
// unspecified is not added, whether or not the feature is required.
void OptionBaseFeatureInfo::ReplaceValueTableBy(ValueId const& value) {
  m_valueTable = std::make_unique<ValueTable>();
  m_valueTable->emplace(value, ConstraintSet());
}

void OptionBaseFeatureInfo::ResetCachedStates() {
  // Dropping the table also drops which constraints disable which value. The next use asks the
  // host again and starts with every value free.
  m_valueTable.reset();
  m_preferredValues.clear();
  FeatureInfo::ResetCachedStates();
}

// ---- Questions about values ----

bool OptionBaseFeatureInfo::IsValueSupported(SharedValue const& value) {
  // No value at all is acceptable exactly when the feature is not required.
  if (!value.Get()) return !IsRequired();
  ValueId id;
  if (!AsOption(value) || !ValueIdOf(value, id)) return false;
  if (GetValueTable().count(id) != 0) return true;
  // The table may lack unspecified after it has been replaced by a single value, so the required
  // state decides here instead of the missing key.
  if (id == kUnspecified) return !IsRequired();
  if (!id.IsDynamicallyGeneratedAttributeId()) return false;
  return AllowsDynamicallyGeneratedValues();
}

bool OptionBaseFeatureInfo::IsConditionSatisfiable(DataModelIds::tagComparisonEnum comparison,
                                                   SharedValue const& value, ConditionOptions const&) {
  ValueId id;
  bool const isId = ValueIdOf(value, id);
  ValueTable& table = GetValueTable();
  if (comparison == DataModelIds::NOT_EQUAL_TO) {
    // Where generated values are allowed, a value other than the given one can be found whatever
    // the table holds.
    if (AllowsDynamicallyGeneratedValues()) return true;
    if (table.empty()) return false;
    // With the table {3}, "not equal to 3" has no solution. With {3, unspecified} it has one,
    // because the feature can be left unset.
    return !(table.size() == 1 && isId && table.begin()->first == id);
  }
  // Every comparison other than NOT_EQUAL_TO is answered as equality with one value.
  if (!isId) return false;
  if (id == kUnspecified) return !IsRequired();
  return table.count(id) != 0;
}

bool OptionBaseFeatureInfo::AreValuesDisabled(ValSet const& values,
                                              DataModelIds::tagSetIncludeOrExcludeEnum includeOrExclude) {
  // Suppose the table holds 1 free and 2 disabled. Including {2} gives true, but including {2, 7}
  // gives false, as a value missing from the table does not count as disabled. Excluding {1} looks
  // at 2 alone and gives true. An empty included set also gives true.
  ValueTable& table = GetValueTable();
  if (includeOrExclude == DataModelIds::SET_INCLUDE) {
    for (ValueId const& value : values.Values()) {
      auto found = table.find(value);
      if (found == table.end() || found->second.empty()) return false;
    }
    return true;
  }
  for (auto const& [value, set] : table) {
    if (!values.Contains(value) && set.empty()) return false;
  }
  return true;
}

bool OptionBaseFeatureInfo::IsAnyValueSupported(ValSet const& values) {
  ValueTable& table = GetValueTable();
  for (ValueId const& value : values.Values()) {
    if (table.count(value) != 0) return true;
    // Generated values are not expected in the table, so a missing one still counts when the
    // feature allows them.
    if (value.IsDynamicallyGeneratedAttributeId() && AllowsDynamicallyGeneratedValues()) return true;
  }
  return false;
}

bool OptionBaseFeatureInfo::DoesSetCoverAllValues(ValSet const& values) {
  // A generated current value is allowed without being listed, so covering the table would not
  // prove that the set leaves nothing over.
  if (AllowsDynamicallyGeneratedValues() && CurrentValueId().IsDynamicallyGeneratedAttributeId()) return false;
  // Unspecified is a key of the table for an optional feature, so {1, 2} does not cover {1, 2,
  // unspecified}. An empty table is covered by any set.
  for (auto const& entry : GetValueTable()) {
    if (!values.Contains(entry.first)) return false;
  }
  return true;
}

bool OptionBaseFeatureInfo::IsValueChoiceFixed() {
  if (IsValueFixed()) return true;
  ValueTable& table = GetValueTable();
  if (table.empty()) return true;
  // A single entry fixes the choice only when the feature is required; otherwise it could still be
  // left unset.
  return table.size() == 1 && IsRequired();
}

// ---- Disabling values ----

void OptionBaseFeatureInfo::PostOptionsStateChanged() {
  // The event takes its own clone of the address, and release hands that clone over to the shared
  // pointer, which then owns it alone.
  GetHost().PostFeatureChange(SharedPtr<FeatureIdWithContext>(GetFeatureIdWithContext().CloneFeature().release()),
                              DataModelIds::FEAT_CHANGE_OPTIONS_STATE_CHANGED);
}

bool OptionBaseFeatureInfo::UpdateValue(ValueId const& value, ConstraintSet& set, ConstraintMkII& constraint,
                                        bool add) {
  // Only a change to the value's own set is reported. For unspecified, the secondary table is kept
  // in step on every call, whether or not that set changed.
  bool const changed = UpdateConstraintTable(set, constraint, add);
  if (value == kUnspecified) {
    if (add) {
      AddConstraintToSecondaryTable(constraint);
    } else {
      RemoveConstraintFromSecondaryTable(constraint);
    }
  }
  return changed;
}

void OptionBaseFeatureInfo::UpdateDisableState(DataModelIds::ConditionStateEnum state, ConstraintMkII& constraint,
                                               ValSet const& values,
                                               DataModelIds::tagSetIncludeOrExcludeEnum includeOrExclude) {
  // Constraints that do not disable single values are handled entirely by the base class and leave
  // the value table alone.
  if (constraint.GetConstraintDisableType() != DataModelIds::CDTE_DISABLES_VALUES) {
    FeatureInfo::UpdateDisableState(state, constraint, values, includeOrExclude);
    return;
  }
  // Values are disabled only on the feature that the constraint acts on, which is its second
  // condition, not on the one that triggers it.
  if (ParticipationIn(constraint) != DataModelIds::FPICE_SECOND_CONDITION) return;
  bool changed = false;
  for (auto& [value, set] : GetValueTable()) {
    // Including {3} selects 3 alone, since both sides are true. Excluding {3} selects the values
    // outside the set, since both sides are false.
    bool const selected = values.Contains(value) == (includeOrExclude == DataModelIds::SET_INCLUDE);
    if (!selected) continue;
    // The update stands to the left of the "or" on purpose. The other way round, evaluation would
    // stop short after the first change and the remaining values would keep their old state.
    changed = UpdateValue(value, set, constraint, state == DataModelIds::CSE_TRUE) || changed;
  }
  // One notification goes out after the loop, however many values changed, and none if nothing
  // did.
  if (changed) PostOptionsStateChanged();
}

void OptionBaseFeatureInfo::RemoveConstraint(ConstraintMkII& constraint, bool evaluateFirst) {
  // With evaluateFirst set, a constraint whose trigger still holds keeps its entries. Removal goes
  // on only for a false, fixed false or invalid trigger.
  if (evaluateFirst) {
    DataModelIds::ConditionStateEnum const state = constraint.GetTriggerCondition().EvaluateCondition();
    if (state != DataModelIds::CSE_FALSE && state != DataModelIds::CSE_FALSE_AND_FIXED &&
        state != DataModelIds::CSE_INVALID) {
      return;
    }
  }
  // The member is tested directly, because GetValueTable would ask the host to build a table just
  // to remove a constraint that cannot be in it.
  if (m_valueTable) {
    bool changed = false;
    for (auto& entry : *m_valueTable)
      if (!entry.second.empty()) changed = entry.second.erase(&constraint) != 0 || changed;
    if (changed) PostOptionsStateChanged();
  }
  for (auto& entry : m_preferredValues)
    if (!entry.second.empty()) entry.second.erase(&constraint);
  RemovePreferredUnspecified(constraint);
  FeatureInfo::RemoveConstraint(constraint, evaluateFirst);
}

// ---- Choosing a value ----

LONG OptionBaseFeatureInfo::TestCandidateValue(ValueId const& value, ValSet const& values, bool mustBeInside,
                                               LONG treatment) {
  ValueId candidate = value;
  SharedPtr<FeatureInfo> jobLevel = GetJobLevelFeatureInfo();
  // An unset feature that takes its job-level value is judged by that value. If the job level
  // holds 3, unspecified passes a test for being inside {3}.
  if (candidate == kUnspecified && treatment == ConditionOptions::USE_JOB_LEVEL_VALUE && jobLevel.Get()) {
    candidate = CurrentValueIdOf(*jobLevel.Get());
  }
  // The verdict is 0 for a candidate on the wrong side of the set, 1 for a free one and 2 for one
  // that fits but is disabled.
  if (values.Contains(candidate) != mustBeInside) return 0;
  ValueTable& table = GetValueTable();
  auto found = table.find(candidate);
  // A value without an entry has no constraints recorded against it, so it can never be reported
  // as disabled.
  if (found == table.end()) return GetHost().AllowsDynamicallyGeneratedValues(GetFeatureIdWithContext()) ? 1 : 0;
  return found->second.empty() ? 1 : 2;
}

// Each disabling constraint counts with the lowest priority of its trigger, and the highest of
// these is returned. A value that is unknown or free gives a default priority.
FeaturePriority OptionBaseFeatureInfo::GetValueDisablePriority(ValueId const& value) {
  FeaturePriority highest;
  ValueTable& table = GetValueTable();
  auto found = table.find(value);
  if (found == table.end()) return highest;
  bool first = true;
  for (ConstraintMkII* constraint : found->second) {
    FeaturePriority const lowest = constraint->GetTriggerCondition().GetLowestPriority();
    // The flag lets the first constraint replace the default priority, whatever the two compare
    // as.
    if (first || highest < lowest) highest = lowest;
    first = false;
  }
  return highest;
}

void OptionBaseFeatureInfo::SetChosenValue(AttributeValue const& value, ConstraintMkII& constraint,
                                           bool recordChange) {
  // The deferral is held until the method returns, so the cache is reset and the constraint
  // recorded while it is still in force.
  std::unique_ptr<DeferSettingsNotifications> deferral = GetHost().DeferCurrentSettingsNotifications();
  GetHost().SetValue(GetFeatureIdWithContext(), value, constraint.GetConstraintId());
  // Without this reset, CurrentValueId could go on answering with the value held before the
  // change.
  ResetCurrentValueCache();
  if (recordChange) AddChangingConstraint(constraint);
}

bool OptionBaseFeatureInfo::AttemptToSatisfyValueSetCondition(DataModelIds::ConditionStateEnum state,
                                                              DataModelIds::tagComparisonEnum comparison,
                                                              ValSet const& values, ConditionOptions const& options,
                                                              ConstraintMkII& constraint, bool skipChoice, bool force,
                                                              bool recordChange, FeaturePriority& priority) {
  O const& constraintOptions = constraint.GetConstraintOptions();
  DataModelIds::FeatureParticipationInConstraintEnum const participation =
      ParticipationIn(constraint);
  O::ConstraintType const type = constraintOptions.GetConstraintType();
  // Preferences are brought up to date before a value is chosen, so the values this constraint
  // prefers are already among the candidates below. This happens even when the choice itself is
  // skipped.
  if (participation == DataModelIds::FPICE_SECOND_CONDITION && type == O::CT_INTERATTRIBUTE_PREFERENCE) {
    UpdatePreferredValues(state, comparison, values, constraint);
  }
  LONG const treatment = options.GetInterpretedTreatmentOfUnspecifiedInSpecialPages();

  // An invalid state asks for no value; it is the occasion to return to the prior one. That needs
  // permission from the constraint, a prior value, no change by the user and, if there is a parent
  // feature, a current value there.
  if (!skipChoice && state == DataModelIds::CSE_INVALID) {
    SharedPtr<FeatureInfo> parent = GetParentFeatureInfo();
    SharedValue const rollback = GetPriorValue();
    if ((!parent.Get() || parent->HasCurrentValue()) && constraintOptions.GetAllowOrPreventRollbackEnum() == O::RB_ALLOW_ROLLBACK &&
        rollback.Get() && !IsUserChanged()) {
      ValueId const current = CurrentValueId();
      ValueId rollbackId;
      SharedValue const currentValue = GetCurrentValue();
      OptionValue const* currentOption = AsOption(currentValue);
      OptionValue const* rollbackOption = AsOption(rollback);
      // A rollback must not switch between attribute id types. A current value that is missing or
      // not an option does not stand in the way.
      bool const sameKind = rollbackOption && (!currentOption || currentOption->GetValue().GetAttributeIdType() ==
                                                                     rollbackOption->GetValue().GetAttributeIdType());
      // A preferred current value is kept. Otherwise, for EQUAL_TO {3} with current value 3 and
      // prior value 4, 4 lies outside the set and is restored if it is free; a disabled prior
      // value is not restored.
      if (m_preferredValues.count(current) == 0 && sameKind && ValueIdOf(rollback, rollbackId) &&
          rollbackId != current &&
          TestCandidateValue(rollbackId, values, comparison == DataModelIds::NOT_EQUAL_TO, treatment) == 1) {
        SharedValue const keep = rollback;  // the set may replace the held rollback value
        SetChosenValue(*keep.Get(), constraint, recordChange);
      }
    }
  } else if (!skipChoice) {
    // The value has to come from the set when an equality must hold or an inequality must fail. In
    // the other cases it has to come from outside: making EQUAL_TO {3} false needs something other
    // than 3.
    bool const inside = (IsHolding(state) && comparison == DataModelIds::EQUAL_TO) ||
                        (state == DataModelIds::CSE_FALSE && comparison == DataModelIds::NOT_EQUAL_TO);
    bool chosen = false;
    ValueId choice;
    if (inside && values.GetSize() == 1) {
      ValueId const only = *values.Values().begin();
      // With a single permitted value there is nothing to weigh. If it is disabled and force is
      // off, the caller gets the priority that blocks it and the feature keeps its value.
      if (TestCandidateValue(only, values, inside, treatment) == 2 && !force) {
        priority = GetValueDisablePriority(only);
        return false;
      }
      chosen = true;
      choice = only;
    } else {
      bool haveFallback = false;
      ValueId fallback;
      FeaturePriority fallbackPriority;
      // Tries one candidate: a free one is chosen, a disabled one may become the fallback.
      auto consider = [&](ValueId const& candidate, bool fallbackAtOnce) {
        LONG const verdict = TestCandidateValue(candidate, values, inside, treatment);
        if (verdict == 1) {
          chosen = true;
          choice = candidate;
        } else if (verdict == 2) {
          FeaturePriority const blocking = GetValueDisablePriority(candidate);
          // The fallback is the disabled candidate with the weakest block. With blocking
          // priorities 5 and then 2, the second candidate replaces the first.
          if (fallbackAtOnce || !haveFallback || blocking < fallbackPriority) {
            haveFallback = true;
            fallback = candidate;
            fallbackPriority = blocking;
          }
        }
        return chosen;
      };
      auto considerValue = [&](SharedValue const& value, bool fallbackAtOnce) {
        ValueId id;
        // The option test keeps a missing value out. ValueIdOf alone would turn null into
        // unspecified and offer it as a candidate.
        return AsOption(value) && ValueIdOf(value, id) && consider(id, fallbackAtOnce);
      };
      ConditionOptions::SharedValue const alternate = options.GetPreferredAlternateValue();
      // Candidates are tried in order of precedence, and the first free one ends the search: the
      // preferred alternate, values preferred by constraints, the prior value, the two defaults,
      // and finally anything in the table.
      bool done = considerValue(SharedValue(alternate.Get() ? alternate->Clone().release() : nullptr), true);
      for (auto it = m_preferredValues.begin(); !done && it != m_preferredValues.end(); ++it) done = consider(it->first, false);
      done = done || considerValue(GetPriorValue(), false);
      done = done || considerValue(GetDefaultValue(), false);
      done = done || considerValue(GetSpecifiedDefaultValue(), false);
      ValueTable& table = GetValueTable();
      for (auto it = table.begin(); !done && it != table.end(); ++it) done = consider(it->first, false);
      if (!chosen) {
        // No free candidate was found. Without force nothing is set, and the caller learns the
        // priority that blocks the best fallback, or a default priority if no candidate fitted at
        // all. With force the fallback is set although it is disabled, or the feature is left
        // unspecified.
        if (!force) {
          priority = haveFallback ? fallbackPriority : FeaturePriority();
          return false;
        }
        chosen = true;
        choice = haveFallback ? fallback : kUnspecified;
      }
    }
    if (!chosen && type == O::CT_INTERATTRIBUTE_RESTRICTION) {
      chosen = true;
      choice = kUnspecified;
    }
    if (chosen) {
      SharedValue const current = GetCurrentValue();
      // The old value is cloned before the change, because setting the new one resets the current
      // value cache. A feature that had no value hands on an explicit unspecified as its prior
      // value.
      SharedValue previous(current.Get() ? current->Clone().release() : nullptr);
      OptionValue const value(choice);
      SetChosenValue(value, constraint, recordChange);
      KeepPriorValueIfNone(previous.Get() ? previous : SharedValue(new OptionValue(kUnspecified)));
    }
  }

  // The earlier returns with false never get here, so a refused attempt leaves the value
  // restrictions as they were.
  if (participation == DataModelIds::FPICE_SECOND_CONDITION && (!recordChange || !skipChoice) &&
      type == O::CT_INTERATTRIBUTE_RESTRICTION) {
    UpdateValueRestrictions(state, comparison, values, constraint);
  }
  return true;
}

// ---- Preference and restriction bookkeeping ----

void OptionBaseFeatureInfo::UpdatePreferredValues(DataModelIds::ConditionStateEnum state,
                                                  DataModelIds::tagComparisonEnum comparison, ValSet const& values,
                                                  ConstraintMkII& constraint) {
  // Old entries go first, so a constraint that now prefers other values leaves no trace on those
  // it preferred before.
  RemoveConstraint(constraint, false);
  if (state == DataModelIds::CSE_TRUE_AND_FIXED) state = DataModelIds::CSE_TRUE;
  if (comparison != DataModelIds::EQUAL_TO && comparison != DataModelIds::NOT_EQUAL_TO) return;
  DataModelIds::FeatureParticipationInConstraintEnum const participation =
      ParticipationIn(constraint);
  // A preference acts on its target when the trigger holds, and on the trigger's own feature when
  // the condition is false.
  bool const add = (participation == DataModelIds::FPICE_SECOND_CONDITION && state == DataModelIds::CSE_TRUE) ||
                   (participation == DataModelIds::FPICE_FIRST_CONDITION && state == DataModelIds::CSE_FALSE);
  for (auto const& entry : GetValueTable()) {
    ValueId const& value = entry.first;
    // Walking the table limits preferences to values it lists. With the table {1, 3}, EQUAL_TO {3,
    // 9} prefers 3 and NOT_EQUAL_TO {3} prefers 1.
    if (values.Contains(value) != (comparison == DataModelIds::EQUAL_TO)) continue;
    if (add) {
      m_preferredValues[value].insert(&constraint);
      if (value == kUnspecified) AddPreferredUnspecified(constraint);
      continue;
    }
    auto found = m_preferredValues.find(value);
    if (found == m_preferredValues.end()) continue;
    found->second.erase(&constraint);
    if (value == kUnspecified) RemovePreferredUnspecified(constraint);
    // An entry left without constraints is dropped here, because the search for candidates and the
    // rollback test go by the keys alone.
    if (found->second.empty()) m_preferredValues.erase(found);
  }
}

void OptionBaseFeatureInfo::UpdateValueRestrictions(DataModelIds::ConditionStateEnum state,
                                                    DataModelIds::tagComparisonEnum comparison, ValSet const& values,
                                                    ConstraintMkII& constraint) {
  // A fixed true leaves the restrictions alone, so a caller that wants them updated has to pass
  // the plain state.
  if (state == DataModelIds::CSE_TRUE_AND_FIXED) return;
  if (constraint.GetConstraintOptions().GetConstraintType() != O::CT_INTERATTRIBUTE_RESTRICTION) return;
  bool const second =
      ParticipationIn(constraint) == DataModelIds::FPICE_SECOND_CONDITION;
  bool disablesFeature = second && constraint.GetConstraintDisableType() == DataModelIds::CDTE_DISABLES_FEATURE;
  // When the target must equal one single value, no choice remains, so the feature as a whole is
  // marked and not just its other values.
  if (comparison == DataModelIds::EQUAL_TO && values.GetSize() == 1 && second) disablesFeature = true;
  bool changed = false;
  if (comparison == DataModelIds::EQUAL_TO || comparison == DataModelIds::NOT_EQUAL_TO) {
    bool const equal = comparison == DataModelIds::EQUAL_TO;
    for (auto& [value, set] : GetValueTable()) {
      bool const inSet = values.Contains(value);
      // A value in the set of an EQUAL_TO, or outside the set of a NOT_EQUAL_TO, is restricted
      // from the first condition's side; the others from the second condition's side.
      bool const firstSide = inSet == equal;
      if (firstSide == second) continue;
      // Take EQUAL_TO {3} on the second condition and the table {1, 3, 4}. A true state disables 1
      // and 4, any other state that gets here frees them from this constraint, and 3 is passed
      // over.
      bool const add = firstSide ? state == DataModelIds::CSE_FALSE : state == DataModelIds::CSE_TRUE;
      changed = UpdateValue(value, set, constraint, add) || changed;
    }
  }
  if (disablesFeature) {
    if (state == DataModelIds::CSE_TRUE) {
      AddConstraintToPrimaryTable(constraint);
    } else {
      RemoveConstraintFromPrimaryTable(constraint);
    }
  }
  if (changed) PostOptionsStateChanged();
}

// ---- Capability removal ----

void OptionBaseFeatureInfo::ApplyCapabilityRemovalForSet(DataModelIds::tagComparisonEnum comparison,
                                                         ValSet const& values, ConstraintMkII& constraint) {
  if (constraint.GetConstraintOptions().GetAllowOrPreventCapabilityRemovalEnum() != O::CRE_ALLOW_CAPABILITY_REMOVAL)
    return;
  // The values are collected first and handed over in one call, so the host is not called while
  // the table is being walked.
  std::vector<ValueId> removed;
  if (comparison == DataModelIds::EQUAL_TO) {
    for (auto const& entry : GetValueTable()) {
      if (!values.Contains(entry.first) && entry.first != kUnspecified) removed.push_back(entry.first);
    }
    if (!removed.empty()) GetHost().SetSupportedValuesCapability(GetFeatureIdWithContext(), removed);
    // Unspecified is not a capability value that can be removed. It is ruled out by making the
    // feature required, so EQUAL_TO {3} on the table {1, 3, unspecified} removes 1 and then sets
    // the requirement.
    if (!values.Contains(kUnspecified) && !IsRequired()) GetHost().MakeFeatureRequired(GetFeatureIdWithContext());
  } else if (comparison == DataModelIds::NOT_EQUAL_TO) {
    // Here the values come from the condition's set and not from the table, so the list may name
    // some that the table does not hold.
    for (ValueId const& value : ValuesOf(values)) {
      if (value != kUnspecified) removed.push_back(value);
    }
    if (!removed.empty()) GetHost().SetSupportedValuesCapability(GetFeatureIdWithContext(), removed);
    if (values.Contains(kUnspecified)) GetHost().MakeFeatureRequired(GetFeatureIdWithContext());
  }
}

// ---- Interpreted states ----

void OptionBaseFeatureInfo::GetOptionValueStates(std::vector<ValueId> const& values,
                                                 std::vector<InterpretedState>& states, bool withMessages,
                                                 CXString& restriction, CXString& information) {
  ValueTable& table = GetValueTable();
  ConstraintSet collected;
  for (ValueId const& value : values) {
    auto found = table.find(value);
    // A free or unknown value still gets an entry, marked as not disabled, so that position n of
    // the states belongs to position n of the values.
    if (found == table.end() || found->second.empty()) {
      states.emplace_back(false, CXString(), CXString());
      continue;
    }
    bool disabled = false;
    bool info = false;
    bool cbr = false;
    for (ConstraintMkII* constraint : found->second) {
      // Constraints that this feature merely triggers have no say in how its own values are shown.
      if (ParticipationIn(*constraint) != DataModelIds::FPICE_SECOND_CONDITION)
        continue;
      O const& options = constraint->GetConstraintOptions();
      // A value can have constraints and still be shown as enabled, namely when each of them is
      // set to disable nothing.
      disabled = disabled || options.GetDisableBehaviorEnum() != O::DBE_DISABLE_NOTHING;
      info = info || options.GetInfoBtnMsgId() != 0;
      cbr = cbr || options.GetConstraintMsgRequest().Get();
      // Being a set, this holds a constraint once even if it disables several values, so its
      // message is gathered once.
      if (withMessages) collected.insert(constraint);
    }
    // Without messages the value still gets its state, so the states line up with the values.
    bool const texts = withMessages && disabled;
    states.emplace_back(disabled, texts && info ? CXString(u"TESTING: INFO BTN MSG") : CXString(),
                        texts && cbr ? CXString(u"TESTING: CBR MSG") : CXString());
  }
  // With nothing collected, both texts are left as the caller passed them.
  if (collected.empty()) return;
  MessageRequests requests;
  for (ConstraintMkII* constraint : collected) {
    O const& options = constraint->GetConstraintOptions();
    SharedPtr<IConstraintMsgRequest> request = options.GetConstraintMsgRequest();
    // Requests are grouped by message type, so that the builder below receives those of one type
    // together.
    if (request.Get()) requests[request->GetConstraintMsgTypeEnum()].push_back(request);
    if (options.GetInfoBtnMsgId() == 0) continue;
    CXString const text = TextResourceLoader::LoadStringW(options.GetInfoBtnMsgId());  // data, never a format
    // A text already contained in the information is not added again, so constraints that share a
    // message show it once.
    if (text.IsEmpty() || information.Find(static_cast<LPCWSTR>(text)) >= 0) continue;
    if (!information.IsEmpty()) information += kMessageSeparator;
    information += text;
  }
  CXString const collectedInformation = information;
  CXString generated;
  BuildConstraintMessages(requests, information, generated);
  restriction = collectedInformation;
  restriction += generated;
}
