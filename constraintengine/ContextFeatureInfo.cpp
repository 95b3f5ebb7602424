// ContextFeatureInfo: the presence of a context feature, its restrictions and preferences, and
// the item counts of a list of collections.
#include "ContextFeatureInfo.h"

#include <memory>

#include "BooleanValue.h"
#include "ConstraintMkII.h"
#include "ConstraintMkIIOptions.h"
#include "DeferSettingsNotifications.h"
#include "IConditionMkII.h"
#include "IConstraintEngineMkIIHost.h"
#include "ListOfValues.h"
#include "OptionBaseFeatureInfo.h"

namespace {
using O = ConstraintMkIIOptions;
using CS = DataModelIds::ConditionStateEnum;
}  // namespace

ContextFeatureInfo::ContextFeatureInfo(FeatureIdWithContext const& address, ConstraintEngineMkII* engine)
    : FeatureInfo(FIKE_CONTEXT, address, engine) {}

ContextFeatureInfo::~ContextFeatureInfo() {
  m_specifiedDisable.clear();
  m_specifiedPreference.clear();
}

bool ContextFeatureInfo::IsList() const {
  FeatureIdWithContext const& address = GetFeatureIdWithContext();
  // The job address is ruled out first, so the syntax is only asked of an address that is not the
  // job.
  return !address.IsFeatJob() && address.GetFeatureId().GetUniqueSyntax() == AttributeValue::AVTE_LISTOFVALUES;
}

std::uint32_t ContextFeatureInfo::GetItemCount() {
  // A separate flag marks the count as read because 0 is a valid count, both for an empty list and
  // for a context that is not a list.
  if (!m_bItemCountRead) {
    m_uiItemCount = IsList() ? GetHost().GetListValueCount(GetFeatureIdWithContext()) : 0;
    m_bItemCountRead = true;
  }
  return m_uiItemCount;
}

void ContextFeatureInfo::ResetCurrentValueCache() {
  // Only a count that was really read becomes the earlier count. After a read of 3, a first reset
  // stores 3; a second reset with no read in between leaves it at 3, and a later read of 5 then
  // gives the pair 3 and 5.
  if (m_bItemCountRead) m_uiFirstItemCount = m_uiItemCount;
  m_bItemCountRead = false;
  m_specifiedDisable.clear();
  m_specifiedPreference.clear();
  FeatureInfo::ResetCurrentValueCache();
}

bool ContextFeatureInfo::IsValueSupported(SharedValue const& value) {
  ValueId id;
  // A null value and a wildcard option both stand for "unspecified", which is supported as long as
  // the feature is not required. ValueIdOf has to run before IsWildcard because it fills id. Other
  // values are not supported, since a context is only present or absent.
  if (!value.Get() || (value->GetAttributeValueType() == AttributeValue::AVTE_OPTION &&
                       OptionBaseFeatureInfo::ValueIdOf(value, id) && id.IsWildcard())) {
    return !IsRequired();
  }
  return false;
}

LONG ContextFeatureInfo::EvaluateValueCondition(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                                                ConditionOptions const& options) {
  LONG const result = PreEvaluateValueCondition(comparison, value, options);
  return result == 5 ? 1 : result;
}

// Takes the lowest priority of each restriction's trigger and keeps the highest of these. With two
// restrictions whose lowest priorities are A and B, A below B, the result is B. An empty set gives
// a default FeaturePriority.
FeaturePriority ContextFeatureInfo::GetSpecifiedDisablePriority() const {
  FeaturePriority highest;
  bool first = true;
  for (ConstraintMkII* constraint : m_specifiedDisable) {
    FeaturePriority const lowest = constraint->GetTriggerCondition().GetLowestPriority();
    // The flag lets the first restriction replace the default priority even when it does not rank
    // above it.
    if (first || highest < lowest) highest = lowest;
    first = false;
  }
  return highest;
}

void ContextFeatureInfo::RemoveConstraint(ConstraintMkII& constraint, bool evaluateFirst) {
  if (evaluateFirst) {
    // With evaluateFirst the constraint stays registered while its trigger still holds; only a
    // false, fixed false or invalid trigger lets the removal go on.
    CS const state = constraint.GetTriggerCondition().EvaluateCondition();
    if (state != DataModelIds::CSE_FALSE && state != DataModelIds::CSE_FALSE_AND_FIXED &&
        state != DataModelIds::CSE_INVALID) {
      return;
    }
  }
  // The host is told only when a restriction really left the set, so removing an unregistered
  // constraint posts nothing from here. Dropping a preference posts nothing here either, and the
  // base class then clears its own registrations.
  if (m_specifiedDisable.erase(&constraint) != 0) {
    GetHost().PostFeatureChange(SharedPtr<FeatureIdWithContext>(GetFeatureIdWithContext().CloneFeature().release()),
                                DataModelIds::FEAT_CHANGE_OPTIONS_STATE_CHANGED);
  }
  m_specifiedPreference.erase(&constraint);
  FeatureInfo::RemoveConstraint(constraint, evaluateFirst);
}

void ContextFeatureInfo::ApplyCapabilityRemoval(DataModelIds::tagComparisonEnum comparison, SharedValue const&,
                                                ConditionOptions const&, ConstraintMkII& constraint) {
  if (constraint.GetConstraintOptions().GetAllowOrPreventCapabilityRemovalEnum() != O::CRE_ALLOW_CAPABILITY_REMOVAL)
    return;
  // The condition is about being unspecified, so the operand is not looked at. EQUAL_TO takes the
  // feature out of its parent and NOT_EQUAL_TO makes it required. The IsSupported and IsRequired
  // tests skip the host call when that state is already reached.
  if (comparison == DataModelIds::EQUAL_TO) {
    if (IsSupported()) {
      GetHost().RemoveFeatureFromParent(GetFeatureIdWithContext());
      ResetCachedStatesAndPriority();
    }
  } else if (comparison == DataModelIds::NOT_EQUAL_TO) {
    if (!IsRequired()) GetHost().MakeFeatureRequired(GetFeatureIdWithContext());
  }
}

void ContextFeatureInfo::MakeAbsent(ConstraintMkII& constraint, bool recordChange) {
  // This shared pointer keeps the value alive while the raw list pointer below is in use.
  SharedValue const current = GetCurrentValue();
  if (IsList()) {
    auto const* list = dynamic_cast<ListOfValues const*>(current.Get());
    if (!list) return;
    // The list is emptied on a clone, because the current value is shared and other holders must
    // not see it change. The host then receives the emptied clone as the new value.
    std::unique_ptr<AttributeValue> emptied = list->Clone();
    static_cast<ListOfValues*>(emptied.get())->DeleteAllAttributes();
    GetHost().SetValue(GetFeatureIdWithContext(), *emptied, constraint.GetConstraintId());
    // The reset comes after the host call, so the next read fetches the new state and the item
    // count is read again.
    ResetCurrentValueCache();
    if (recordChange) AddChangingConstraint(constraint);
    return;
  }
  GetHost().SetIsSpecified(GetFeatureIdWithContext(), false, constraint.GetConstraintId(), true);
  ResetCurrentValueCache();
}

// Works in three steps: it registers a preference, then changes or rolls back the presence unless
// skipChoice is set, then registers a restriction. A change blocked by an opposing restriction
// returns false from the middle step, with the blocking priority set and the last step not run. In
// all other cases the result is true.
bool ContextFeatureInfo::AttemptToSatisfyCondition(CS state, DataModelIds::tagComparisonEnum comparison,
                                                   SharedValue const&, ConditionOptions const&,
                                                   ConstraintMkII& constraint, bool skipChoice, bool force,
                                                   bool recordChange, FeaturePriority& blocking) {
  O const& options = constraint.GetConstraintOptions();
  bool const second =
      ParticipationIn(constraint) == DataModelIds::FPICE_SECOND_CONDITION;
  // A fixed true trigger registers the constraint just as a true one does. The change step below
  // tests the raw state instead, so a fixed state asks for no change there.
  CS const counted = state == DataModelIds::CSE_TRUE_AND_FIXED ? DataModelIds::CSE_TRUE : state;
  if (second && options.GetConstraintType() == O::CT_INTERATTRIBUTE_PREFERENCE) {
    // Withdraws the constraint everywhere first, so a preference whose trigger no longer holds, or
    // which now asks for the opposite, leaves no old entry behind.
    RemoveConstraint(constraint, false);
    bool const add = counted == DataModelIds::CSE_TRUE;
    if (comparison == DataModelIds::NOT_EQUAL_TO) {
      if (add) {
        m_specifiedPreference.insert(&constraint);
      } else {
        m_specifiedPreference.erase(&constraint);
      }
    } else if (add) {
      AddPreferredUnspecified(constraint);
    } else {
      RemovePreferredUnspecified(constraint);
    }
  }

  if (!skipChoice && state != DataModelIds::CSE_INVALID) {
    // EQUAL_TO here means "is unspecified", so a true state wants the feature absent and a false
    // one wants it present; NOT_EQUAL_TO swaps the two. For example, CSE_FALSE with NOT_EQUAL_TO
    // denies "is present" and so gives makeAbsent.
    bool const makeAbsent = (state == DataModelIds::CSE_TRUE && comparison == DataModelIds::EQUAL_TO) ||
                            (state == DataModelIds::CSE_FALSE && comparison == DataModelIds::NOT_EQUAL_TO);
    bool const makePresent = (state == DataModelIds::CSE_FALSE && comparison == DataModelIds::EQUAL_TO) ||
                             (state == DataModelIds::CSE_TRUE && comparison == DataModelIds::NOT_EQUAL_TO);
    bool const present = HasCurrentValue();
    bool change = false;
    if (makeAbsent && present) {
      // Constraints that forbid the unspecified state block making the feature absent, and
      // m_specifiedDisable blocks making it present below. The force flag overrides both.
      if (!GetUnspecifiedDisableSet().empty() && !force) {
        blocking = GetUnspecifiedDisablePriority();
        return false;
      }
      change = true;
    } else if (makePresent && !present) {
      if (!m_specifiedDisable.empty() && !force) {
        blocking = GetSpecifiedDisablePriority();
        return false;
      }
      change = true;
    }
    if (change) {
      if (IsList()) {
        if (present && GetCurrentValue().Get()) MakeAbsent(constraint, recordChange);
      } else {
        // A change is requested only when the presence has to flip, so the new state is the
        // opposite of the one read before.
        GetHost().SetIsSpecified(GetFeatureIdWithContext(), !present, constraint.GetConstraintId(), true);
        ResetCurrentValueCache();
      }
      // Stores the presence from before the change as a Boolean; the rollback branch below reads
      // it back in that form.
      KeepPriorValueIfNone(SharedValue(new BooleanValue(present)));
    }
  } else if (!skipChoice) {
    SharedPtr<FeatureInfo> parent = GetParentFeatureInfo();
    SharedValue const rollback = GetPriorValue();
    // An invalid trigger undoes an earlier change, but only when the parent is absent or has a
    // value, the constraint allows rollback, a prior value was kept and the user has not changed
    // the setting since.
    if ((!parent.Get() || parent->HasCurrentValue()) && options.GetAllowOrPreventRollbackEnum() == O::RB_ALLOW_ROLLBACK &&
        rollback.Get() && !IsUserChanged()) {
      std::unique_ptr<DeferSettingsNotifications> deferral = GetHost().DeferCurrentSettingsNotifications();
      auto const* flag = dynamic_cast<BooleanValue const*>(rollback.Get());
      // A prior value that is not a Boolean counts as absent.
      bool const wasPresent = flag && flag->GetBoolean();
      // A restriction against presence outweighs a prior state of present, so the rollback then
      // goes towards absent, provided nothing forbids that.
      if (!wasPresent || !m_specifiedDisable.empty()) {
        if (HasCurrentValue() && GetUnspecifiedDisableSet().empty()) MakeAbsent(constraint, recordChange);
      } else if (!HasCurrentValue()) {
        SharedValue const current = GetCurrentValue();
        // A collection kept while unspecified is marked specified again; a list stays empty.
        if (current.Get() && current->GetAttributeValueType() != AttributeValue::AVTE_LISTOFVALUES) {
          GetHost().SetIsSpecified(GetFeatureIdWithContext(), true, constraint.GetConstraintId(), true);
          ResetCurrentValueCache();
        }
      }
    }
  }

  // The restriction is left unregistered only when recordChange and skipChoice are both set;
  // either one alone still registers it.
  if (second && (!recordChange || !skipChoice) && options.GetConstraintType() == O::CT_INTERATTRIBUTE_RESTRICTION) {
    bool const add = counted == DataModelIds::CSE_TRUE;
    if (comparison == DataModelIds::EQUAL_TO) {
      // Both insert and erase report whether the set really changed, so running the same
      // constraint again with the same state posts no second notification.
      bool const changed = add ? m_specifiedDisable.insert(&constraint).second : m_specifiedDisable.erase(&constraint) != 0;
      if (changed) {
        GetHost().PostFeatureChange(
            SharedPtr<FeatureIdWithContext>(GetFeatureIdWithContext().CloneFeature().release()),
            DataModelIds::FEAT_CHANGE_OPTIONS_STATE_CHANGED);
      }
    } else if (add) {
      AddConstraintToSecondaryTable(constraint);
    } else {
      RemoveConstraintFromSecondaryTable(constraint);
    }
  }
  return true;
}
