// ConditionDriverStateResults: the steps that the MkII conditions share when they describe
// themselves as first-generation driver-state results: the operator of a comparison, the one
// clone of the preferred alternate value, and the AND of two results.
#pragma once

#include <memory>

#include "ConstraintEngineIds.h"
#include "IDriverStateResult.h"
#include "SharedPtr.h"

class AttributeValue;
class ConditionOptions;
class DriverStateResult;

namespace ConditionDriverStateResults {

/// The operator of a comparison: 27001 and 27007 equal, 27002 and 27008 not equal, 27003 to 27006
/// the orderings. False for the containment comparisons and anything else.
bool OperatorOf(DataModelIds::tagComparisonEnum comparison, IDriverStateResult::OperatorComparisonEnum& op);

/// A clone of the options' preferred alternate value, or none.
std::unique_ptr<AttributeValue> ClonePreferredAlternateValue(ConditionOptions const& options);

/// A new AND of a copy of `accumulated` and a copy of `next`, in that order.
SharedPtr<DriverStateResult> CombineAnd(DriverStateResult const& accumulated, DriverStateResult const& next);

}  // namespace ConditionDriverStateResults
