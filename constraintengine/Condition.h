// Condition: the public handle of a MkII condition, through which conditions are combined and
// handed to constraint definitions. Only the alternation of conditions is here; the comparisons
// that build conditions and the complex condition that joins alternatives come later.
#pragma once

#include <vector>

#include "SharedPtr.h"

class IConditionMkII;

/// One condition, or the alternation of several.
class Condition {
 public:
  /// No condition.
  Condition() = default;
  /// Holds a clone of `condition`.
  explicit Condition(IConditionMkII const& condition);
  /// Holds the condition object itself, shared.
  explicit Condition(SharedPtr<IConditionMkII> const& condition);
  Condition(Condition const& other) = default;
  Condition& operator=(Condition const& other) = default;
  virtual ~Condition();

  /// Either of the two.
  Condition operator|(Condition const& other) const;
  std::vector<SharedPtr<IConditionMkII>> const& GetAlternatives() const { return m_alternatives; }
  /// The condition object a definition shares: the one condition held; empty for none or an
  /// alternation, which only a complex condition can stand for.
  SharedPtr<IConditionMkII> GetICondition() const;

 private:
  std::vector<SharedPtr<IConditionMkII>> m_alternatives;
};
