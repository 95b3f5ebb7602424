// OptionFeatureInfo: comparing and choosing one option value, and its capability removal.
#include "OptionFeatureInfo.h"

#include "ConditionOptions.h"
#include "ConstraintMkII.h"
#include "ConstraintMkIIOptions.h"
#include "IConstraintEngineMkIIHost.h"
#include "OptionValue.h"
#include "ValSet.h"

namespace {
ValueId const kUnspecified{static_cast<DataModelIds::tagValueEnum>(ValueId::kWildcardValue)};
}  // namespace

OptionFeatureInfo::OptionFeatureInfo(FeatureIdWithContext const& address, ConstraintEngineMkII* engine)
    : OptionBaseFeatureInfo(FIKE_OPTION, address, engine) {}

OptionFeatureInfo::~OptionFeatureInfo() = default;

// Resolves the current value's id once and keeps it until ResetCurrentValueCache drops it. A value
// that names no value id counts as unspecified, the same as having no value.
ValueId const& OptionFeatureInfo::GetCurrentValueId() {
  if (!m_currentValueId) {
    ValueId id;
    if (!ValueIdOf(GetCurrentValue(), id)) id = kUnspecified;
    m_currentValueId = id;
    // The unspecified id also clears the has-current-value state, so an explicit 5001 and a
    // missing value look alike to HasCurrentValue.
    if (id == kUnspecified) SetHasCurrentValueState(false);
  }
  return *m_currentValueId;
}

// The cached id must go first: for a fixed feature, GetCurrentValueId is called again below and
// would otherwise fill the one-entry table with the old value.
void OptionFeatureInfo::ResetCurrentValueCache() {
  m_currentValueId.reset();
  FeatureInfo::ResetCurrentValueCache();
  if (IsValueFixed()) ReplaceValueTableBy(GetCurrentValueId());
}

LONG OptionFeatureInfo::EvaluateValueCondition(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                                               ConditionOptions const& options) {
  ValueId id;
  bool const isId = ValueIdOf(value, id);
  return EvaluateIdCondition(comparison, isId, id, options);
}

// Returns 0 for no match, 1 for a match, 2 for a match whose choice is fixed and 4 for a match
// through the job-level value. An operand that names no value id fails both comparisons.
LONG OptionFeatureInfo::EvaluateIdCondition(DataModelIds::tagComparisonEnum comparison, bool isId, ValueId const& id,
                                            ConditionOptions const& options) {
  SharedPtr<FeatureInfo> jobLevel = GetJobLevelFeatureInfo();
  // The job-level value stands in only when this feature has none and the options ask for it. With
  // a job-level id of 7, EQUAL_TO 7 then gives 4.
  bool const throughJob = jobLevel.Get() && !HasCurrentValue() &&
                          options.GetInterpretedTreatmentOfUnspecifiedInSpecialPages() ==
                              ConditionOptions::USE_JOB_LEVEL_VALUE;
  ValueId const compared = throughJob ? CurrentValueIdOf(*jobLevel.Get()) : GetCurrentValueId();
  bool match;
  if (comparison == DataModelIds::EQUAL_TO) {
    match = isId && id == compared;
  } else if (comparison == DataModelIds::NOT_EQUAL_TO) {
    match = isId && id != compared;
  } else {
    return 1;
  }
  if (!match) return 0;
  if (throughJob) return 4;
  return IsValueChoiceFixed() ? 2 : 1;
}

bool OptionFeatureInfo::AttemptToSatisfyCondition(DataModelIds::ConditionStateEnum state,
                                                  DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                                                  ConditionOptions const& options, ConstraintMkII& constraint,
                                                  bool skipChoice, bool force, bool recordChange,
                                                  FeaturePriority& blocking) {
  ValSet values;
  ValueId id;
  // ValueIdOf reports a null value as unspecified, so the null test keeps the set empty instead of
  // adding 5001.
  if (value.Get() && ValueIdOf(value, id)) values.Add(id);
  return AttemptToSatisfyValueSetCondition(state, comparison, values, options, constraint, skipChoice, force,
                                           recordChange, blocking);
}

void OptionFeatureInfo::ApplyCapabilityRemoval(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                                               ConditionOptions const&, ConstraintMkII& constraint) {
  using O = ConstraintMkIIOptions;
  if (constraint.GetConstraintOptions().GetAllowOrPreventCapabilityRemovalEnum() != O::CRE_ALLOW_CAPABILITY_REMOVAL)
    return;
  ValueId id;
  if (!ValueIdOf(value, id)) return;
  FeatureIdWithContext const& address = GetFeatureIdWithContext();
  if (comparison == DataModelIds::EQUAL_TO) {
    if (id == kUnspecified) {
      // Requiring "unspecified" means the feature itself has to go; the cached states are reset
      // because they were computed while it was supported.
      if (IsSupported()) {
        GetHost().RemoveFeatureFromParent(address);
        ResetCachedStatesAndPriority();
      }
      return;
    }
    std::vector<ValueId> removed;
    // Collects the values that conflict with the condition. For a table of 10, 20, 30 and 5001
    // with EQUAL_TO 20, the list is 10 and 30; 5001 is left out because MakeFeatureRequired deals
    // with it.
    for (auto const& entry : GetValueTable()) {
      if (entry.first != id && entry.first != kUnspecified) removed.push_back(entry.first);
    }
    GetHost().SetSupportedValuesCapability(address, removed);
    GetHost().MakeFeatureRequired(address);
  } else if (comparison == DataModelIds::NOT_EQUAL_TO) {
    if (id == kUnspecified) {
      GetHost().MakeFeatureRequired(address);
    } else {
      GetHost().SetSupportedValuesCapability(address, {id});
    }
  }
}

bool OptionFeatureInfo::IsSetConditionSatisfiable(DataModelIds::tagComparisonEnum comparison, ValSet const& values) {
  ValueTable& table = GetValueTable();
  if (comparison == DataModelIds::NOT_EQUAL_TO) {
    // A feature with dynamically generated values is taken to have one outside the set, whatever
    // the table lists.
    if (AllowsDynamicallyGeneratedValues()) return true;
    if (!IsRequired() && !values.Contains(kUnspecified)) return true;
    // One table value outside the set is enough: for a required feature with 10 and 20, the set
    // {10} gives true and {10, 20} gives false.
    for (auto const& entry : table) {
      if (!values.Contains(entry.first)) return true;
    }
    return false;
  }
  if (comparison == DataModelIds::EQUAL_TO) {
    // Unspecified can be reached only while the feature is not required; otherwise a member of the
    // set must be in the table. An empty set gives false.
    if (values.Contains(kUnspecified) && !IsRequired()) return true;
    for (ValueId const& value : values.Values()) {
      if (table.count(value) != 0) return true;
    }
  }
  return false;
}
