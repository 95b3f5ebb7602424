// CbrConstraintServices: the adapter through which context-based restrictions become constraints
// of the MkII engine: it builds their conditions, joins them and hands finished definitions over.
#pragma once

#include <vector>

#include "ConstraintEngineIds.h"
#include "SharedPtr.h"

class Condition;
class ConditionOptions;
class FeatureId;
class FeatureIdWithContext;
class IConstraintMsgGenerator;
class IConstraintMsgRequest;
class IConstraintsIntegratorMkII;
class ValueId;

/// Holds only the engine's integrator; copies share it.
class CbrConstraintServices {
 public:
  using SharedCondition = SharedPtr<Condition>;

  /// Registers `generator` with the engine for the messages of its type.
  CbrConstraintServices(IConstraintsIntegratorMkII& integrator, SharedPtr<IConstraintMsgGenerator>& generator);
  CbrConstraintServices(CbrConstraintServices const& other) = default;

  /// `comparison`, or its opposite when `invert` (27002 for 27001, 27001 for any other).
  static DataModelIds::tagComparisonEnum GetCbrComparisonEnum(DataModelIds::tagComparisonEnum comparison,
                                                              bool invert);
  /// `feature` in `where` (the root: any job or special page) compared with the values, a flag
  /// or one value.
  SharedCondition BuildCondition(FeatureIdWithContext const& where, FeatureId const& feature,
                                 DataModelIds::tagComparisonEnum comparison, std::vector<ValueId> const& values,
                                 ConditionOptions const& options) const;
  SharedCondition BuildCondition(FeatureIdWithContext const& where, FeatureId const& feature,
                                 DataModelIds::tagComparisonEnum comparison, bool value,
                                 ConditionOptions const& options) const;
  SharedCondition BuildCondition(FeatureIdWithContext const& where, FeatureId const& feature,
                                 DataModelIds::tagComparisonEnum comparison, ValueId const& value,
                                 ConditionOptions const& options) const;
  /// The media type of the job or an exception is none of transparency, envelope and labels.
  SharedCondition BuildOneSidedMediaTypeCondition() const;
  /// `target` becomes the conjunction of itself and `added`, or shares `added` when it is empty.
  static void AddOrAssignCondition(SharedCondition& target, SharedCondition const& added);
  /// One constraint with `request` as its message request, preventing capability removal.
  void AddConstraintToSystem(SharedPtr<IConstraintMsgRequest> const& request, Condition const& trigger,
                             Condition const& target);

 private:
  IConstraintsIntegratorMkII* m_pIntegrator;
};
