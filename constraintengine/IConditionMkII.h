// IConditionMkII: the interface of every MkII constraint condition, with the members that all
// conditions share: the class code, the engine they belong to and the evaluation override.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "DataModelIds.h"
#include "FeatureId.h"
#include "FeatureIdWithContext.h"
#include "FeaturePriority.h"
#include "SharedPtr.h"

class Condition;
class ConstraintEngineMkII;
class ConstraintMkII;
class DriverStateResult;
class FeatureInfo;

class IConditionMkII {
 public:
  /// The records of every instance of one constrainable feature, with a cursor into them.
  using RepresentedFeatureGroup = std::pair<std::vector<SharedPtr<FeatureInfo>>, std::size_t>;
  using RepresentedFeatureGroups = std::vector<SharedPtr<RepresentedFeatureGroup>>;

  /// The concrete condition class.
  enum DerivedClassEnum : LONG {
    DCE_SIMPLE_CONDITION = 10,
    DCE_MULTI_VALUE_CONDITION = 11,
    DCE_FEATURE_RELATION_CONDITION = 12,
    DCE_COMPLEX_CONDITION = 13,
    DCE_DISABLE_CONDITION = 14,
    DCE_CALCULATED_CONDITION = 17,
  };
  /// 40 unless the engine's calculated conditions set another.
  enum ConditionEvaluationOverrideEnum : LONG {
    CEOE_NO_OVERRIDE = 40,
    CEOE_CALCULATED_41 = 41,
    CEOE_CALCULATED_42 = 42,
  };
  enum ConditionExecutableStateEnum : LONG {
    CESE_EXECUTABLE = 60,
    CESE_UNSUPPORTED_FEATURE_FORCES_RESULT = 61,
    CESE_UNSUPPORTED_VALUES_FORCE_RESULT = 62,
    CESE_NOT_EXECUTABLE_UNSUPPORTED_FEATURE = 63,
    CESE_NOT_EXECUTABLE_UNSUPPORTED_VALUES = 64,
  };
  /// No feature, some or all features of the condition changed in the current change.
  enum ValueChangeEnum : LONG { VCE_UNCHANGED = 50, VCE_SOME_CHANGED = 51, VCE_CHANGED = 52 };
  enum RectifyConditionResultEnum : LONG { RCRE_DONE = 20, RCRE_FAILED = 21 };
  /// 30 forces the change; 31 changes only what lower priorities allow.
  enum RectifyConditionEnum : LONG { RCE_FORCE = 30, RCE_RESPECT_PRIORITY = 31 };

  virtual ~IConditionMkII();

  virtual bool DoesFeatureParticipate(FeatureIdWithContext const& feature) const = 0;
  virtual bool DoesContextParticipate(FeatureIdWithContext const& context) const = 0;
  virtual bool IsConditionInvalidDueToUnsupportedFeatures() = 0;
  virtual ConditionExecutableStateEnum GetConditionExecutableState() = 0;
  virtual bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() = 0;
  virtual bool CanCapabilityConstraintIncludeThisCondition(ConstraintEngineMkII& engine) const = 0;
  virtual bool AreFeaturesApplicable() const = 0;
  virtual ValueChangeEnum IsValueChanged() const = 0;
  virtual void GetParticipatingFeatureIds(std::vector<FeatureId>& features) const = 0;
  /// Records the engine; the priority is the conditions' own business.
  virtual void Initialize(ConstraintEngineMkII* engine, DataModelIds::ObserverPriorityEnum priority);
  virtual DataModelIds::ConditionStateEnum EvaluateCondition() const = 0;
  virtual RectifyConditionResultEnum AttemptToRectifyCondition(DataModelIds::ConditionStateEnum wanted,
                                                               ConstraintMkII& constraint, bool flag,
                                                               RectifyConditionEnum how, FeaturePriority& blocking,
                                                               SharedPtr<IConditionMkII>& other) = 0;
  virtual FeaturePriority GetLowestNaturalPriority() const = 0;
  virtual FeaturePriority GetLowestPriority() const = 0;
  /// Appends one group per constrainable feature: the records of all its instances, cursor at 0.
  virtual void GetRepresentedFeatures(RepresentedFeatureGroups& groups) const = 0;
  virtual void Specialize(ConstraintMkII& constraint, std::vector<SharedPtr<FeatureInfo>>& records,
                          unsigned int& counter, bool flag) = 0;
  virtual void GetDriverStateResults(std::vector<SharedPtr<DriverStateResult>>& results) const = 0;
  virtual SharedPtr<IConditionMkII> Clone() const = 0;
  virtual SharedPtr<IConditionMkII> CloneToPreSpecializeState() const = 0;
  virtual bool IsEqual(IConditionMkII const& other) const = 0;
  virtual void ClearCachedFeatureAndValueStates(ConstraintMkII& constraint, bool flag) = 0;
  virtual void Dump(bool verbose, std::uint64_t depth) const;

  DerivedClassEnum GetDerivedClassEnum() const { return m_eDerivedClass; }
  ConstraintEngineMkII* GetConstraintEngineMkII() const { return m_pEngine; }
  ConditionEvaluationOverrideEnum GetConditionEvaluationOverrideEnum() const { return m_eOverride; }
  void SetConditionEvaluationOverrideEnum(ConditionEvaluationOverrideEnum value) { m_eOverride = value; }

  /// Joins this condition (a clone of it) with the other: both must hold.
  Condition operator|(Condition const& other) const;
  bool operator==(IConditionMkII const& other) const { return IsEqual(other); }
  /// True when the other's lowest natural priority is less than this one's.
  bool HigherNaturalPriorityThan(IConditionMkII const& other) const {
    return other.GetLowestNaturalPriority() < GetLowestNaturalPriority();
  }
  /// The same with the lowest priorities.
  bool HigherPriorityThan(IConditionMkII const& other) const { return other.GetLowestPriority() < GetLowestPriority(); }

 protected:
  explicit IConditionMkII(DerivedClassEnum kind) : m_eDerivedClass(kind) {}
  /// Keeps the class code only: a copy belongs to no engine and has no override.
  IConditionMkII(IConditionMkII const& other) : m_eDerivedClass(other.m_eDerivedClass) {}
  IConditionMkII& operator=(IConditionMkII const& other) {
    m_eDerivedClass = other.m_eDerivedClass;
    return *this;
  }

 private:
  DerivedClassEnum m_eDerivedClass;
  ConstraintEngineMkII* m_pEngine = nullptr;
  ConditionEvaluationOverrideEnum m_eOverride = CEOE_NO_OVERRIDE;
};
