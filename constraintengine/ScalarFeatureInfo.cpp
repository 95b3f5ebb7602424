// ScalarFeatureInfo: the value-choosing procedure shared by the scalar records.
#include "ScalarFeatureInfo.h"

#include <memory>

#include "ConditionOptions.h"
#include "ConstraintMkII.h"
#include "ConstraintMkIIOptions.h"
#include "DeferSettingsNotifications.h"
#include "IConditionMkII.h"
#include "IConstraintEngineMkIIHost.h"
#include "OptionValue.h"

namespace {

using O = ConstraintMkIIOptions;
using CS = DataModelIds::ConditionStateEnum;

// The options' treatment of "unspecified"; 1 when the condition names none.
LONG TreatmentOf(ConditionOptions const& options) {
  auto treatment = options.GetTreatmentOfUnspecified();
  return treatment.Get() ? static_cast<LONG>(*treatment.Get()) : 1;
}

FeatureInfo::SharedValue NewUnspecified() {
  return FeatureInfo::SharedValue(new OptionValue(ValueId(static_cast<DataModelIds::tagValueEnum>(ValueId::kWildcardValue))));
}

}  // namespace

ScalarFeatureInfo::ScalarFeatureInfo(FeatureInfoKindEnum kind, FeatureIdWithContext const& address,
                                     ConstraintEngineMkII* engine)
    : FeatureInfo(kind, address, engine) {}

ScalarFeatureInfo::~ScalarFeatureInfo() = default;

bool ScalarFeatureInfo::IsOption(SharedValue const& value) {
  return value.Get() && value->GetAttributeValueType() == AttributeValue::AVTE_OPTION;
}

// Covers three forms: no object, an object marked as not specified, and an option holding the
// wildcard value id. The type test has to come before the cast to OptionValue.
bool ScalarFeatureInfo::IsUnspecifiedValue(SharedValue const& value) {
  if (!value.Get() || !value->IsSpecified()) return true;
  if (!IsOption(value)) return false;
  AttributeId const& id = static_cast<OptionValue const*>(value.Get())->GetValue();
  return id.GetAttributeIdType() == AttributeId::AIE_VALUEID && id.IsWildcard();
}

void ScalarFeatureInfo::PostOptionsStateChanged() {
  GetHost().PostFeatureChange(SharedPtr<FeatureIdWithContext>(GetFeatureIdWithContext().CloneFeature().release()),
                              DataModelIds::FEAT_CHANGE_OPTIONS_STATE_CHANGED);
}

FeaturePriority ScalarFeatureInfo::LowestPriorityOf(ConstraintMkII const& constraint) {
  return constraint.GetTriggerCondition().GetLowestPriority();
}

// Replaces a missing or unspecified candidate by the job-level value, but only under treatment 0
// and when the job level has a value; otherwise the candidate comes back unchanged.
FeatureInfo::SharedValue ScalarFeatureInfo::SubstituteJobLevel(SharedValue const& candidate, LONG treatment) {
  SharedPtr<FeatureInfo> jobLevel = GetJobLevelFeatureInfo();
  if ((!candidate.Get() || !candidate->IsSpecified()) && jobLevel.Get() && jobLevel->HasCurrentValue() &&
      treatment == 0) {
    return jobLevel->GetCurrentValue();
  }
  return candidate;
}

// Gives the verdicts used throughout the choice: 0 not acceptable, 1 acceptable and free, 2
// acceptable but disabled. A required feature gets 0 whatever the comparison. A null operand
// counts as a non-option one.
LONG ScalarFeatureInfo::TestUnspecifiedCandidate(SharedValue const& operand, DataModelIds::tagComparisonEnum comparison,
                                                 LONG treatment) {
  bool const met = (IsOption(operand) && comparison == DataModelIds::EQUAL_TO) ||
                   (!IsOption(operand) && comparison == DataModelIds::NOT_EQUAL_TO) || treatment == 0;
  if (!met || IsRequired()) return 0;
  return GetUnspecifiedDisableSet().empty() ? 1 : 2;
}

// An entry already held for the constraint is kept, not overwritten. The result is true only for a
// new entry, which lets callers post a change just once.
bool ScalarFeatureInfo::InsertEntry(Table& table, ConstraintMkII const& constraint, Entry const& entry) {
  return table.emplace(&constraint, entry).second;
}

void ScalarFeatureInfo::RemoveConstraint(ConstraintMkII& constraint, bool evaluateFirst) {
  if (evaluateFirst) {
    // With evaluateFirst, the constraint's entries stay unless its trigger is now false, false and
    // fixed, or invalid.
    CS const state = constraint.GetTriggerCondition().EvaluateCondition();
    if (state != DataModelIds::CSE_FALSE && state != DataModelIds::CSE_FALSE_AND_FIXED &&
        state != DataModelIds::CSE_INVALID) {
      return;
    }
  }
  // Only a dropped restriction posts an options change here; a dropped preference is erased
  // without one.
  if (m_restrictions.erase(&constraint) != 0) PostOptionsStateChanged();
  m_preferences.erase(&constraint);
  FeatureInfo::RemoveConstraint(constraint, evaluateFirst);
}

void ScalarFeatureInfo::ResetCachedStates() {
  if (!m_restrictions.empty()) {
    m_restrictions.clear();
    PostOptionsStateChanged();
  }
  m_preferences.clear();
  FeatureInfo::ResetCachedStates();
}

// ---- The procedure ----

void ScalarFeatureInfo::KeepPreference(CS state, DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                                       LONG treatment, ConstraintMkII& constraint) {
  // Clears what the constraint left earlier, since InsertEntry would not replace an old entry with
  // a new operand.
  RemoveConstraint(constraint, false);
  bool const add = state == DataModelIds::CSE_TRUE || state == DataModelIds::CSE_TRUE_AND_FIXED;
  // A non-option operand is stored as an entry, and treatment 0 makes unspecified preferred as
  // well. For an option or null operand, NOT_EQUAL_TO is stored as an entry, while other
  // comparisons only mark unspecified as preferred.
  if (value.Get() && !IsOption(value)) {
    if (add) {
      InsertEntry(m_preferences, constraint, Entry(comparison, value));
      if (treatment == 0) AddPreferredUnspecified(constraint);
    } else {
      m_preferences.erase(&constraint);
      if (treatment == 0) RemovePreferredUnspecified(constraint);
    }
    return;
  }
  if (comparison == DataModelIds::NOT_EQUAL_TO) {
    if (add) {
      InsertEntry(m_preferences, constraint, Entry(comparison, value));
    } else {
      m_preferences.erase(&constraint);
    }
  } else if (add) {
    AddPreferredUnspecified(constraint);
  } else {
    RemovePreferredUnspecified(constraint);
  }
}

// Restores the prior value once the constraint no longer applies. It gives up if the parent has no
// value, rollback is not allowed, there is no prior value, the user changed the feature, or
// another preference supports the present state.
void ScalarFeatureInfo::RollBack(DataModelIds::tagComparisonEnum comparison, SharedValue const& value, LONG treatment,
                                 ConstraintMkII& constraint, bool recordChange) {
  RemoveConstraint(constraint, false);
  SharedPtr<FeatureInfo> parent = GetParentFeatureInfo();
  if (parent.Get() && !parent->HasCurrentValue()) return;
  if (constraint.GetConstraintOptions().GetAllowOrPreventRollbackEnum() != O::RB_ALLOW_ROLLBACK) return;
  SharedValue const prior = GetPriorValue();
  if (!prior.Get() || IsUserChanged()) return;
  if (HasCurrentValue() ? IsCurrentPreferredByOtherConstraint(constraint) : !GetPreferredUnspecifiedSet().empty())
    return;
  // The prior value must meet the negated comparison, with the treatment flipped between 0 and 1,
  // and be free. A disabled one gives 2 and is not restored.
  if (TestCandidateValue(prior, value, GetNegatedComparison(comparison), treatment == 0 ? 1 : 0) != 1) return;
  // The deferral lives to the end of the function, so it spans both the new value and the
  // bookkeeping after it.
  std::unique_ptr<DeferSettingsNotifications> deferral = GetHost().DeferCurrentSettingsNotifications();
  GetHost().SetValue(GetFeatureIdWithContext(), *prior.Get(), constraint.GetConstraintId());
  ResetCurrentValueCache();
  if (recordChange) AddChangingConstraint(constraint);
}

void ScalarFeatureInfo::Apply(SharedValue const& chosen, ConstraintMkII& constraint, bool recordChange) {
  SharedValue const current = GetCurrentValue();
  // Cloned before SetValue so that the old value is still at hand for the prior-value record
  // below.
  SharedValue const previous(current.Get() ? current->Clone().release() : nullptr);
  SharedValue const applied = ConvertAppliedValue(chosen);
  GetHost().SetValue(GetFeatureIdWithContext(), *applied.Get(), constraint.GetConstraintId());
  ResetCurrentValueCache();
  if (recordChange) AddChangingConstraint(constraint);
  SharedValue const prior = GetPriorValue();
  // An existing prior value wins over the one just replaced. Going from 10 to 20 records 10; if
  // that is still the prior value when 30 is applied, 10 is recorded again, so a rollback aims at
  // the value before the first change.
  RecordPriorValue(prior.Get() ? prior : previous.Get() ? previous : GetUnspecifiedPlaceholder());
}

void ScalarFeatureInfo::KeepRestriction(CS state, DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                                        LONG treatment, ConstraintMkII& constraint) {
  // Only CSE_TRUE adds; every other state, including true and fixed, takes the restriction away.
  // KeepPreference, by contrast, also adds for true and fixed.
  bool const add = state == DataModelIds::CSE_TRUE;
  bool disableControl = constraint.GetConstraintDisableType() == DataModelIds::CDTE_DISABLES_FEATURE;
  if (!value.Get() || IsOption(value)) {
    if (comparison != DataModelIds::EQUAL_TO) {
      if (add) {
        AddConstraintToSecondaryTable(constraint);
      } else {
        RemoveConstraintFromSecondaryTable(constraint);
      }
    } else {
      // Handles the primary table itself and returns, so the disableControl step at the end does
      // not repeat it.
      if (add) {
        if (InsertEntry(m_restrictions, constraint, Entry(comparison, value))) PostOptionsStateChanged();
        AddConstraintToPrimaryTable(constraint);
      } else {
        if (m_restrictions.erase(&constraint) != 0) PostOptionsStateChanged();
        RemoveConstraintFromPrimaryTable(constraint);
      }
      return;
    }
  } else {
    // With EQUAL_TO 12, treatment 1 and CSE_TRUE, the constraint gets an entry and joins both
    // tables. With NOT_EQUAL_TO 12 it gets only the entry, unless its disable type adds it to the
    // primary table.
    if (comparison == DataModelIds::EQUAL_TO && treatment == 1) disableControl = true;
    bool const unspecifiedToo = comparison != DataModelIds::NOT_EQUAL_TO && treatment == 1;
    if (add) {
      if (InsertEntry(m_restrictions, constraint, Entry(comparison, value))) PostOptionsStateChanged();
      if (unspecifiedToo) AddConstraintToSecondaryTable(constraint);
    } else {
      if (m_restrictions.erase(&constraint) != 0) PostOptionsStateChanged();
      if (unspecifiedToo) RemoveConstraintFromSecondaryTable(constraint);
    }
  }
  if (!disableControl) return;
  if (add) {
    AddConstraintToPrimaryTable(constraint);
  } else {
    RemoveConstraintFromPrimaryTable(constraint);
  }
}

// Works in three stages: record a preference, choose and apply a value, record a restriction. A
// false result leaves after the first stage, so the preference stays recorded but no value is set
// and no restriction is kept.
bool ScalarFeatureInfo::AttemptToSatisfyCondition(CS state, DataModelIds::tagComparisonEnum comparison,
                                                  SharedValue const& value, ConditionOptions const& options,
                                                  ConstraintMkII& constraint, bool skipChoice, bool force,
                                                  bool recordChange, FeaturePriority& priority) {
  O::ConstraintType const type = constraint.GetConstraintOptions().GetConstraintType();
  bool const participating =
      ParticipationIn(constraint) == DataModelIds::FPICE_SECOND_CONDITION;
  LONG const treatment = TreatmentOf(options);
  if (participating && type == O::CT_INTERATTRIBUTE_PREFERENCE) {
    KeepPreference(state, comparison, value, treatment, constraint);
  }

  if (!skipChoice && state == DataModelIds::CSE_INVALID) {
    RollBack(comparison, value, treatment, constraint, recordChange);
  } else if (!skipChoice) {
    bool const holding = state == DataModelIds::CSE_TRUE || state == DataModelIds::CSE_TRUE_THROUGH_JOB_LEVEL;
    // Direct means that the operand itself is the value to set: to make EQUAL_TO 12 true or
    // NOT_EQUAL_TO 12 false, set 12. A non-option operand under treatment 0 goes to the search
    // when EQUAL_TO is to hold.
    bool const direct = (holding && comparison == DataModelIds::EQUAL_TO && (IsOption(value) || treatment == 1)) ||
                        (state == DataModelIds::CSE_FALSE && comparison == DataModelIds::NOT_EQUAL_TO);
    auto priorityOf = [this](SharedValue const& candidate) {
      return candidate.Get() && candidate->IsSpecified() && !IsUnspecifiedValue(candidate)
                 ? GetCandidatePriority(candidate)
                 : GetUnspecifiedDisablePriority();
    };
    SharedValue chosen;
    if (direct) {
      // A disabled operand is refused unless force is set, and the caller receives the priority
      // that blocks it.
      if (TestCandidateValue(value, value, comparison, treatment) == 2 && !force) {
        priority = priorityOf(value);
        return false;
      }
      chosen = value.Get() ? value : NewUnspecified();
    } else {
      DataModelIds::tagComparisonEnum searched = comparison;
      LONG searchTreatment = treatment;
      // Making a condition false is searched as making its negation true, so the treatment flips
      // too: 0 becomes 1, and anything else becomes 0.
      if (state == DataModelIds::CSE_FALSE) {
        searched = GetNegatedComparison(comparison);
        searchTreatment = treatment == 0 ? 1 : 0;
      }
      SharedValue blocked;
      FeaturePriority blockedPriority;
      // The first free candidate wins and later calls do nothing. A negative verdict asks for the
      // test to be run here; otherwise the caller's verdict is used.
      auto consider = [&](SharedValue const& candidate, LONG verdict) {
        if (chosen.Get() || !candidate.Get()) return;
        if (verdict < 0) verdict = TestCandidateValue(candidate, value, searched, searchTreatment);
        if (verdict == 1) {
          chosen = candidate;
        } else if (verdict == 2) {
          FeaturePriority const candidatePriority = priorityOf(candidate);
          // Remembers the disabled candidate with the lowest blocking priority; on a tie the
          // earlier one stays.
          if (!blocked.Get() || !blockedPriority.IsInitialized() || candidatePriority < blockedPriority) {
            blocked = candidate;
            blockedPriority = candidatePriority;
          }
        }
      };
      // The order of these calls is the order of choice: the condition's alternate, values
      // preferred by constraints, the prior value, the two defaults, then unspecified.
      ConditionOptions::SharedValue const alternate = options.GetPreferredAlternateValue();
      if (alternate.Get()) consider(SharedValue(alternate->Clone().release()), -1);
      for (auto const& [owner, entry] : m_preferences) {
        // Entries without a value or of another kind, such as option operands kept for
        // NOT_EQUAL_TO, cannot serve as this record's value.
        if (entry.second.Get() && entry.second->GetAttributeValueType() == OwnValueKind()) consider(entry.second, -1);
      }
      consider(GetPriorValue(), -1);
      consider(GetDefaultValue(), -1);
      consider(GetSpecifiedDefaultValue(), -1);
      consider(NewUnspecified(), -1);
      // Last-resort candidates are requested only when nothing above was free, and they bring
      // their own verdicts.
      if (!chosen.Get()) {
        for (Candidate const& candidate : GetLastResortCandidates(value, searched)) consider(candidate.first, candidate.second);
      }
      if (!chosen.Get()) {
        if (!force) {
          priority = blockedPriority;
          return false;
        }
        // Force takes the least strongly blocked candidate, or unspecified when no candidate was
        // even acceptable.
        chosen = blocked.Get() ? blocked : NewUnspecified();
      }
    }
    Apply(chosen, constraint, recordChange);
  }

  // Comes after the choice, so the candidate tests above do not see the restriction this call
  // adds. It is skipped when recordChange and skipChoice are both set.
  if (participating && type == O::CT_INTERATTRIBUTE_RESTRICTION && !(recordChange && skipChoice)) {
    KeepRestriction(state, comparison, value, treatment, constraint);
  }
  return true;
}
