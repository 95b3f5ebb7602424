// ConstraintEngineIds: the data model's numbered enumerations that only the constraint engine
// uses: comparisons, include or exclude, feature participation and constraint disable types.
#pragma once

#include "DataModelIds.h"

namespace DataModelIds {

/// How a condition compares a feature with its operand.
enum tagComparisonEnum : LONG {
  EQUAL_TO = 27001,
  NOT_EQUAL_TO = 27002,
  LESS_THAN = 27003,
  GREATER_THAN = 27004,
  LESS_THAN_OR_EQUAL_TO = 27005,
  GREATER_THAN_OR_EQUAL_TO = 27006,
  EQUAL_TO_INVERSE_OF = 27007,
  NOT_EQUAL_TO_INVERSE_OF = 27008,
  CONTAINS = 27009,
  DOES_NOT_CONTAIN = 27010,
};

/// Whether a constrainable feature's contexts are the ones meant or the ones left out.
enum tagSetIncludeOrExcludeEnum : LONG { SET_INCLUDE = 28001, SET_EXCLUDE = 28002 };

/// Where a feature takes part in a constraint: its first condition, only its second, or neither.
enum FeatureParticipationInConstraintEnum : LONG {
  FPICE_FIRST_CONDITION = 0,
  FPICE_SECOND_CONDITION = 1,
  FPICE_NOT_PARTICIPATING = 2,
};

/// What a constraint disables in the user interface.
enum ConstraintDisableTypeEnum : LONG {
  CDTE_DISABLES_NOTHING = 0,
  CDTE_DISABLES_FEATURE = 1,
  CDTE_DISABLES_VALUES = 2,
};

}  // namespace DataModelIds
