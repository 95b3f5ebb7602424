// SettingsValidatorProblemSet: the problems that one settings validation found, shared between
// the validator and the required-feature walk it starts; dropped with the validation.
#pragma once

#include <memory>
#include <vector>

#include "SettingsValidatorProblem.h"

class SettingsValidatorProblemSet {
 public:
  using SharedProblem = std::shared_ptr<SettingsValidatorProblem>;

  void Add(SharedProblem problem) { m_problems.push_back(std::move(problem)); }
  std::vector<SharedProblem> const& GetProblems() const { return m_problems; }
  bool IsEmpty() const { return m_problems.empty(); }

 private:
  std::vector<SharedProblem> m_problems;
};
