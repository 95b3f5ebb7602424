// Condition: the public handle of a MkII condition, through which conditions are combined.
// Only the alternation of conditions is here; the comparisons that build conditions come with
// the engine.
#pragma once

#include <vector>

#include "SharedPtr.h"

class IConditionMkII;

/// One condition, or the alternation of several.
class Condition {
 public:
  /// Holds a clone of `condition`.
  explicit Condition(IConditionMkII const& condition);
  Condition(Condition const& other) = default;
  Condition& operator=(Condition const& other) = default;
  virtual ~Condition();

  /// Either of the two.
  Condition operator|(Condition const& other) const;
  std::vector<SharedPtr<IConditionMkII>> const& GetAlternatives() const { return m_alternatives; }

 private:
  Condition() = default;
  std::vector<SharedPtr<IConditionMkII>> m_alternatives;
};
