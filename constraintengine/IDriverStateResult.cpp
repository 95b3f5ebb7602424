// IDriverStateResult: the factories that build a selection, a relation or a combination in a call.
#include "IDriverStateResult.h"

#include "BooleanValue.h"
#include "DimensionValue.h"
#include "FeatureFactory.h"
#include "FeatureSelection.h"
#include "FeatureSelectionCombination.h"
#include "FeatureSelectionRelation.h"
#include "IntegerValue.h"
#include "OptionValue.h"
#include "StringValue.h"

namespace {

// Builds newly allocated statements about feature values and hands each one to the caller, who
// owns it. Overloads taking a plain FeatureId go through AtRoot, which casts the feature's
// checksum value back to its enum so that FeatureFactory can make the address, and then call their
// FeatureIdWithContext twin. The construction itself is thus written once per value kind. The
// twins that compare with a value wrap it in the matching AttributeValue class and end in Select;
// relations and combinations hold no such value and are built directly. No state is kept between
// calls.
FeatureIdWithContext AtRoot(FeatureId const& feature) {
  return FeatureFactory(static_cast<DataModelIds::tagFeatureEnum>(feature.GetValueForChecksum()));
}

// Takes ownership of up to three attribute values and moves them into the new selection. The two
// defaulted ones stay empty except for option values, because only the ValueId factory passes
// them.
std::unique_ptr<IDriverStateResult> Select(FeatureIdWithContext const& setting, std::unique_ptr<AttributeValue> value,
                                           IDriverStateResult::OperatorComparisonEnum comparison,
                                           std::unique_ptr<AttributeValue> preferred = nullptr,
                                           std::unique_ptr<AttributeValue> except = nullptr) {
  // A selection is never built without a value. The empty result travels upward:
  // CreateFeatureSelectionCombination answers empty as well when it receives one.
  if (!value) return nullptr;
  return std::make_unique<FeatureSelection>(setting, std::move(value), comparison, CXString(), std::move(preferred),
                                            std::move(except), 0);
}

// Null stays an empty pointer, which is how an omitted preferredAlternate or except reaches
// Select.
std::unique_ptr<AttributeValue> Option(ValueId const* value) {
  return value != nullptr ? std::make_unique<OptionValue>(*value) : nullptr;
}

}  // namespace

// The address of a reference is never null, so the main value is present and only the two optional
// ones can be empty. With preferredAlternate null and except set, Select receives an empty pointer
// followed by an OptionValue.
std::unique_ptr<IDriverStateResult> IDriverStateResult::CreateFeatureSelection(FeatureIdWithContext const& feature,
                                                                               ValueId const& value,
                                                                               OperatorComparisonEnum comparison,
                                                                               ValueId const* preferredAlternate,
                                                                               ValueId const* except) {
  return Select(feature, Option(&value), comparison, Option(preferredAlternate), Option(except));
}
std::unique_ptr<IDriverStateResult> IDriverStateResult::CreateFeatureSelection(FeatureId const& feature,
                                                                               ValueId const& value,
                                                                               OperatorComparisonEnum comparison,
                                                                               ValueId const* preferredAlternate,
                                                                               ValueId const* except) {
  // Both pointers must be passed on explicitly. They have defaults in the declaration, so a call
  // without them would still compile and silently lose the alternates.
  return CreateFeatureSelection(AtRoot(feature), value, comparison, preferredAlternate, except);
}

std::unique_ptr<IDriverStateResult> IDriverStateResult::CreateFeatureSelection(FeatureIdWithContext const& feature,
                                                                               int value,
                                                                               OperatorComparisonEnum comparison) {
  return Select(feature, std::make_unique<IntegerValue>(value), comparison);
}
std::unique_ptr<IDriverStateResult> IDriverStateResult::CreateFeatureSelection(FeatureId const& feature, int value,
                                                                               OperatorComparisonEnum comparison) {
  return CreateFeatureSelection(AtRoot(feature), value, comparison);
}

// The static type of the argument picks the value class: 5 makes an IntegerValue, true a
// BooleanValue. A caller who means a dimension has to pass a Dimension object, since a bare int
// matches the int overload exactly.
std::unique_ptr<IDriverStateResult> IDriverStateResult::CreateFeatureSelection(FeatureIdWithContext const& feature,
                                                                               Dimension const& value,
                                                                               OperatorComparisonEnum comparison) {
  return Select(feature, std::make_unique<DimensionValue>(value), comparison);
}
std::unique_ptr<IDriverStateResult> IDriverStateResult::CreateFeatureSelection(FeatureId const& feature,
                                                                               Dimension const& value,
                                                                               OperatorComparisonEnum comparison) {
  return CreateFeatureSelection(AtRoot(feature), value, comparison);
}

std::unique_ptr<IDriverStateResult> IDriverStateResult::CreateFeatureSelection(FeatureIdWithContext const& feature,
                                                                               bool value,
                                                                               OperatorComparisonEnum comparison) {
  return Select(feature, std::make_unique<BooleanValue>(value), comparison);
}
std::unique_ptr<IDriverStateResult> IDriverStateResult::CreateFeatureSelection(FeatureId const& feature, bool value,
                                                                               OperatorComparisonEnum comparison) {
  return CreateFeatureSelection(AtRoot(feature), value, comparison);
}

// Callers should pass a real CXString. A string literal converts to bool by a standard conversion,
// which C++ prefers to a user-defined one, so it would select the bool overload.
std::unique_ptr<IDriverStateResult> IDriverStateResult::CreateFeatureSelection(FeatureIdWithContext const& feature,
                                                                               CXString const& value,
                                                                               OperatorComparisonEnum comparison) {
  return Select(feature, std::make_unique<StringValue>(value), comparison);
}
std::unique_ptr<IDriverStateResult> IDriverStateResult::CreateFeatureSelection(FeatureId const& feature,
                                                                               CXString const& value,
                                                                               OperatorComparisonEnum comparison) {
  return CreateFeatureSelection(AtRoot(feature), value, comparison);
}

std::unique_ptr<IDriverStateResult> IDriverStateResult::CreateFeatureUnspecifiedSelection(
    FeatureIdWithContext const& feature, OperatorComparisonEnum comparison) {
  // The marker is an option value whatever kind of feature is addressed, so code that evaluates
  // integer or other scalar features must be ready to meet an option operand.
  return Select(feature, MakeUnspecifiedOptionValue(), comparison);
}
std::unique_ptr<IDriverStateResult> IDriverStateResult::CreateFeatureUnspecifiedSelection(
    FeatureId const& feature, OperatorComparisonEnum comparison) {
  return CreateFeatureUnspecifiedSelection(AtRoot(feature), comparison);
}

// Compares two settings with each other, so there is no attribute value to check and the result is
// never empty. RELATION_SAME is fixed here; a caller varies only the two addresses and the
// comparison.
std::unique_ptr<IDriverStateResult> IDriverStateResult::CreateFeatureSelectionRelation(
    FeatureIdWithContext const& setting, FeatureIdWithContext const& otherSetting, OperatorComparisonEnum comparison) {
  return std::make_unique<FeatureSelectionRelation>(setting, otherSetting, comparison, CXString(), nullptr, 0,
                                                    FeatureSelectionRelation::RELATION_SAME);
}
std::unique_ptr<IDriverStateResult> IDriverStateResult::CreateFeatureSelectionRelation(
    FeatureId const& setting, FeatureId const& otherSetting, OperatorComparisonEnum comparison) {
  return CreateFeatureSelectionRelation(AtRoot(setting), AtRoot(otherSetting), comparison);
}

std::unique_ptr<IDriverStateResult> IDriverStateResult::CreateFeatureSelectionCombination(
    std::unique_ptr<IDriverStateResult> first, std::unique_ptr<IDriverStateResult> second,
    OperatorLogicalEnum logicalOperator) {
  if (!first || !second) return nullptr;  // the other one is destroyed with its pointer
  // Passed as named pointers without std::move, so the constructor has to take them by reference;
  // a unique_ptr cannot be copied. Anything it leaves in them is destroyed on return.
  return std::make_unique<FeatureSelectionCombination>(first, second, logicalOperator);
}
