// ConstraintEngine: the first-generation constraint engine, the data model's constraints
// integrator over its host and the second-generation engine. It keeps the settings whose change it
// still has to examine, evaluates the constraints that involve each of them in a fixed order, and
// gives constraints and driver-state results the services with which they rank settings, try
// values and record restricted option values.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "IConstraintEngineHost.h"
#include "FeatureIdWithContext.h"
#include "FeatureOrderNumbers.h"
#include "IConstraintMsgGenerator.h"
#include "IConstraintsIntegratorMkII.h"
#include "IDriverStateResult.h"
#include "RunLimitReport.h"
#include "UserValueOverride.h"
#include "SharedPtr.h"

class AttributeValue;
class Constraint;
class ConstraintEngineMkII;
class IConstraintMsgGenerator;
class FeatureIdWithContext;
class IStateInfoManager;
class IConstraint;
class IConstraintEngineHost;
class StateInfoManager;
class ValueId;
struct RectificationReason;

class ConstraintEngine : public IConstraintsIntegratorMkII {
 public:
  using OperatorComparisonEnum = IDriverStateResult::OperatorComparisonEnum;
  using ReasonMap = std::multimap<LONG, RectificationReason>;

  /// The engine over its host, taken out of the caller's pointer (empty afterwards, also when
  /// the construction fails), and the second-generation engine (not owned, may be null).
  static std::unique_ptr<ConstraintEngine> Create(std::unique_ptr<IConstraintEngineHost>& host,
                                                  ConstraintEngineMkII* engineMkII);
  ConstraintEngine(std::unique_ptr<IConstraintEngineHost> host, ConstraintEngineMkII* engineMkII);
  ConstraintEngine(ConstraintEngine const&) = delete;
  ConstraintEngine& operator=(ConstraintEngine const&) = delete;
  ~ConstraintEngine() override;

  /// The MkII engine's answer; false without one.
  bool IsMkIIEngineInUse() override;
  /// Takes the constraint out of the pointer and registers it; an empty pointer does nothing.
  void AddConstraint(std::unique_ptr<IConstraint>& constraint) override;
  /// Registers nothing: the caller keeps the constraint.
  void AddSecondaryConstraint(std::unique_ptr<IConstraint>&) override {}
  // The adding operations: each builds one constraint from its operand groups and registers it,
  // unless a setting it names is not applicable (then nothing is built into the engine).
  void AddConstraintForceSelection(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                   bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                   FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison, ValueFactory s1Value,
                                   ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
                                   OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second,
                                   ULONG s2TextId, FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison,
                                   ValueFactory s3Value, ValueFactory s3Second, ULONG s3TextId, bool clearsSetting,
                                   bool preventsRollback) override;
  void AddConstraintForceSelection(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                   bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                   FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison, ValueFactory s1Value,
                                   ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
                                   OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second,
                                   ULONG s2TextId, FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison,
                                   ValueFactory s3Value, ValueFactory s3Second, ULONG s3TextId,
                                   FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
                                   ValueFactory s4Second, ULONG s4TextId, bool clearsSetting,
                                   bool preventsRollback) override;
  void AddConstraintForceSelection(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                   bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                   FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison, ValueFactory s1Value,
                                   ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
                                   OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second,
                                   ULONG s2TextId, FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison,
                                   ValueFactory s3Value, ValueFactory s3Second, ULONG s3TextId,
                                   FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
                                   ValueFactory s4Second, ULONG s4TextId, FeatureFactory s5Setting,
                                   OperatorComparisonEnum s5Comparison, ValueFactory s5Value, ValueFactory s5Second,
                                   ULONG s5TextId, bool clearsSetting, bool preventsRollback) override;
  void AddConstraintForceSelection(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                   bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                   FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison, ValueFactory s1Value,
                                   ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
                                   OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second,
                                   ULONG s2TextId, FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison,
                                   ValueFactory s3Value, ValueFactory s3Second, ULONG s3TextId,
                                   FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
                                   ValueFactory s4Second, ULONG s4TextId, FeatureFactory s5Setting,
                                   OperatorComparisonEnum s5Comparison, ValueFactory s5Value, ValueFactory s5Second,
                                   ULONG s5TextId, FeatureFactory s6Setting, OperatorComparisonEnum s6Comparison,
                                   ValueFactory s6Value, ValueFactory s6Second, ULONG s6TextId, bool clearsSetting,
                                   bool preventsRollback) override;
  void AddConstraintForceSelection(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                   bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                   FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison, ValueFactory s1Value,
                                   ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
                                   OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second,
                                   ULONG s2TextId, bool clearsSetting, bool preventsRollback) override;
  void AddConstraintForceSelection(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                   bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                   FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison, ValueFactory s1Value,
                                   ValueFactory s1Second, ULONG s1TextId, FeatureFactory r1Setting,
                                   OperatorComparisonEnum r1Comparison, FeatureFactory r1Other, ValueFactory r1Value,
                                   ULONG r1TextId, LONG r1ValueRelation, bool preventsRollback) override;
  void AddConstraintForceSelection(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                   bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                   FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison, ValueFactory s1Value,
                                   ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
                                   OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second,
                                   ULONG s2TextId, FeatureFactory r1Setting, OperatorComparisonEnum r1Comparison,
                                   FeatureFactory r1Other, ValueFactory r1Value, ULONG r1TextId, LONG r1ValueRelation,
                                   bool preventsRollback) override;
  void AddConstraintForceSelection(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                   bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                   FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison, ValueFactory s1Value,
                                   ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
                                   OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second,
                                   ULONG s2TextId, FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison,
                                   ValueFactory s3Value, ValueFactory s3Second, ULONG s3TextId,
                                   FeatureFactory r1Setting, OperatorComparisonEnum r1Comparison,
                                   FeatureFactory r1Other, ValueFactory r1Value, ULONG r1TextId, LONG r1ValueRelation,
                                   bool preventsRollback) override;
  void AddConstraintForceSelectionUsabilityUnidirection(bool secondary, FeatureFactory p1Setting,
                                                        OperatorComparisonEnum p1Comparison, ValueFactory p1Value,
                                                        FeatureFactory p2Setting, OperatorComparisonEnum p2Comparison,
                                                        ValueFactory p2Value) override;
  void AddConstraintForceSelectionUsabilityUnidirection(bool secondary, FeatureFactory p1Setting,
                                                        OperatorComparisonEnum p1Comparison, ValueFactory p1Value,
                                                        FeatureFactory p2Setting, OperatorComparisonEnum p2Comparison,
                                                        ValueFactory p2Value, FeatureFactory p3Setting,
                                                        OperatorComparisonEnum p3Comparison,
                                                        ValueFactory p3Value) override;
  void AddConstraintDisableAndHideFeature(bool secondary, FeatureFactory p1Setting, OperatorComparisonEnum p1Comparison,
                                          ValueFactory p1Value, FeatureFactory target) override;
  void AddConstraintDisableAndHideFeature(bool secondary, FeatureFactory p1Setting, OperatorComparisonEnum p1Comparison,
                                          ValueFactory p1Value, FeatureFactory p2Setting,
                                          OperatorComparisonEnum p2Comparison, ValueFactory p2Value,
                                          FeatureFactory target) override;
  void AddConstraintDisableAndHideFeature(bool secondary, FeatureFactory p1Setting, OperatorComparisonEnum p1Comparison,
                                          ValueFactory p1Value, FeatureFactory p2Setting,
                                          OperatorComparisonEnum p2Comparison, ValueFactory p2Value,
                                          FeatureFactory p3Setting, OperatorComparisonEnum p3Comparison,
                                          ValueFactory p3Value, FeatureFactory target) override;
  void AddConstraintDisableFeatureValues(bool secondary, ULONG resourceNumber, FeatureFactory n1Setting,
                                         OperatorComparisonEnum n1Comparison, ValueFactory n1Value, ULONG n1TextId,
                                         FeatureFactory target) override;
  void AddConstraintDisableFeature(bool secondary, ULONG resourceNumber, FeatureFactory n1Setting,
                                   OperatorComparisonEnum n1Comparison, ValueFactory n1Value, ULONG n1TextId,
                                   FeatureFactory target) override;
  void AddConstraintDisableAndClearFeature(bool secondary, ULONG resourceNumber, FeatureFactory n1Setting,
                                           OperatorComparisonEnum n1Comparison, ValueFactory n1Value, ULONG n1TextId,
                                           FeatureFactory target) override;
  void AddConstraintDisableAndClearFeature(bool secondary, ULONG resourceNumber, FeatureFactory n1Setting,
                                           OperatorComparisonEnum n1Comparison, ValueFactory n1Value, ULONG n1TextId,
                                           FeatureFactory n2Setting, OperatorComparisonEnum n2Comparison,
                                           ValueFactory n2Value, ULONG n2TextId, FeatureFactory target) override;
  void AddConstraintDisableFeature(bool secondary, ULONG resourceNumber, FeatureFactory n1Setting,
                                   OperatorComparisonEnum n1Comparison, ValueFactory n1Value, ULONG n1TextId,
                                   FeatureFactory n2Setting, OperatorComparisonEnum n2Comparison, ValueFactory n2Value,
                                   ULONG n2TextId, FeatureFactory target) override;
  void AddConstraintDisableFeature(bool secondary, ULONG resourceNumber, FeatureFactory n1Setting,
                                   OperatorComparisonEnum n1Comparison, ValueFactory n1Value, ULONG n1TextId,
                                   FeatureFactory n2Setting, OperatorComparisonEnum n2Comparison, ValueFactory n2Value,
                                   ULONG n2TextId, FeatureFactory n3Setting, OperatorComparisonEnum n3Comparison,
                                   ValueFactory n3Value, ULONG n3TextId, FeatureFactory target) override;
  void AddConstraintInvalidCombination(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                       bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                       FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
                                       ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId,
                                       FeatureFactory s2Setting, OperatorComparisonEnum s2Comparison,
                                       ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
                                       bool preventsRollback) override;
  void AddConstraintInvalidCombination(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                       bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                       FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
                                       ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId,
                                       FeatureFactory s2Setting, OperatorComparisonEnum s2Comparison,
                                       ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
                                       FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison,
                                       ValueFactory s3Value, ValueFactory s3Second, ULONG s3TextId,
                                       bool preventsRollback) override;
  void AddConstraintInvalidCombination2(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                        bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                        FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
                                        ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId,
                                        FeatureFactory s2Setting, OperatorComparisonEnum s2Comparison,
                                        ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
                                        FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison,
                                        ValueFactory s3Value, ValueFactory s3Second, ULONG s3TextId,
                                        bool preventsRollback) override;
  void AddConstraintInvalidCombination(
      bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
      ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
      ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
      OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
      FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison, ValueFactory s3Value, ValueFactory s3Second,
      ULONG s3TextId, FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
      ValueFactory s4Second, ULONG s4TextId, bool preventsRollback) override;
  void AddConstraintInvalidCombination(
      bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
      ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
      ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
      OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
      FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison, ValueFactory s3Value, ValueFactory s3Second,
      ULONG s3TextId, FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
      ValueFactory s4Second, ULONG s4TextId, FeatureFactory s5Setting, OperatorComparisonEnum s5Comparison,
      ValueFactory s5Value, ValueFactory s5Second, ULONG s5TextId, bool preventsRollback) override;
  void AddConstraintInvalidCombination(
      bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority, bool preventsCapabilityRemoval,
      ULONG infoButtonMessageResourceId, FeatureFactory s1Setting, OperatorComparisonEnum s1Comparison,
      ValueFactory s1Value, ValueFactory s1Second, ULONG s1TextId, FeatureFactory s2Setting,
      OperatorComparisonEnum s2Comparison, ValueFactory s2Value, ValueFactory s2Second, ULONG s2TextId,
      FeatureFactory s3Setting, OperatorComparisonEnum s3Comparison, ValueFactory s3Value, ValueFactory s3Second,
      ULONG s3TextId, FeatureFactory s4Setting, OperatorComparisonEnum s4Comparison, ValueFactory s4Value,
      ValueFactory s4Second, ULONG s4TextId, FeatureFactory s5Setting, OperatorComparisonEnum s5Comparison,
      ValueFactory s5Value, ValueFactory s5Second, ULONG s5TextId, FeatureFactory s6Setting,
      OperatorComparisonEnum s6Comparison, ValueFactory s6Value, ValueFactory s6Second, ULONG s6TextId,
      bool preventsRollback) override;
  void AddConstraintInvalidCombination(bool secondary, bool disablesNothing, bool disablesRegardlessOfPriority,
                                       bool preventsCapabilityRemoval, ULONG infoButtonMessageResourceId,
                                       FeatureFactory q1Setting, OperatorComparisonEnum q1Comparison,
                                       FeatureFactory q1Other, ValueFactory q1Value, ULONG q1TextId,
                                       bool preventsRollback) override;
  void AddConstraintRestrictFeature(FeatureFactory p1Setting, OperatorComparisonEnum p1Comparison, ValueFactory p1Value,
                                    FeatureFactory target, bool secondary) override;
  /// Forwards the definition to the MkII engine, unless its debug option asks for this engine or
  /// there is no MkII engine: then converts it into constraints of this engine.
  void AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition> definition) override;
  void AddContextSet(SharedPtr<ContextSet> contexts) override;
  /// Keeps the first generator of each type; forwards every one to the second-generation engine.
  void AddConstraintMsgGenerator(SharedPtr<IConstraintMsgGenerator> generator) override;

  /// The engine's host; the engine keeps ownership.
  IConstraintEngineHost* GetConstraintEngineHost() const { return m_host.get(); }
  SharedPtr<StateInfoManager> GetStateInfoManager() const { return m_stateInfoManager; }
  void SetStateInfoManager(SharedPtr<StateInfoManager> manager);
  /// Does nothing: the engine's tables are not dumped.
  virtual void Dump() const {}
  virtual void NoteFeatureChange(SettingIdWithContext const& setting, bool userChange);
  virtual void NoteFeatureChanges(std::vector<FeatureIdWithContext> const& settings, bool userChange);
  /// Examines the noted settings in rank order, pass 1 and then pass 2. A constraint is examined
  /// at most RunLimitReport::kMaxRunsPerChange times within one user-initiated change, which
  /// lasts until a final pass finds that no value was changed.
  virtual void ProcessFeatureChanges(bool hostInitialized, bool finalPass);
  virtual void SetFeatureEvaluationOrder(std::vector<FeatureIdWithContext> const& settings);
  virtual void GetConstrainedFeatures(std::set<FeatureIdWithContext>& settings) const;
  virtual void SetRectifiableFeatures(std::set<FeatureIdWithContext> const& settings);
  virtual void ClearRectifiableFeatures() { m_bRectifiableFeaturesActive = false; }
  virtual bool WereValuesChanged() const { return m_bValuesChanged; }
  virtual void ResetValuesChanged() { m_bValuesChanged = false; }
  /// The usability constraint of three condition parts and a selection.
  virtual void AddConstraintForceSelectionUsabilityUnidirection(
      bool secondary, FeatureFactory p1Setting, OperatorComparisonEnum p1Comparison, ValueFactory p1Value,
      FeatureFactory p2Setting, OperatorComparisonEnum p2Comparison, ValueFactory p2Value, FeatureFactory p3Setting,
      OperatorComparisonEnum p3Comparison, ValueFactory p3Value, FeatureFactory p4Setting,
      OperatorComparisonEnum p4Comparison, ValueFactory p4Value);
  virtual void ClearRecordedValues() { m_recordedValues.clear(); }
  virtual bool IsOptionValueChanged(SettingIdWithContext const& setting) const;
  virtual bool AreFeatureRestrictionsActiveForConstraints() const;
  virtual void SetFeatureRestrictionsForConstraints(std::vector<FeatureIdWithContext> const& features);
  virtual void RemoveFeatureRestrictionsForConstraints();
  virtual SharedPtr<IConstraintMsgGenerator> GetConstraintMsgGenerator(
      IConstraintMsgGenerator::ConstraintMsgTypeEnum type) const;
  /// False for a document-only feature while the data model is in device mode.
  virtual bool IsFeatureApplicable(SettingIdWithContext const& setting) const;
  /// Whether a constraint has disabled the whole setting (the state information holds a record
  /// for the setting itself, not only for some of its values).
  virtual bool IsFeatureDisabledByConstraint(SettingIdWithContext const& setting) const;

  /// Forgets the results of earlier rectifications.
  virtual void ClearListOfPreviousResults() {}
  /// Files the option value at the alias path as an alias of the value at the path.
  virtual void AddOptionConstrAlias(FeatureIdWithContext const& feature, ValueId const& value,
                                    FeatureIdWithContext const& aliasFeature, ValueId const& aliasValue);

  // ---- Services for constraints, driver-state results and the state information ----

  /// The rank that orders the examination of settings: smaller first.
  LONG GetChangeProcessingRank(SettingIdWithContext const& setting);
  /// The rank of the setting expressed in the reference setting's context; 0 when it has none.
  LONG GetTranslatedSettingRank(SettingIdWithContext const& setting, SettingIdWithContext const& reference);
  /// Tries to give the setting a value satisfying the comparison; true when the host took one.
  bool ApplyFeatureValue(SettingIdWithContext const& setting, AttributeValue const* reference,
                         OperatorComparisonEnum comparison, AttributeValue const* preferred);
  /// Restricts the option values that break the comparison, or records them.
  void ApplyOptionValue(SettingIdWithContext const& setting, AttributeValue const* reference,
                        OperatorComparisonEnum comparison, ReasonMap const& reasons, Constraint& constraint);
  bool RestrictOptionValuesDirectly(SettingIdWithContext const& setting, AttributeValue const* reference,
                                    OperatorComparisonEnum comparison, ReasonMap const& reasons,
                                    Constraint& constraint);
  /// Drops the constraint's records the change of the setting made obsolete.
  void ReportConstraint(Constraint& constraint, SettingIdWithContext const& setting);
  /// The value the host reported when the user change of the setting was noted, or empty.
  SharedPtr<AttributeValue> GetRecordedValue(SettingIdWithContext const& setting) const;
  bool IsUserChange(SettingIdWithContext const& setting) const;
  /// Removes one occurrence of the setting from the option-value changes; true when that was
  /// the last.
  bool ForgetOptionValueChange(SettingIdWithContext const& setting);
  static bool ValueSatisfies(AttributeValue const* candidate, AttributeValue const* reference, LONG comparison);
  static bool OptionValueSatisfies(ValueId const& candidate, AttributeValue const* reference, LONG comparison);
  static OperatorComparisonEnum NegateComparison(LONG comparison);

  bool WasRuleApplied() const { return m_bRuleApplied; }
  /// The constraints refused an examination at the run limit since the report was last cleared.
  RunLimitReport const& GetRunLimitReport() const { return m_runLimitReport; }
  void ClearRunLimitReport() { m_runLimitReport.constraints.clear(); }
  /// The values the user set that this engine's constraints changed since the list was last
  /// cleared and that the settings do not hold now, in the order they were first changed.
  std::vector<UserValueOverride> GetUserValueOverrides();
  void ClearUserValueOverrides() { m_userValueOverrides.Clear(); }
  std::size_t GetConstraintCount() const { return m_constraints.size(); }

 private:
  /// A constraint's index with the setting it named as taking part.
  using IndexEntry = std::pair<LONG, FeatureIdWithContext>;
  /// Index entries by the feature's enumeration value, equal keys in insertion order.
  using FeatureMap = std::multimap<LONG, IndexEntry>;

  /// Hands a built constraint to AddSecondaryConstraint or AddConstraint; destroys what is left.
  void Hand(bool secondary, std::unique_ptr<IConstraint>& constraint);
  bool ApplySingleValue(SettingIdWithContext const& setting, AttributeValue const* reference,
                        OperatorComparisonEnum comparison, AttributeValue const* preferred);
  bool IsRectifiable(SettingIdWithContext const& setting) const;
  LONG ComputeChangeProcessingRank(SettingIdWithContext const& setting);
  void NoteUserValueOverride(SettingIdWithContext const& setting, SharedPtr<AttributeValue> const& userValue);
  void CollectIndexes(FeatureIdWithContext const& setting, LONG pass, LONG role, std::set<LONG>& indexes) const;

  ConstraintEngineMkII* m_pEngineMkII;
  std::set<FeatureIdWithContext> m_changesToExamine;
  std::set<FeatureIdWithContext> m_userChanges;
  std::vector<std::unique_ptr<Constraint>> m_constraints;
  /// Examinations of each constraint, by index, in the current user-initiated change.
  std::vector<std::uint32_t> m_runCounts;
  RunLimitReport m_runLimitReport;
  /// The number of the constraint being evaluated, for the overrides it makes.
  std::uint32_t m_uiEvaluated = 0;
  UserValueOverrideList m_userValueOverrides;
  std::map<LONG, std::vector<FeatureMap>> m_constraintsByPriority;
  std::vector<std::vector<IndexEntry>> m_rootFeatureConstraints;
  bool m_bValuesChanged = false;
  std::unique_ptr<IConstraintEngineHost> m_host;
  FeatureOrderNumbers m_evaluationOrder;
  LONG m_lNextOrderNumber = 2;
  SharedPtr<StateInfoManager> m_stateInfoManager;
  std::map<FeatureIdWithContext, SharedPtr<AttributeValue>> m_recordedValues;
  std::set<FeatureIdWithContext> m_rectifiableFeatures;
  bool m_bRectifiableFeaturesActive = false;
  bool m_bRuleApplied = false;
  std::multiset<FeatureIdWithContext> m_optionValueChanges;
  std::map<LONG, SharedPtr<IConstraintMsgGenerator>> m_msgGenerators;
  /// While changes are processed: the ranks computed since the host's change generation was
  /// last seen to move. Every constraint asks for the ranks of its settings at every evaluation.
  bool m_bProcessing = false;
  std::uint64_t m_uRankGeneration = 0;
  std::map<FeatureIdWithContext, LONG> m_ranks;
};
