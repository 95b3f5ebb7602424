// ConstraintRecord: one constraint's restriction of a feature or option value, with the reasons
// its driver-state results gave.
#pragma once

#include "CXString.h"
#include "DriverStateResult.h"

class Constraint;

class ConstraintRecord {
 public:
  /// The rank that stands for no reason.
  static constexpr LONG kNoRank = 10000000;

  ConstraintRecord(Constraint* constraint, RectificationReasonMap reasons)
      : constraint(constraint), reasons(std::move(reasons)) {}

  /// The largest rank among the reasons.
  LONG GetMaximumRank() const;
  /// The constraint's message, else every reason's sentence in rank order, each after a line.
  CXString GetFullMessage() const;
  CXString GetConstraintMessage() const;
  /// Equal reasons up to the end of the shorter map.
  bool IsEqual(ConstraintRecord const& other) const;

  Constraint* constraint;  // not owned
  RectificationReasonMap reasons;
};
