// ConstraintInvalidCombination: a combination of statements that must not hold; when it does, it
// is made false.
#pragma once

#include <memory>

#include "Constraint.h"

// Declares a one-sided constraint that owns its combination and works on it through Evaluate.
class DriverStateResult;
class IDriverStateResult;

class ConstraintInvalidCombination : public Constraint {
 public:
  ConstraintInvalidCombination(std::unique_ptr<IDriverStateResult>& combination, CXString const& text,
                               bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
                               ULONG infoButtonMessageResourceId, bool preventsRollback);
  // Defined in the .cpp file, because destroying m_combination needs the complete
  // DriverStateResult, which is only forward-declared here.
  ~ConstraintInvalidCombination() override;

  std::vector<SettingIdWithContext const*> GetParticipatingSettings(LONG role) override;
  bool Evaluate(SettingIdWithContext const& changed, ConstraintEngine& engine, bool hostInitialized, LONG role,
                bool reverse) override;

  // The constraint keeps ownership; the pointer may be null and must not outlive the constraint.
  DriverStateResult const* GetCombination() const { return m_combination.get(); }

 private:
  std::unique_ptr<DriverStateResult> m_combination;
};
