// OptionValue: the value of an option feature: the identifier of the chosen option (a value, or
// for options whose choices are features a feature). The wildcard value means nothing chosen.
#pragma once

#include <memory>

#include "AttributeIdCompare.h"
#include "AttributeValue.h"
#include "FeatureId.h"
#include "SharedPtr.h"
#include "ValueId.h"

/// Specified exactly while the held identifier is not the wildcard value.
class OptionValue : public TypedAttributeValue<OptionValue, AttributeValue::AVTE_OPTION> {
 public:
  using SharedAttributeId = SharedPtr<AttributeId, AttributeIdCompare>;

  /// The wildcard value, unspecified.
  OptionValue();
  /// Takes ownership of `id`.
  explicit OptionValue(std::unique_ptr<AttributeId> id);
  /// Shares `id` (the identifier is not copied).
  explicit OptionValue(SharedAttributeId const& id);
  /// Holds a clone of `id`.
  explicit OptionValue(AttributeId const& id);
  /// Copies the flag and holds a clone of the other's identifier.
  OptionValue(OptionValue const& other);
  ~OptionValue() override;
  /// Copies flag and a clone of the identifier inside a change bracket.
  OptionValue& operator=(OptionValue const& other);

  bool operator==(OptionValue const& other) const {
    return IsSpecified() == other.IsSpecified() && m_value.Get()->IsEqual(*other.m_value.Get());
  }
  bool operator<(OptionValue const& other) const { return m_value.Get()->LessThan(*other.m_value.Get()); }

  /// The held identifier, whatever its kind.
  AttributeId const& GetValue() const { return *m_value.Get(); }
  SharedAttributeId GetValueAsSharedPtr() const { return m_value; }
  /// The held value, or null when the option holds a feature.
  ValueId const* GetValueIdIfValue() const {
    return m_value.Get()->GetAttributeIdType() == AttributeId::AIE_VALUEID ? &GetValueIdValueStaticCast() : nullptr;
  }
  /// The held feature, or null when the option holds a value.
  FeatureId const* GetFeatureIdIfFeature() const {
    return m_value.Get()->GetAttributeIdType() == AttributeId::AIE_FEATUREID ? &GetFeatureIdValueStaticCast() : nullptr;
  }

  /// The held value; ExceptionAttributeValueTypeMismatch when it holds a feature.
  ValueId const& GetValueIdValue() const;
  SharedPtr<ValueId const, AttributeIdCompare> GetValueIdValueAsSharedPtr() const;
  /// The held feature; ExceptionAttributeValueTypeMismatch when it holds a value.
  FeatureId const& GetFeatureIdValue() const;
  SharedPtr<FeatureId const, AttributeIdCompare> GetFeatureIdValueAsSharedPtr() const;
  /// The held value when specified, else the wildcard value.
  ValueId GetValueIdValueIncludeUnspecified() const;

  /// Holds `id` and sets the flag by the rule, inside one change bracket.
  void SetValue(std::unique_ptr<AttributeId> id);

  CXString GetAsCpssString() const override { return m_value.Get()->GetAsCpssString(); }
  CXString GetDumpDisplayString(bool verbose) const override;

 protected:
  bool OkToSetToSpecified() const override { return !IsValUnspecified(*m_value.Get()); }

 private:
  friend class TypedAttributeValue<OptionValue, AttributeValue::AVTE_OPTION>;
  // The lists of features read their items' features without a second check of the kind.
  friend class ListOfValues;
  friend class FeatureListCache;

  /// Unchecked: only for callers that have checked the held identifier's kind.
  ValueId const& GetValueIdValueStaticCast() const { return static_cast<ValueId const&>(*m_value.Get()); }
  FeatureId const& GetFeatureIdValueStaticCast() const { return static_cast<FeatureId const&>(*m_value.Get()); }
  SharedPtr<ValueId const, AttributeIdCompare> GetValueIdValueAsSharedPtr(SharedPtrStaticCastEnum) const {
    return SharedPtr<ValueId const, AttributeIdCompare>(m_value, SharedPtrStaticCast);
  }
  SharedPtr<FeatureId const, AttributeIdCompare> GetFeatureIdValueAsSharedPtr(SharedPtrStaticCastEnum) const {
    return SharedPtr<FeatureId const, AttributeIdCompare>(m_value, SharedPtrStaticCast);
  }

  bool ContentEquals(OptionValue const& other) const { return m_value.Get()->IsEqual(*other.m_value.Get()); }
  bool ContentLess(OptionValue const& other) const { return m_value.Get()->LessThan(*other.m_value.Get()); }
  void CopyContent(OptionValue const& other) { m_value = SharedAttributeId(other.m_value.Get()->Clone().release()); }

  /// The wildcard value stands for no option chosen.
  static bool IsValUnspecified(AttributeId const& id);

  SharedAttributeId m_value;
};
