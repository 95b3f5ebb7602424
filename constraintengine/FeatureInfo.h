// FeatureInfo: the MkII engine's record of one feature address: cached facts about the feature,
// its priority, the constraints it takes part in and those that disable it or its "unspecified",
// and its interpreted state for the user interface. One typed subclass per value syntax adds the
// comparison and the value choosing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "ConstraintEngineIds.h"
#include "CXString.h"
#include "FeatureIdWithContext.h"
#include "FeaturePriority.h"
#include "IConstraintMsgGenerator.h"
#include "ListOfValuesItemId.h"
#include "SharedPtr.h"

class AttributeValue;
class ConditionOptions;
class ConstraintEngineMkII;
class ConstraintMkII;
class IConstraintEngineMkIIHost;
class IConstraintMsgRequest;
class ValSet;
struct InterpretedState;

class FeatureInfo {
 public:
  /// The typed record classes.
  enum FeatureInfoKindEnum : LONG {
    FIKE_BOOLEAN = 0,
    FIKE_CONTEXT = 1,
    FIKE_DIMENSION = 2,
    FIKE_INTEGER = 3,
    FIKE_OPTION = 4,
    FIKE_MULTI_OPTION = 5,
    FIKE_STRING = 6,
    FIKE_BYTES = 7,
    FIKE_DATE_TIME = 8,
  };
  /// A cached fact.
  enum TriState : LONG { TS_NOT_ASKED = 1, TS_FALSE = 2, TS_TRUE = 3 };

  using SharedValue = SharedPtr<AttributeValue>;
  using ConstraintSet = std::set<ConstraintMkII*>;
  using MessageRequests = std::map<LONG, std::vector<SharedPtr<IConstraintMsgRequest>>>;

  virtual ~FeatureInfo();

  /// The record of the address, of the class its syntax asks for; empty for a syntax without one.
  static SharedPtr<FeatureInfo> CreateFeatureInfo(FeatureIdWithContext const& address, ConstraintEngineMkII* engine);

  // ---- Slots 2 to 15 ----
  /// Whether the value may be set on the feature now.
  virtual bool IsValueSupported(SharedValue const& value) = 0;
  /// The feature's value has changed.
  virtual void ProcessValueChange();
  virtual void ResetCachedStatesAndPriority();
  virtual void ResetCachedStates();
  virtual void ForgetPriorValue() { m_priorValue = SharedValue(); }
  /// 0 no match, 1 match, 2 match and fixed, 3 no match and fixed, 4 match through the job level.
  virtual LONG EvaluateValueCondition(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                                      ConditionOptions const& options) = 0;
  /// Chooses and sets a value so that the condition reaches the state; false with the blocking priority.
  virtual bool AttemptToSatisfyCondition(DataModelIds::ConditionStateEnum state, DataModelIds::tagComparisonEnum comparison,
                                         SharedValue const& value, ConditionOptions const& options,
                                         ConstraintMkII& constraint, bool skipChoice, bool force, bool recordChange,
                                         FeaturePriority& blocking) = 0;
  /// Restriction constraints whose first condition holds disable the feature.
  virtual void UpdateDisableState(DataModelIds::ConditionStateEnum state, ConstraintMkII& constraint,
                                  ValSet const& values, DataModelIds::tagSetIncludeOrExcludeEnum includeOrExclude);
  virtual void RemoveConstraint(ConstraintMkII& constraint, bool evaluateFirst);
  virtual void ApplyCapabilityRemoval(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                                      ConditionOptions const& options, ConstraintMkII& constraint) = 0;
  /// Whether the nearest managed parent level holds a value.
  virtual bool IsManagedParentSpecified();
  virtual bool IsConditionSatisfiable(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                                      ConditionOptions const& options) = 0;
  virtual bool AreValuesDisabled(ValSet const&, DataModelIds::tagSetIncludeOrExcludeEnum) { return true; }
  virtual void ResetCurrentValueCache();

  // ---- Identity ----
  FeatureInfoKindEnum GetKind() const { return m_eKind; }
  FeatureIdWithContext const& GetFeatureIdWithContext() const { return m_address; }
  ConstraintEngineMkII* GetConstraintEngineMkII() const { return m_pEngine; }

  // ---- Cached facts (asked once, of the canonical record) ----
  bool IsApplicableInMode();
  bool IsSupported();
  bool IsRequired();
  bool AllowsDynamicallyGeneratedValues();
  bool IsValueFixed();
  bool IsManagedParentLevel();

  // ---- Values ----
  bool HasCurrentValue();
  SharedValue GetCurrentValue();
  SharedValue GetPriorValue() const { return m_priorValue; }
  SharedValue GetDefaultValue();
  SharedValue GetSpecifiedDefaultValue();
  /// Keeps the value to roll back to, while constraints run at a constraint priority.
  void RecordPriorValue(SharedValue const& value);

  // ---- Related records ----
  SharedPtr<FeatureInfo> GetCanonicalFeatureInfo();
  SharedPtr<FeatureInfo> GetParentFeatureInfo();
  SharedPtr<FeatureInfo> GetJobLevelFeatureInfo() const { return m_jobLevel; }
  void AddDependentFeature(SharedPtr<FeatureInfo> const& record);

  // ---- Priority ----
  FeaturePriority& GetNaturalPriority();
  FeaturePriority& GetPriority();
  FeaturePriority GetUnspecifiedDisablePriority() const;
  /// Sets one level of the current priority; nothing while it is uninitialized.
  void SetCurrentPriorityLevel(FeaturePriority::FeatureChangePriorityEnum level) {
    m_currentPriority.SetFeatureChangePriority(level);
  }

  // ---- Constraint bookkeeping ----
  void AddParticipatingConstraint(ConstraintMkII& constraint);
  std::vector<ConstraintMkII*> const& GetParticipatingConstraints() const { return m_participating; }
  std::set<LONG> const& GetParticipatingObserverPriorities() const { return m_priorities; }
  void AddConstraintToPrimaryTable(ConstraintMkII& constraint);
  void RemoveConstraintFromPrimaryTable(ConstraintMkII& constraint);
  void AddConstraintToSecondaryTable(ConstraintMkII& constraint);
  void RemoveConstraintFromSecondaryTable(ConstraintMkII& constraint);
  /// Whether observers must hear of the change.
  bool UpdateConstraintTable(ConstraintSet& set, ConstraintMkII& constraint, bool add);
  ConstraintSet const& GetFeatureDisableSet() const { return m_featureDisable; }
  ConstraintSet const& GetUnspecifiedDisableSet() const { return m_unspecifiedDisable; }
  ConstraintSet const& GetPreferredUnspecifiedSet() const { return m_preferredUnspecified; }
  void AddChangingConstraint(ConstraintMkII& constraint) { m_changing.insert(&constraint); }
  void RemoveChangingConstraints();
  bool IsUserChanged() const { return m_bUserChange; }
  void ClearUserChange() { m_bUserChange = false; }

  // ---- Evaluation helpers ----
  /// 0 to 4 when the comparison with "unspecified" settles it; 5 when the typed record must compare.
  LONG PreEvaluateValueCondition(DataModelIds::tagComparisonEnum comparison, SharedValue const& value,
                                 ConditionOptions const& options);
  static DataModelIds::tagComparisonEnum GetNegatedComparison(DataModelIds::tagComparisonEnum comparison);

  // ---- User interface ----
  SharedPtr<InterpretedState> GetInterpretedState();
  SharedPtr<InterpretedState> GetUnspecifiedInterpretedState();
  /// Appends the generated texts: type 0 to the restriction text, the others to the information text.
  void BuildConstraintMessages(MessageRequests const& requests, CXString& information, CXString& restriction) const;

  // ---- Address rewriting for list items ----
  void AppendListItemToAddress(FeatureIdWithContext const& listTemplate, ListOfValuesItemId const& item);
  void AppendListItemIndexToAddress(FeatureIdWithContext const& listTemplate, LONG offset);

 protected:
  /// Stores kind, address and engine and asks the host for the job-level record.
  FeatureInfo(FeatureInfoKindEnum kind, FeatureIdWithContext const& address, ConstraintEngineMkII* engine);
  FeatureInfo(FeatureInfo const&) = delete;
  FeatureInfo& operator=(FeatureInfo const&) = delete;

  IConstraintEngineMkIIHost& GetHost() const;

  /// The typed records know the value better than the host's copy: they settle the cached state.
  void SetHasCurrentValueState(bool has) { m_eHasCurrentValue = has ? TS_TRUE : TS_FALSE; }
  /// Keeps the value to roll back to unless one is held already; once held it stays.
  void KeepPriorValueIfNone(SharedValue const& value) {
    if (!m_priorValue.Get()) m_priorValue = value;
  }
  void AddPreferredUnspecified(ConstraintMkII& constraint) { m_preferredUnspecified.insert(&constraint); }
  void RemovePreferredUnspecified(ConstraintMkII& constraint) { m_preferredUnspecified.erase(&constraint); }
  void ClearPreferredUnspecified() { m_preferredUnspecified.clear(); }
  /// The part this record's feature takes in the constraint (`ConstraintMkII::DoesFeatureParticipate`
  /// of its address), remembered for the last constraint asked: a run asks it of one record
  /// several times, and the answer compares the address with each condition's contexts.
  DataModelIds::FeatureParticipationInConstraintEnum ParticipationIn(ConstraintMkII& constraint);

 private:
  /// Answers a cached fact from this record or the canonical one, else asks once.
  template <class Ask>
  bool CachedFact(TriState FeatureInfo::*state, Ask ask);
  /// Walks a disable set: the flags, the resource texts and the filed requests.
  void CollectState(ConstraintSet const& set, bool unspecified, InterpretedState& state);
  void ReplaceAddress(FeatureIdWithContext const& address);

  FeatureInfoKindEnum m_eKind;
  FeatureIdWithContext m_address;
  ConstraintEngineMkII* m_pEngine;
  TriState m_eApplicableInMode = TS_NOT_ASKED;
  TriState m_eSupported = TS_NOT_ASKED;
  TriState m_eRequired = TS_NOT_ASKED;
  TriState m_eDynamicValues = TS_NOT_ASKED;
  TriState m_eValueFixed = TS_NOT_ASKED;
  TriState m_eStateOnly = TS_NOT_ASKED;
  TriState m_eHasCurrentValue = TS_NOT_ASKED;
  bool m_bCurrentValueRead = false;  // m_currentValue holds the host's copy
  TriState m_eManagedParent = TS_NOT_ASKED;
  SharedValue m_currentValue;
  SharedValue m_priorValue;
  SharedValue m_defaultValue;
  SharedValue m_specifiedDefaultValue;
  std::vector<ConstraintMkII*> m_participating;
  // Per entry of m_participating: whether this record takes part in its constraint's trigger, once
  // asked (-1 until then). A constraint's conditions never change, so neither does the answer.
  std::vector<signed char> m_inTrigger;
  // The last constraint ParticipationIn answered for, by id (0: none; ids start at 1), and its answer.
  std::uint32_t m_uiParticipationOf = 0;
  DataModelIds::FeatureParticipationInConstraintEnum m_eParticipation = DataModelIds::FPICE_NOT_PARTICIPATING;
  std::set<LONG> m_priorities;
  ConstraintSet m_featureDisable;
  ConstraintSet m_unspecifiedDisable;
  ConstraintSet m_preferredUnspecified;
  FeaturePriority m_naturalPriority;
  FeaturePriority m_currentPriority;
  bool m_bUserChange = false;
  LONG m_lCanonicalState = 1;
  SharedPtr<FeatureInfo> m_canonical;
  SharedPtr<FeatureInfo> m_parent;
  bool m_bParentResolved = false;
  SharedPtr<FeatureInfo> m_jobLevel;
  std::vector<SharedPtr<FeatureIdWithContext>> m_dependents;
  ConstraintSet m_changing;
};
