// SimpleCondition: the base of every condition on one constrainable feature: the feature, its
// record once specialised, one comparison and the condition's options. It settles participation,
// applicability, the executable-state checks and specialisation for its subclasses.
#pragma once

#include "CXString.h"
#include "ConditionOptions.h"
#include "ConstrainableFeature.h"
#include "ConstraintEngineIds.h"
#include "IConditionMkII.h"

class SimpleCondition : public IConditionMkII {
 public:
  ~SimpleCondition() override;

  bool DoesFeatureParticipate(FeatureIdWithContext const& feature) const override;
  bool DoesContextParticipate(FeatureIdWithContext const& context) const override;
  bool IsConditionInvalidDueToUnsupportedFeatures() override;
  ConditionExecutableStateEnum GetConditionExecutableState() override;
  bool CanCapabilityConstraintIncludeThisCondition(ConstraintEngineMkII& engine) const override;
  bool AreFeaturesApplicable() const override;
  ValueChangeEnum IsValueChanged() const override;
  void GetParticipatingFeatureIds(std::vector<FeatureId>& features) const override;
  /// Stores the engine and lets its host intern the feature; the priority is not used.
  void Initialize(ConstraintEngineMkII* engine, DataModelIds::ObserverPriorityEnum priority) override;
  /// Copies of the record's natural and current priorities.
  FeaturePriority GetLowestNaturalPriority() const override;
  FeaturePriority GetLowestPriority() const override;
  void GetRepresentedFeatures(RepresentedFeatureGroups& groups) const override;
  /// Takes the record at `index`, tells it of the constraint and advances `index`.
  void Specialize(ConstraintMkII& constraint, std::vector<SharedPtr<FeatureInfo>>& records, unsigned int& index,
                  bool flag) override;
  /// Features, comparisons and options agree (the subclasses compare class codes first).
  bool IsEqual(IConditionMkII const& other) const override;
  void ClearCachedFeatureAndValueStates(ConstraintMkII& constraint, bool flag) override;

  ConditionOptions const& GetConditionOptions() const { return *m_options.Get(); }
  void SetTreatmentOfUnspecified(ConditionOptions::TreatmentOfUnspecifiedEnum treatment);
  SharedPtr<FeatureInfo> GetFeatureInfo() const { return m_record; }
  ConstrainableFeature const& GetConstrainableFeature() const { return *m_feature.Get(); }
  DataModelIds::tagComparisonEnum GetComparison() const { return m_eComparison; }

  /// The comparison that states the opposite; 27002 for a value outside the enumeration.
  static DataModelIds::tagComparisonEnum GetInverseComparisonEnum(DataModelIds::tagComparisonEnum comparison);
  /// "EQUAL_TO" and so on; "[not cached]!" for a value outside the enumeration.
  static CXString GetDebugDisplayStringForComparisonEnum(DataModelIds::tagComparisonEnum comparison);
  /// A restriction that may remove capabilities, for a fixed state (1 or 3): it is satisfied by
  /// taking values out of the capabilities instead of changing them.
  static bool IsCapabilityConstraint(DataModelIds::ConditionStateEnum state, ConstraintMkII const& constraint);
  /// Appends the group of a feature's represented records, cursor at the first.
  static void AppendRepresentedGroup(ConstrainableFeature const& feature, RepresentedFeatureGroups& groups);
  /// Two conditions' features match: the records' addresses when both have records, else the
  /// constrainable features.
  static bool FeaturesMatch(SharedPtr<FeatureInfo> const& record, ConstrainableFeature const& feature,
                            SharedPtr<FeatureInfo> const& otherRecord, ConstrainableFeature const& otherFeature);

 protected:
  /// Copies the feature and clones the options.
  SimpleCondition(ConstrainableFeature const& feature, DataModelIds::tagComparisonEnum comparison,
                  ConditionOptions const& options, DerivedClassEnum kind);
  /// Class code 10, the job feature, no record, empty options, 27001.
  SimpleCondition();
  /// Shares feature, record and options; forced result 40.
  SimpleCondition(SimpleCondition const& other);
  /// A copy in the state before specialisation: the feature shared (features are interned and not
  /// changed), the options cloned, no record.
  struct PreSpecialize {};
  SimpleCondition(SimpleCondition const& other, PreSpecialize);
  /// The same sharing; the forced result stays.
  SimpleCondition& operator=(SimpleCondition const& other);

  /// The record; only after Specialize.
  FeatureInfo& Record() const { return *m_record.Get(); }
  bool HasRecord() const { return m_record.Get() != nullptr; }
  /// Whether specialisation gave the condition every record it needs. A feature without a record
  /// class leaves its condition without one: such a condition is never executable.
  virtual bool HasAllRecords() const { return HasRecord(); }
  /// Sets the forced result by a treatment whose 1 makes the condition true and 2 false (both
  /// treatments of unsupported features and values number them so); false for any other.
  bool ForceResultByTreatment(LONG treatment);
  /// Sets the forced result by the treatment of an unsupported feature: true when the treatment
  /// gives no result (the condition is invalid).
  bool ForceByUnsupportedFeatureTreatment();
  /// Both applicability tests of a record.
  static bool IsRecordApplicable(FeatureInfo& record);
  /// The answer of a record's EvaluateValueCondition as a condition state: 2 → 3, 1 → 2, 4 → 4, else 0.
  static DataModelIds::ConditionStateEnum StateOfRecordAnswer(LONG answer);
  /// The forced result as a state (41 → 3, 42 → 1), or 5 when there is none.
  DataModelIds::ConditionStateEnum ForcedState() const;
  /// Fills in the treatment of unspecified when the options leave it unset: "or unspecified" for
  /// 27001 and 27009 exactly when the operand names "unspecified", and the reverse for the others.
  void FillTreatmentOfUnspecified(bool operandIsUnspecified);

 private:
  SharedPtr<ConstrainableFeature> m_feature;
  SharedPtr<FeatureInfo> m_record;
  SharedPtr<ConditionOptions> m_options;
  DataModelIds::tagComparisonEnum m_eComparison = DataModelIds::EQUAL_TO;
};
