// ListOfValuesRef: the reference to one list-of-values setting of a data model: the number of
// its items, typed references to an item or to the item after the last, and the deletion and
// swapping of items.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "FeatureRef.h"

class BooleanFeatureRef;
class BytesFeatureRef;
class DateTimeFeatureRef;
class DimensionFeatureRef;
class IntegerFeatureRef;
class ListOfFeaturesRef;
class ListOfValuesItemId;
class OptionFeatureRef;
class RangeCapability;
class RangeFeatureRef;
class RangeOfDimensionFeatureRef;
class ResolutionFeatureRef;
class StringFeatureRef;

class ListOfValuesRef : public FeatureRef {
 public:
  /// ExceptionFeatureIsOfADifferentType unless the path names a whole list of values.
  ListOfValuesRef(FeatureRefComponents const& components, FeatureIdWithContext const& path);
  ListOfValuesRef(ListOfValuesRef const& other) = default;
  ListOfValuesRef& operator=(ListOfValuesRef const& other) {
    FeatureRef::operator=(other);
    return *this;
  }

  FeatureRefEnum GetFeatureRefType() const override { return FEATURE_REF_LIST_OF_VALUES; }
  /// The range capability of the list setting.
  std::unique_ptr<CapabilitiesNode const> GetCapabilities() const override;
  /// The list-of-values default of the setting, or a new empty specified list.
  std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
  std::unique_ptr<FeatureRef> Clone() const override;
  std::unique_ptr<RangeCapability const> GetRangeCapabilities() const;

  /// 0 when the setting is absent or not a list.
  std::uint32_t GetNumItems() const;
  /// The reference class of the items; ExceptionFeatureIsOfADifferentType for an item syntax
  /// without one.
  FeatureRefEnum GetContainedFeatureRefType() const;

  // Typed references to item `index`; each throws ExceptionFeatureIsOfADifferentType when the
  // items are of another syntax.
  ListOfFeaturesRef GetListOfFeatures(std::uint32_t index) const;
  OptionFeatureRef GetOptionFeature(std::uint32_t index) const;
  IntegerFeatureRef GetIntegerFeature(std::uint32_t index) const;
  DimensionFeatureRef GetDimensionFeature(std::uint32_t index) const;
  BooleanFeatureRef GetBooleanFeature(std::uint32_t index) const;
  StringFeatureRef GetStringFeature(std::uint32_t index) const;
  ResolutionFeatureRef GetResolutionFeature(std::uint32_t index) const;
  BytesFeatureRef GetBytesFeature(std::uint32_t index) const;
  DateTimeFeatureRef GetDateTimeFeature(std::uint32_t index) const;
  RangeFeatureRef GetRangeFeature(std::uint32_t index) const;
  RangeOfDimensionFeatureRef GetRangeOfDimensionFeature(std::uint32_t index) const;
  /// A reference of the class of the item syntax (options for the wildcard feature, a list
  /// reference for a syntax without a class); never throws for the syntax.
  std::unique_ptr<FeatureRef> GetFeature(std::uint32_t index) const;

  // References to a new item: without an index the one after the last, else that index.
  // Nothing is written until a value is set through the reference.
  ListOfFeaturesRef CreateListOfFeatures() const;
  ListOfFeaturesRef CreateListOfFeatures(std::uint32_t index) const;
  OptionFeatureRef CreateOptionFeature() const;
  OptionFeatureRef CreateOptionFeature(std::uint32_t index) const;
  IntegerFeatureRef CreateIntegerFeature() const;
  IntegerFeatureRef CreateIntegerFeature(std::uint32_t index) const;
  DimensionFeatureRef CreateDimensionFeature() const;
  DimensionFeatureRef CreateDimensionFeature(std::uint32_t index) const;
  BooleanFeatureRef CreateBooleanFeature() const;
  BooleanFeatureRef CreateBooleanFeature(std::uint32_t index) const;
  StringFeatureRef CreateStringFeature() const;
  StringFeatureRef CreateStringFeature(std::uint32_t index) const;
  ResolutionFeatureRef CreateResolutionFeature() const;
  ResolutionFeatureRef CreateResolutionFeature(std::uint32_t index) const;
  BytesFeatureRef CreateBytesFeature() const;
  BytesFeatureRef CreateBytesFeature(std::uint32_t index) const;
  DateTimeFeatureRef CreateDateTimeFeature() const;
  DateTimeFeatureRef CreateDateTimeFeature(std::uint32_t index) const;
  RangeFeatureRef CreateRangeFeature() const;
  RangeFeatureRef CreateRangeFeature(std::uint32_t index) const;
  RangeOfDimensionFeatureRef CreateRangeOfDimensionFeature() const;
  RangeOfDimensionFeatureRef CreateRangeOfDimensionFeature(std::uint32_t index) const;
  std::unique_ptr<FeatureRef> CreateFeature() const;
  std::unique_ptr<FeatureRef> CreateFeature(std::uint32_t index) const;

  // Changes; each is one transaction.
  /// Deletes the item that `item`'s path names.
  void DeleteItem(FeatureRef const& item);
  void DeleteItem(std::uint32_t index);
  /// Deletes those items; an empty vector deletes nothing but still delivers and closes.
  void DeleteSpecificItems(std::vector<std::uint32_t> const& indices);
  void DeleteAllItems();
  void SwapItems(ListOfValuesItemId const& first, ListOfValuesItemId const& second);

 private:
  /// This path with item `index` appended.
  FeatureIdWithContext GetItemPath(std::uint32_t index) const;
  /// A reference of class Ref to item `index`; throws from `line` of `function` unless the
  /// list's items are of `syntax`.
  template <class Ref>
  Ref GetItemRef(std::uint32_t index, LONG syntax, int line, WCHAR const* function) const;
};
