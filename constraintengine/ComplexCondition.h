// ComplexCondition: several conditions joined into one that holds only when every part holds.
// Rectification asks the part of lowest priority first and retries by priority when it refuses;
// an explicit "change all" preference refuses at once.
#pragma once

#include <vector>

#include "ComplexConditionOptions.h"
#include "IConditionMkII.h"

class ComplexCondition : public IConditionMkII {
 public:
  using Parts = std::vector<SharedPtr<IConditionMkII>>;

  /// Rounds of retrying that do not lower the refusing priority before rectification gives up.
  static constexpr int kMaxRetryRounds = 5;
  /// All rounds of one rectification, however the parts answer.
  static constexpr int kMaxRounds = 50;

  /// Shares the operands' objects (or, for a complex operand, its parts); empty operands add nothing.
  ComplexCondition(SharedPtr<IConditionMkII> const& left, SharedPtr<IConditionMkII> const& right,
                   ComplexConditionOptions const& options);
  /// A complex operand gives its parts (shared), any other is cloned.
  ComplexCondition(IConditionMkII const& left, IConditionMkII const& right, ComplexConditionOptions const& options);
  /// Shares the parts and the options.
  ComplexCondition(ComplexCondition const& other);
  ComplexCondition& operator=(ComplexCondition const& other);
  ~ComplexCondition() override;

  bool DoesFeatureParticipate(FeatureIdWithContext const& feature) const override;
  bool DoesContextParticipate(FeatureIdWithContext const& context) const override;
  bool IsConditionInvalidDueToUnsupportedFeatures() override;
  ConditionExecutableStateEnum GetConditionExecutableState() override;
  bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override;
  bool CanCapabilityConstraintIncludeThisCondition(ConstraintEngineMkII& engine) const override;
  bool AreFeaturesApplicable() const override;
  ValueChangeEnum IsValueChanged() const override;
  void GetParticipatingFeatureIds(std::vector<FeatureId>& features) const override;
  void Initialize(ConstraintEngineMkII* engine, DataModelIds::ObserverPriorityEnum priority) override;
  DataModelIds::ConditionStateEnum EvaluateCondition() const override;
  /// Asks the part of lowest priority (mode 31), then retries by priority; the refusal is left in
  /// `blocking` and `refusal`.
  RectifyConditionResultEnum AttemptToRectifyCondition(DataModelIds::ConditionStateEnum state,
                                                       ConstraintMkII& constraint, bool flag, RectifyConditionEnum how,
                                                       FeaturePriority& blocking,
                                                       SharedPtr<IConditionMkII>& refusal) override;
  FeaturePriority GetLowestNaturalPriority() const override;
  FeaturePriority GetLowestPriority() const override;
  void GetRepresentedFeatures(RepresentedFeatureGroups& groups) const override;
  /// Every part in order; a target with an unset preference then changes all or nothing.
  void Specialize(ConstraintMkII& constraint, std::vector<SharedPtr<FeatureInfo>>& records, unsigned int& index,
                  bool flag) override;
  /// The i-th result ANDs the i-th results of the parts (a part's first when it has fewer).
  void GetDriverStateResults(std::vector<SharedPtr<DriverStateResult>>& results) const override;
  SharedPtr<IConditionMkII> Clone() const override;
  /// Fresh parts (their own pre-specialised copies); the options are shared.
  SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
  bool IsEqual(IConditionMkII const& other) const override;
  void ClearCachedFeatureAndValueStates(ConstraintMkII& constraint, bool flag) override;
  void Dump(bool, std::uint64_t) const override {}

  Parts const& GetParts() const { return m_parts; }
  /// Appends an operand's parts (a complex operand) or the operand itself, shared; empty adds nothing.
  void AppendShared(SharedPtr<IConditionMkII> const& operand);
  ComplexConditionOptions const& GetComplexConditionOptions() const { return m_options; }

 private:
  ComplexCondition();

  /// The first part of strictly lowest priority; `priority` holds it.
  static SharedPtr<IConditionMkII> FindLowestNaturalPriorityConditionInVector(Parts parts, FeaturePriority& priority);
  static SharedPtr<IConditionMkII> FindLowestPriorityConditionInVector(Parts parts, FeaturePriority& priority);

  Parts m_parts;
  ComplexConditionOptions m_options;
};
