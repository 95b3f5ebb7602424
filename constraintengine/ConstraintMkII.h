// ConstraintMkII: one constraint bound to concrete feature instances: the trigger and target of a
// definition, cloned and specialised onto the records, with a clone of its options. Run evaluates
// both conditions and rectifies the settings by the constraint type, letting the side of lower
// priority give way.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "ConstraintEngineIds.h"
#include "CXString.h"
#include "FeatureIdWithContext.h"
#include "RunLimitReport.h"
#include "SharedPtr.h"

class ConstraintEngineMkII;
class ConstraintMkIIOptions;
class FeatureInfo;
class IConditionMkII;

class ConstraintMkII {
 public:
  /// Runs per user-initiated change after which Run does nothing.
  static constexpr std::uint32_t kMaxRunsPerChange = RunLimitReport::kMaxRunsPerChange;

  ConstraintMkII();
  /// Clones the conditions to their pre-specialised state and specialises them onto `records`:
  /// the i-th record goes to the i-th simple condition, trigger conditions first.
  ConstraintMkII(ConstraintEngineMkII* engine, IConditionMkII const& trigger, IConditionMkII const& target,
                 ConstraintMkIIOptions const& options, CXString const& location, CXString const& macro,
                 std::vector<SharedPtr<FeatureInfo>>& records);
  /// Shares the conditions and options; a new id and a fresh run state.
  ConstraintMkII(ConstraintMkII const& other);
  /// Copies the engine and the strings and shares the options; the conditions and run state stay.
  ConstraintMkII& operator=(ConstraintMkII const& other);
  virtual ~ConstraintMkII();

  IConditionMkII const& GetTriggerCondition() const { return *m_trigger.Get(); }
  IConditionMkII const& GetTargetCondition() const { return *m_target.Get(); }
  IConditionMkII& GetTriggerCondition() { return *m_trigger.Get(); }
  IConditionMkII& GetTargetCondition() { return *m_target.Get(); }
  ConstraintMkIIOptions const& GetConstraintOptions() const { return *m_options.Get(); }
  ConstraintMkIIOptions& GetConstraintOptions() { return *m_options.Get(); }
  CXString const& GetDebugOriginLocationString() const { return m_sLocation; }
  CXString const& GetDebugOriginMacroString() const { return m_sMacro; }
  std::uint32_t GetConstraintId() const { return m_uiId; }
  DataModelIds::ObserverPriorityEnum GetPriority() const;
  ConstraintEngineMkII* GetConstraintEngineMkII() const { return m_pEngine; }

  std::uint32_t GetTotalExecutionsForUserInitiatedChange() const { return m_uiRunCount; }
  void ClearTotalExecutionsForUserInitiatedChange() { m_uiRunCount = 0; }
  /// Whether a run was refused in this user-initiated change: the limit had been reached.
  bool IsRunRefused() const { return m_uiRunCount > kMaxRunsPerChange; }

  /// Evaluates and rectifies; at most kMaxRunsPerChange times per user-initiated change.
  void Run();
  void ValidateCachedFeatureAndValueStatesOnCondition(bool trigger);
  DataModelIds::FeatureParticipationInConstraintEnum DoesFeatureParticipate(FeatureIdWithContext const& feature) const;
  DataModelIds::ConstraintDisableTypeEnum GetConstraintDisableType() const;

  // The run state, for diagnostics and tests.
  bool DoesTargetLead() const { return m_bTargetLeads; }
  bool HasRun() const { return m_bHasRun; }
  bool IsInForce() const { return m_bInForce; }
  bool IsTargetAligned() const { return m_bTargetAligned; }
  bool IsApplicable() const { return m_bApplicable; }

  bool operator==(ConstraintMkII const& other) const { return m_uiId == other.m_uiId; }
  bool operator<(ConstraintMkII const& other) const { return m_uiId < other.m_uiId; }
  void Dump(bool, std::uint64_t) const {}

 private:
  class RunState;
  static std::uint32_t NextId();
  void RunRestriction(RunState& run);
  void RunPreference(RunState& run);
  void RunSynchronization(RunState& run);
  void SettleConflictByPriority(RunState& run);
  bool IsTriggerDerived();

  ConstraintEngineMkII* m_pEngine = nullptr;
  SharedPtr<IConditionMkII> m_trigger;
  SharedPtr<IConditionMkII> m_target;
  SharedPtr<ConstraintMkIIOptions> m_options;
  CXString m_sLocation;
  CXString m_sMacro;
  std::uint32_t m_uiId;
  bool m_bTargetLeads = false;
  bool m_bHasRun = false;
  bool m_bInForce = true;
  bool m_bTargetAligned = false;
  bool m_bApplicable = false;
  // Whether every feature of the trigger is one the driver's code derives: 0 not asked yet,
  // 1 yes, 2 no.
  std::uint8_t m_uiTriggerDerived = 0;
  std::uint32_t m_uiRunCount = 0;

  // Models live on several threads: ids are drawn from one atomic counter.
  static std::atomic<std::uint32_t> s_uiNextConstraintId;
};
