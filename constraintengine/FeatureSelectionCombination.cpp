// FeatureSelectionCombination: the AND/OR folds of the children's evaluations, the combined
// priority, rectification by every child or by the one that suffices, and the children's order.
#include "FeatureSelectionCombination.h"

#include <algorithm>

#include "ConstraintEngine.h"
#include "IConstraintEngineHost.h"

using namespace driver_state;

FeatureSelectionCombination::FeatureSelectionCombination(std::unique_ptr<IDriverStateResult>& first,
                                                         std::unique_ptr<IDriverStateResult>& second,
                                                         OperatorLogicalEnum logicalOperator)
    : m_eLogicalOperator(logicalOperator) {
  if (!first || !second) return;
  AddDriverStateResult(first);
  AddDriverStateResult(second);
}

FeatureSelectionCombination::FeatureSelectionCombination(FeatureSelectionCombination const& other)
    : DriverStateResult(other), m_eLogicalOperator(other.m_eLogicalOperator) {
  for (auto const& child : other.m_children) {
    std::unique_ptr<IDriverStateResult> copy = child->Clone();
    AddDriverStateResult(copy);
  }
}

std::unique_ptr<IDriverStateResult> FeatureSelectionCombination::Clone() const {
  return std::make_unique<FeatureSelectionCombination>(*this);
}

void FeatureSelectionCombination::AddDriverStateResult(std::unique_ptr<IDriverStateResult>& result) {
  if (!result) return;
  if (std::unique_ptr<DriverStateResult> child = TakeDriverStateResult(result)) m_children.push_back(std::move(child));
}

FeatureSelectionCombination::PriorityOrder const& FeatureSelectionCombination::ChildrenInPriorityOrder(
    ConstraintEngine& engine, SettingIdWithContext const& changed, bool direction) {
  int level = 0;
  LONG const key = engine.GetConstraintEngineHost()->GetContextRootFeature(changed, level);
  auto& cache = direction ? m_positiveOrderCache : m_negativeOrderCache;
  auto found = cache.find(key);
  if (found != cache.end()) return *found->second.Get();
  SharedPtr<PriorityOrder> order(new PriorityOrder);
  for (auto const& child : m_children) order.Get()->emplace(child->GetPriority(engine, direction, changed), child.get());
  return *cache.emplace(key, order).first->second.Get();
}

LONG FeatureSelectionCombination::GetPriority(ConstraintEngine& engine, bool makeTrue,
                                              SettingIdWithContext const& changed) {
  PriorityOrder const& order = ChildrenInPriorityOrder(engine, changed, makeTrue);
  if (order.empty()) return 0;
  LONG const smallest = order.begin()->first;
  LONG const largest = order.rbegin()->first;
  if (m_eLogicalOperator == LOGICAL_AND) return makeTrue ? largest : smallest;
  if (m_eLogicalOperator == LOGICAL_OR) return makeTrue ? smallest : largest;
  return 0;
}

LONG FeatureSelectionCombination::Fold(ConstraintEngine& engine, SettingIdWithContext const& changed,
                                       RectificationReasonMap& reasons, bool positive, bool byPriority,
                                       LONG decisive, LONG otherwise) {
  RectificationReasonMap working;
  std::vector<DriverStateResult*> children;
  if (byPriority) {
    for (auto const& entry : ChildrenInPriorityOrder(engine, changed, true)) children.push_back(entry.second);
  } else {
    for (auto const& child : m_children) children.push_back(child.get());
  }
  LONG state = otherwise;
  bool undetermined = false;
  for (DriverStateResult* child : children) {
    LONG const answer = positive ? child->EvaluatePositive(engine, changed, working)
                                 : child->EvaluateNegative(engine, changed, working);
    if (answer == decisive) {
      state = decisive;
      break;
    }
    if (answer == kUndetermined) undetermined = true;
  }
  if (state != decisive && undetermined) state = kUndetermined;
  if (state == kTrue) reasons.insert(working.begin(), working.end());
  return state;
}

LONG FeatureSelectionCombination::EvaluatePositive(ConstraintEngine& engine, SettingIdWithContext const& changed,
                                                   RectificationReasonMap& reasons) {
  if (m_eLogicalOperator == LOGICAL_AND) return Fold(engine, changed, reasons, true, false, kFalse, kTrue);
  if (m_eLogicalOperator == LOGICAL_OR) return Fold(engine, changed, reasons, true, true, kTrue, kFalse);
  return kUndetermined;
}

LONG FeatureSelectionCombination::EvaluateNegative(ConstraintEngine& engine, SettingIdWithContext const& changed,
                                                   RectificationReasonMap& reasons) {
  if (m_eLogicalOperator == LOGICAL_AND) return Fold(engine, changed, reasons, false, true, kTrue, kFalse);
  if (m_eLogicalOperator == LOGICAL_OR) return Fold(engine, changed, reasons, false, false, kFalse, kTrue);
  return kUndetermined;
}

bool FeatureSelectionCombination::AttemptToRectify(SettingIdWithContext const& changed, ConstraintEngine& engine,
                                                   bool makeTrue, RectificationReasonMap& reasons,
                                                   Constraint& constraint, bool reverse) {
  bool const oneSuffices = (m_eLogicalOperator == LOGICAL_AND && !makeTrue) ||
                           (m_eLogicalOperator == LOGICAL_OR && makeTrue);
  if (!oneSuffices) {
    for (auto const& child : m_children) {
      if (!child->AttemptToRectify(changed, engine, makeTrue, reasons, constraint, reverse)) return false;
    }
    return true;
  }
  RectificationReasonMap working;
  int satisfied = 0;
  DriverStateResult* firstSatisfied = nullptr;
  for (auto const& child : m_children) {
    RectificationReasonMap fresh;
    LONG const answer = makeTrue ? child->EvaluatePositive(engine, changed, fresh)
                                 : child->EvaluateNegative(engine, changed, fresh);
    if (answer == kTrue) {
      if (++satisfied == 1) firstSatisfied = child.get();
      continue;
    }
    fresh.clear();
    if (makeTrue) {
      child->EvaluateNegative(engine, changed, fresh);
    } else {
      child->EvaluatePositive(engine, changed, fresh);
    }
    working.insert(fresh.begin(), fresh.end());
  }
  if (satisfied > 1) return true;
  working.insert(reasons.begin(), reasons.end());
  if (satisfied == 1) return firstSatisfied->AttemptToRectify(changed, engine, makeTrue, working, constraint, reverse);
  // From the highest priority down; among equal priorities the later child first.
  PriorityOrder const& order = ChildrenInPriorityOrder(engine, changed, !makeTrue);
  std::vector<DriverStateResult*> candidates;
  for (auto const& entry : order) candidates.push_back(entry.second);
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    if ((*it)->AttemptToRectify(changed, engine, makeTrue, working, constraint, reverse)) return true;
  }
  return false;
}

void FeatureSelectionCombination::CollectAffectedSettings(std::vector<SettingIdWithContext const*>& settings) {
  for (auto const& child : m_children) child->CollectAffectedSettings(settings);
}
