// ConditionDriverStateResults: comparison operators, the preferred alternate value's clone and
// the AND combination used by the conditions' driver-state results.
#include "ConditionDriverStateResults.h"

#include "AttributeValue.h"
#include "ConditionOptions.h"
#include "DriverStateResult.h"
#include "FeatureSelectionCombination.h"

using namespace DataModelIds;

namespace ConditionDriverStateResults {

bool OperatorOf(tagComparisonEnum comparison, IDriverStateResult::OperatorComparisonEnum& op) {
  switch (comparison) {
    case EQUAL_TO:
    case EQUAL_TO_INVERSE_OF: op = IDriverStateResult::OPERATOR_EQUAL; return true;
    case NOT_EQUAL_TO:
    case NOT_EQUAL_TO_INVERSE_OF: op = IDriverStateResult::OPERATOR_NOT_EQUAL; return true;
    case LESS_THAN: op = IDriverStateResult::OPERATOR_LESS; return true;
    case GREATER_THAN: op = IDriverStateResult::OPERATOR_GREATER; return true;
    case LESS_THAN_OR_EQUAL_TO: op = IDriverStateResult::OPERATOR_LESS_OR_EQUAL; return true;
    case GREATER_THAN_OR_EQUAL_TO: op = IDriverStateResult::OPERATOR_GREATER_OR_EQUAL; return true;
    default: return false;
  }
}

std::unique_ptr<AttributeValue> ClonePreferredAlternateValue(ConditionOptions const& options) {
  ConditionOptions::SharedValue const preferred = options.GetPreferredAlternateValue();
  return preferred.Get() ? preferred->Clone() : nullptr;
}

SharedPtr<DriverStateResult> CombineAnd(DriverStateResult const& accumulated, DriverStateResult const& next) {
  std::unique_ptr<IDriverStateResult> first = accumulated.Clone();
  std::unique_ptr<IDriverStateResult> second = next.Clone();
  return SharedPtr<DriverStateResult>(
      new FeatureSelectionCombination(first, second, IDriverStateResult::LOGICAL_AND));
}

}  // namespace ConditionDriverStateResults
