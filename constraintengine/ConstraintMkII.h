// ConstraintMkII: one constraint of the MkII engine. Only the run counter that the engine keeps
// for user-initiated changes is here; the constraint itself comes with the engine.
#pragma once

class ConstraintMkII {
 public:
  ConstraintMkII() = default;
  virtual ~ConstraintMkII() = default;

  /// The runs since the counter was last cleared.
  unsigned int GetTotalExecutionsForUserInitiatedChange() const { return m_uiTotalExecutions; }
  void ClearTotalExecutionsForUserInitiatedChange() { m_uiTotalExecutions = 0; }

 protected:
  /// Counted by the engine at every run.
  void CountExecution() { ++m_uiTotalExecutions; }

 private:
  unsigned int m_uiTotalExecutions = 0;
};
