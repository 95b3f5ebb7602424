// DriverStateResult: the operations every driver-state result offers the first-generation engine
// and its constraints (evaluate, rank, rectify, name its settings), the evaluation states, and the
// reasons a result records while it evaluates.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "FeatureIdWithContext.h"
#include "IDriverStateResult.h"
#include "SharedPtr.h"

class Constraint;
class ConstraintEngine;
class DriverStateResult;

/// The answers of an evaluation.
namespace driver_state {
constexpr LONG kFalse = 1;
constexpr LONG kTrue = 2;
constexpr LONG kNotApplicable = 3;
constexpr LONG kUndetermined = 4;
/// 1 and 2 exchanged, 3 kept, anything else undetermined.
inline LONG Invert(LONG state) {
  if (state == kFalse) return kTrue;
  if (state == kTrue) return kFalse;
  return state == kNotApplicable ? kNotApplicable : kUndetermined;
}
}  // namespace driver_state

/// Any setting path as a feature path (the engine keeps its settings so).
inline FeatureIdWithContext ToFeatureSetting(SettingIdWithContext const& setting) {
  if (auto const* feature = dynamic_cast<FeatureIdWithContext const*>(&setting)) return *feature;
  FeatureIdWithContext copy;
  copy.PushSettingIdWithContext(setting);
  return copy;
}

/// Why a result holds (or does not): the result, the concrete settings involved.
struct RectificationReason {
  DriverStateResult const* result = nullptr;  // not owned
  SharedPtr<DriverStateResult> sharedResult;  // a result made during a rectification
  bool mustHold = true;
  std::vector<FeatureIdWithContext> settings;

  DriverStateResult const* GetResult() const;
  /// The result's sentence, after "The following is not true:\n" when it must not hold.
  CXString GetMessageText() const;
};

/// Takes a result over as a driver-state result (every result of this system is one); an empty
/// pointer, or a result of another kind, stays with the caller.
std::unique_ptr<DriverStateResult> TakeDriverStateResult(std::unique_ptr<IDriverStateResult>& result);

/// Reasons by rank; equal ranks keep their insertion order.
using RectificationReasonMap = std::multimap<LONG, RectificationReason>;

class DriverStateResult : public IDriverStateResult {
 public:
  virtual bool IsFeatureRelation() const = 0;
  virtual void ReservedOperation() = 0;
  virtual bool AttemptToRectify(SettingIdWithContext const& changed, ConstraintEngine& engine, bool makeTrue,
                                RectificationReasonMap& reasons, Constraint& constraint, bool reverse) = 0;
  /// Appends pointers into this result that stay valid while it lives.
  virtual void CollectAffectedSettings(std::vector<SettingIdWithContext const*>& settings) = 0;
  virtual LONG GetPriority(ConstraintEngine& engine, bool makeTrue, SettingIdWithContext const& changed) = 0;
  virtual LONG EvaluatePositive(ConstraintEngine& engine, SettingIdWithContext const& changed,
                                RectificationReasonMap& reasons) = 0;
  virtual LONG EvaluateNegative(ConstraintEngine& engine, SettingIdWithContext const& changed,
                                RectificationReasonMap& reasons) = 0;
  /// The sentence shown to the user; empty for a combination.
  virtual CXString GetMessageText() const { return CXString(); }
  /// The state now; a combination answers undetermined.
  virtual LONG EvaluateCurrentState(ConstraintEngine&, SettingIdWithContext const&) const {
    return driver_state::kUndetermined;
  }
  /// Whether the statement is about the setting (wildcards allowed).
  virtual bool InvolvesSetting(SettingIdWithContext const&) const { return false; }

 protected:
  DriverStateResult() = default;
  DriverStateResult(DriverStateResult const&) = default;
};
