// ConditionOptions: how one simple condition treats unspecified, unsupported and special-pages
// features, which side of a feature relation may change, and which value to prefer. Every field
// is optional and held in a shared holder that is replaced, never changed; operator| merges field
// by field with the left operand winning.
#pragma once

#include <cstdint>
#include <memory>

#include "CXString.h"
#include "DataModelIds.h"
#include "SharedPtr.h"

class AttributeValue;
class Dimension;
class ValSet;
class ValueId;

class ConditionOptions {
 public:
  enum TreatmentOfUnspecifiedEnum : LONG { OR_VALUE_IS_UNSPECIFIED = 0, AND_VALUE_IS_NOT_UNSPECIFIED = 1 };
  enum TreatmentOfUnspecifiedInSpecialPagesEnum : LONG { USE_JOB_LEVEL_VALUE = 0, USE_UNSPECIFIED = 1 };
  enum TreatmentOfUnsupportedFeatureEnum : LONG {
    CONDITION_INVALID_IF_FEATURE_UNSUPPORTED = 0,
    CONDITION_TRUE_IF_FEATURE_UNSUPPORTED = 1,
    CONDITION_FALSE_IF_FEATURE_UNSUPPORTED = 2,
  };
  enum TreatmentIfOnlyInvolvesUnsupportedValuesEnum : LONG {
    CONDITION_INVALID_IF_ALL_VALUES_UNSUPPORTED = 0,
    CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED = 1,
    CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED = 2,
  };
  enum FeatureRelationBehaviorEnum : LONG {
    FEATURE_RELATION_SET_LOWEST_PRIORITY_FEATURE = 0,
    FEATURE_RELATION_PREFER_SET_LEFT_FEATURE = 1,
    FEATURE_RELATION_ONLY_SET_LEFT_FEATURE = 2,
  };

  using SharedValue = SharedPtr<AttributeValue const>;

  ConditionOptions() = default;
  // Preferred alternate values.
  ConditionOptions(DataModelIds::tagValueEnum value);  // NOLINT: one-field options convert implicitly
  ConditionOptions(ValueId const& value);
  /// A list of option values, one per member, in the set's order.
  ConditionOptions(ValSet const& values);
  ConditionOptions(int value);
  ConditionOptions(Dimension const& value);
  ConditionOptions(CXString const& value);
  ConditionOptions(bool value);
  // Treatments.
  ConditionOptions(TreatmentOfUnspecifiedEnum treatment);
  ConditionOptions(TreatmentOfUnspecifiedInSpecialPagesEnum treatment);
  ConditionOptions(TreatmentOfUnsupportedFeatureEnum treatment);
  ConditionOptions(TreatmentIfOnlyInvolvesUnsupportedValuesEnum treatment);
  ConditionOptions(FeatureRelationBehaviorEnum behavior);
  /// Shares the holders.
  ConditionOptions(ConditionOptions const& other) = default;
  ConditionOptions& operator=(ConditionOptions const& other) = default;
  virtual ~ConditionOptions();

  /// A further share of the preferred alternate value; empty when there is none.
  virtual SharedValue GetPreferredAlternateValue() const { return m_preferred; }
  /// A new object that shares every holder.
  virtual std::unique_ptr<ConditionOptions> Clone() const;

  // The raw fields: empty when unset.
  SharedPtr<TreatmentOfUnspecifiedEnum const> GetTreatmentOfUnspecified() const { return m_unspecified; }
  SharedPtr<TreatmentOfUnspecifiedInSpecialPagesEnum const> GetTreatmentOfUnspecifiedInSpecialPages() const {
    return m_specialPages;
  }
  SharedPtr<TreatmentOfUnsupportedFeatureEnum const> GetTreatmentOfUnsupportedFeature() const { return m_unsupported; }
  SharedPtr<TreatmentIfOnlyInvolvesUnsupportedValuesEnum const> GetTreatmentIfOnlyInvolvesUnsupportedValues() const {
    return m_onlyUnsupportedValues;
  }
  SharedPtr<FeatureRelationBehaviorEnum const> GetFeatureRelationBehavior() const { return m_relation; }

  // The fields read with their defaults (1 for the first, 0 for the others).
  TreatmentOfUnspecifiedEnum GetInterpretedTreatmentOfUnspecified() const;
  TreatmentOfUnspecifiedInSpecialPagesEnum GetInterpretedTreatmentOfUnspecifiedInSpecialPages() const;
  TreatmentOfUnsupportedFeatureEnum GetInterpretedTreatmentOfUnsupportedFeature() const;
  TreatmentIfOnlyInvolvesUnsupportedValuesEnum GetInterpretedTreatmentIfOnlyInvolvesUnsupportedValues() const;
  FeatureRelationBehaviorEnum GetInterpretedFeatureRelationBehavior() const;

  /// Puts a new holder in place; copies sharing the old one keep their value.
  void SetTreatmentOfUnspecifiedEnum(TreatmentOfUnspecifiedEnum treatment);

  /// Field by field, the left operand wins; the result owns fresh copies.
  ConditionOptions operator|(ConditionOptions const& right);
  /// The preferred values (by IsEqual) and fields 2 to 4 agree; an unset part equals only an unset one.
  bool operator==(ConditionOptions const& other) const;
  /// Lexicographic over the same keys; an unset part orders before a set one.
  bool operator<(ConditionOptions const& other) const;
  /// "Condition Options: " and the set parts, each followed by ", "; empty when nothing is set.
  CXString GetDumpDisplayString(bool) const;
  void Dump(bool, std::uint64_t) const {}

 private:
  SharedValue m_preferred;
  SharedPtr<TreatmentOfUnspecifiedEnum const> m_unspecified;
  SharedPtr<TreatmentOfUnspecifiedInSpecialPagesEnum const> m_specialPages;
  SharedPtr<TreatmentOfUnsupportedFeatureEnum const> m_unsupported;
  SharedPtr<TreatmentIfOnlyInvolvesUnsupportedValuesEnum const> m_onlyUnsupportedValues;
  SharedPtr<FeatureRelationBehaviorEnum const> m_relation;
};
