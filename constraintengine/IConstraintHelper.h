// IConstraintHelper: builders that add a whole family of first-generation invalid combinations to
// a constraints integrator in one call: a media-size range (four bounds on the effective media
// size's width and height, each joined with a selection) and a fixed selection joined with a
// selection on each feature or value of a vector.
#pragma once

#include <vector>

#include "Dimension.h"
#include "FeatureFactory.h"
#include "IDriverStateResult.h"
#include "ValueFactory.h"

class FeatureId;
class IConstraintsIntegrator;
class ValueId;

/// No data and no virtual operations: a caller makes a temporary object and calls a member. Every
/// member passes its header (registration flag, three constraint flags, message id) unchanged to
/// each constraint it adds, adds each with its trailing flag false, and reports nothing of its
/// own; what a factory or the integrator throws passes on, the constraints added before it stay.
class IConstraintHelper {
 public:
  using OperatorComparisonEnum = IDriverStateResult::OperatorComparisonEnum;

  // ---- Media-size ranges: five constraints per varying selection, width and height first ----

  /// One selection per feature of the vector (its enum alone; a context is not used).
  void AddConstraintMediaSizeRangeInvalidCombination(IConstraintsIntegrator& integrator, bool registration,
                                                     bool disablesNothing, bool disablesRegardlessOfPriority,
                                                     bool preventsCapabilityRemoval, unsigned int messageId,
                                                     Dimension minWidth, Dimension maxHeight, Dimension minHeight,
                                                     Dimension maxWidth, ValueFactory sizeReplacement,
                                                     unsigned int sizeMessageId, std::vector<FeatureId> const& features,
                                                     OperatorComparisonEnum comparison, ValueFactory value,
                                                     ValueFactory replacement, unsigned int selectionMessageId,
                                                     bool noEffect, bool guarded);
  /// One selection per value of the vector, all on the one feature.
  void AddConstraintMediaSizeRangeInvalidCombination(IConstraintsIntegrator& integrator, bool registration,
                                                     bool disablesNothing, bool disablesRegardlessOfPriority,
                                                     bool preventsCapabilityRemoval, unsigned int messageId,
                                                     Dimension minWidth, Dimension maxHeight, Dimension minHeight,
                                                     Dimension maxWidth, ValueFactory sizeReplacement,
                                                     unsigned int sizeMessageId, FeatureFactory feature,
                                                     OperatorComparisonEnum comparison, std::vector<ValueId> const& values,
                                                     ValueFactory replacement, unsigned int selectionMessageId,
                                                     bool noEffect, bool guarded);
  /// One selection.
  void AddConstraintMediaSizeRangeInvalidCombination(IConstraintsIntegrator& integrator, bool registration,
                                                     bool disablesNothing, bool disablesRegardlessOfPriority,
                                                     bool preventsCapabilityRemoval, unsigned int messageId,
                                                     Dimension minWidth, Dimension maxHeight, Dimension minHeight,
                                                     Dimension maxWidth, ValueFactory sizeReplacement,
                                                     unsigned int sizeMessageId, FeatureFactory feature,
                                                     OperatorComparisonEnum comparison, ValueFactory value,
                                                     ValueFactory replacement, unsigned int selectionMessageId,
                                                     bool noEffect, bool guarded);
  /// As above with the fixed selection A between the size selections and the varying one.
  void AddConstraintMediaSizeRangeInvalidCombination2(
      IConstraintsIntegrator& integrator, bool registration, bool disablesNothing, bool disablesRegardlessOfPriority,
      bool preventsCapabilityRemoval, unsigned int messageId, Dimension minWidth, Dimension maxHeight,
      Dimension minHeight, Dimension maxWidth, ValueFactory sizeReplacement, unsigned int sizeMessageId,
      FeatureFactory aFeature, OperatorComparisonEnum aComparison, ValueFactory aValue, ValueFactory aReplacement,
      unsigned int aMessageId, std::vector<FeatureId> const& features, OperatorComparisonEnum comparison,
      ValueFactory value, ValueFactory replacement, unsigned int selectionMessageId, bool noEffect, bool guarded);
  void AddConstraintMediaSizeRangeInvalidCombination2(
      IConstraintsIntegrator& integrator, bool registration, bool disablesNothing, bool disablesRegardlessOfPriority,
      bool preventsCapabilityRemoval, unsigned int messageId, Dimension minWidth, Dimension maxHeight,
      Dimension minHeight, Dimension maxWidth, ValueFactory sizeReplacement, unsigned int sizeMessageId,
      FeatureFactory aFeature, OperatorComparisonEnum aComparison, ValueFactory aValue, ValueFactory aReplacement,
      unsigned int aMessageId, FeatureFactory feature, OperatorComparisonEnum comparison,
      std::vector<ValueId> const& values, ValueFactory replacement, unsigned int selectionMessageId, bool noEffect,
      bool guarded);
  void AddConstraintMediaSizeRangeInvalidCombination2(
      IConstraintsIntegrator& integrator, bool registration, bool disablesNothing, bool disablesRegardlessOfPriority,
      bool preventsCapabilityRemoval, unsigned int messageId, Dimension minWidth, Dimension maxHeight,
      Dimension minHeight, Dimension maxWidth, ValueFactory sizeReplacement, unsigned int sizeMessageId,
      FeatureFactory aFeature, OperatorComparisonEnum aComparison, ValueFactory aValue, ValueFactory aReplacement,
      unsigned int aMessageId, FeatureFactory bFeature, OperatorComparisonEnum bComparison, ValueFactory bValue,
      ValueFactory bReplacement, unsigned int bMessageId, bool noEffect, bool guarded);
  /// Exactly the unguarded AddConstraintMediaSizeRangeInvalidCombination with the same arguments.
  void AddConstraintMediaSizeRangeForceSelection(IConstraintsIntegrator& integrator, bool registration,
                                                 bool disablesNothing, bool disablesRegardlessOfPriority,
                                                 bool preventsCapabilityRemoval, unsigned int messageId,
                                                 Dimension minWidth, Dimension maxHeight, Dimension minHeight,
                                                 Dimension maxWidth, ValueFactory sizeReplacement,
                                                 unsigned int sizeMessageId, std::vector<FeatureId> const& features,
                                                 OperatorComparisonEnum comparison, ValueFactory value,
                                                 ValueFactory replacement, unsigned int selectionMessageId,
                                                 bool noEffect);
  void AddConstraintMediaSizeRangeForceSelection(IConstraintsIntegrator& integrator, bool registration,
                                                 bool disablesNothing, bool disablesRegardlessOfPriority,
                                                 bool preventsCapabilityRemoval, unsigned int messageId,
                                                 Dimension minWidth, Dimension maxHeight, Dimension minHeight,
                                                 Dimension maxWidth, ValueFactory sizeReplacement,
                                                 unsigned int sizeMessageId, FeatureFactory feature,
                                                 OperatorComparisonEnum comparison, std::vector<ValueId> const& values,
                                                 ValueFactory replacement, unsigned int selectionMessageId,
                                                 bool noEffect);

  // ---- A fixed selection A joined with each varying selection B: one constraint each ----

  void AddConstraintInvalidCombinationByVector(IConstraintsIntegrator& integrator, bool registration,
                                               bool disablesNothing, bool disablesRegardlessOfPriority,
                                               bool preventsCapabilityRemoval, unsigned int messageId,
                                               FeatureFactory aFeature, OperatorComparisonEnum aComparison,
                                               ValueFactory aValue, ValueFactory aReplacement, unsigned int aMessageId,
                                               std::vector<FeatureId> const& features,
                                               OperatorComparisonEnum comparison, ValueFactory value,
                                               ValueFactory replacement, unsigned int selectionMessageId,
                                               bool noEffect);
  void AddConstraintInvalidCombinationByVector(IConstraintsIntegrator& integrator, bool registration,
                                               bool disablesNothing, bool disablesRegardlessOfPriority,
                                               bool preventsCapabilityRemoval, unsigned int messageId,
                                               FeatureFactory aFeature, OperatorComparisonEnum aComparison,
                                               ValueFactory aValue, ValueFactory aReplacement, unsigned int aMessageId,
                                               FeatureFactory feature, OperatorComparisonEnum comparison,
                                               std::vector<ValueId> const& values, ValueFactory replacement,
                                               unsigned int selectionMessageId, bool noEffect);
};
