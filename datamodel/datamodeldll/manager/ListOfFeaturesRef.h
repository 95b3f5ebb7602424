// ListOfFeaturesRef: the reference to one list of features (a collection) of a data model: the
// job, a cover, an insert, "media-col". It hands out typed references to the features inside.
#pragma once

#include <memory>

#include "FeatureRef.h"

class BooleanFeatureRef;
class BytesFeatureRef;
class DateTimeFeatureRef;
class DimensionFeatureRef;
class IntegerFeatureRef;
class ListOfFeaturesCapability;
class ListOfValuesRef;
class OptionFeatureRef;
class RangeFeatureRef;
class RangeOfDimensionFeatureRef;
class ResolutionFeatureRef;
class StringFeatureRef;

class ListOfFeaturesRef : public FeatureRef {
 public:
  /// ExceptionFeatureIsOfADifferentType unless the feature is a list of features.
  ListOfFeaturesRef(FeatureRefComponents const& components, FeatureIdWithContext const& path);
  ListOfFeaturesRef(ListOfFeaturesRef const& other) = default;
  ListOfFeaturesRef& operator=(ListOfFeaturesRef const& other) {
    FeatureRef::operator=(other);
    return *this;
  }

  FeatureRefEnum GetFeatureRefType() const override { return FEATURE_REF_LIST_OF_FEATURES; }
  std::unique_ptr<CapabilitiesNode const> GetCapabilities() const override;
  /// The collection's default as it is stored, or a new empty list of attributes when there is
  /// none; ExceptionFeatureIsOfADifferentType for a default of another class.
  std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
  std::unique_ptr<FeatureRef> Clone() const override;
  std::unique_ptr<ListOfFeaturesCapability const> GetListOfFeaturesCapabilities() const;

  // Typed references to a member, by a path relative to this collection or by the member's id.
  // Each throws ExceptionFeatureIsOfADifferentType for a member of another syntax.
  ListOfFeaturesRef GetListOfFeatures(FeatureIdWithContext const& relative) const;
  ListOfFeaturesRef GetListOfFeatures(FeatureId const& feature) const;
  /// The path form also needs the relative path to end at the list itself.
  ListOfValuesRef GetListOfValues(FeatureIdWithContext const& relative) const;
  ListOfValuesRef GetListOfValues(FeatureId const& feature) const;
  OptionFeatureRef GetOptionFeature(FeatureIdWithContext const& relative) const;
  OptionFeatureRef GetOptionFeature(FeatureId const& feature) const;
  IntegerFeatureRef GetIntegerFeature(FeatureIdWithContext const& relative) const;
  IntegerFeatureRef GetIntegerFeature(FeatureId const& feature) const;
  DimensionFeatureRef GetDimensionFeature(FeatureIdWithContext const& relative) const;
  DimensionFeatureRef GetDimensionFeature(FeatureId const& feature) const;
  BooleanFeatureRef GetBooleanFeature(FeatureIdWithContext const& relative) const;
  BooleanFeatureRef GetBooleanFeature(FeatureId const& feature) const;
  StringFeatureRef GetStringFeature(FeatureIdWithContext const& relative) const;
  StringFeatureRef GetStringFeature(FeatureId const& feature) const;
  ResolutionFeatureRef GetResolutionFeature(FeatureIdWithContext const& relative) const;
  ResolutionFeatureRef GetResolutionFeature(FeatureId const& feature) const;
  BytesFeatureRef GetBytesFeature(FeatureIdWithContext const& relative) const;
  BytesFeatureRef GetBytesFeature(FeatureId const& feature) const;
  DateTimeFeatureRef GetDateTimeFeature(FeatureIdWithContext const& relative) const;
  DateTimeFeatureRef GetDateTimeFeature(FeatureId const& feature) const;
  RangeFeatureRef GetRangeFeature(FeatureIdWithContext const& relative) const;
  RangeFeatureRef GetRangeFeature(FeatureId const& feature) const;
  RangeOfDimensionFeatureRef GetRangeOfDimensionFeature(FeatureIdWithContext const& relative) const;
  RangeOfDimensionFeatureRef GetRangeOfDimensionFeature(FeatureId const& feature) const;

  /// A reference of the class that fits the member's syntax.
  std::unique_ptr<FeatureRef> GetFeature(FeatureIdWithContext const& relative) const;
  /// As above; a member of "media-col" is reached through "media-col".
  std::unique_ptr<FeatureRef> GetFeature(FeatureId const& feature) const;

  /// Stores the collection's default in one transaction.
  void RestoreToDefaultValue();
  /// The path under which the default settings keep that feature's defaults.
  std::unique_ptr<FeatureIdWithContext> GetAppropriateFeatureForDefaults(FeatureIdWithContext const& feature) const;

 private:
  FeatureIdWithContext Combined(FeatureIdWithContext const& relative) const;
  FeatureIdWithContext Combined(FeatureId const& feature) const;
  std::unique_ptr<FeatureRef> GetFeatureRefBySyntax(FeatureIdWithContext const& path) const;
};
