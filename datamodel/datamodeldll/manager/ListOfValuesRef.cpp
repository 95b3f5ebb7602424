// ListOfValuesRef: item references, item creation, deletion and swapping of a list-of-values
// setting.
#include "ListOfValuesRef.h"

#include "AttributeValue.h"
#include "BooleanFeatureRef.h"
#include "BytesFeatureRef.h"
#include "DateTimeFeatureRef.h"
#include "DimensionFeatureRef.h"
#include "IntegerFeatureRef.h"
#include "ListOfFeaturesRef.h"
#include "ListOfValues.h"
#include "ListOfValuesItemId.h"
#include "OptionFeatureRef.h"
#include "RangeCapability.h"
#include "RangeFeatureRef.h"
#include "RangeOfDimensionFeatureRef.h"
#include "ResolutionFeatureRef.h"
#include "Settings.h"
#include "StringFeatureRef.h"

namespace {

constexpr WCHAR kSourceFile[] = u"datamodel\\datamodeldll\\listofvaluesref";
// Each item getter that meets items of another syntax throws from its fixed source line.
constexpr int kGetContainedFeatureRefTypeLine = 95;
constexpr int kGetListOfFeaturesLine = 115;
constexpr int kGetOptionFeatureLine = 134;
constexpr int kGetIntegerFeatureLine = 150;
constexpr int kGetDimensionFeatureLine = 166;
constexpr int kGetBooleanFeatureLine = 182;
constexpr int kGetStringFeatureLine = 198;
constexpr int kGetResolutionFeatureLine = 214;
constexpr int kGetBytesFeatureLine = 230;
constexpr int kGetDateTimeFeatureLine = 246;
constexpr int kGetRangeFeatureLine = 262;
constexpr int kGetRangeOfDimensionFeatureLine = 278;

using AV = AttributeValue;

/// The reference class of items of that syntax; false for a syntax without one.
bool ItemRefType(LONG syntax, FeatureRefEnum& type) {
  switch (syntax) {
    case AV::AVTE_OPTION: type = FEATURE_REF_OPTION_FEATURE; return true;
    case AV::AVTE_INTEGER: type = FEATURE_REF_INTEGER_FEATURE; return true;
    case AV::AVTE_DIMENSION: type = FEATURE_REF_DIMENSION_FEATURE; return true;
    case AV::AVTE_STRING: type = FEATURE_REF_STRING_FEATURE; return true;
    case AV::AVTE_BOOLEAN: type = FEATURE_REF_BOOLEAN_FEATURE; return true;
    case AV::AVTE_RANGEOFINTEGER: type = FEATURE_REF_RANGE_FEATURE; return true;
    case AV::AVTE_RANGEOFDIMENSION: type = FEATURE_REF_RANGE_OF_DIMENSION_FEATURE; return true;
    case AV::AVTE_RESOLUTION: type = FEATURE_REF_RESOLUTION_FEATURE; return true;
    case AV::AVTE_LISTOFVALUES: type = FEATURE_REF_LIST_OF_VALUES; return true;
    case AV::AVTE_LISTOFATTRIBUTES: type = FEATURE_REF_LIST_OF_FEATURES; return true;
    case AV::AVTE_BYTES: type = FEATURE_REF_BYTES_FEATURE; return true;
    case AV::AVTE_DATETIME: type = FEATURE_REF_DATETIME_FEATURE; return true;
    default: return false;
  }
}

}  // namespace

ListOfValuesRef::ListOfValuesRef(FeatureRefComponents const& components, FeatureIdWithContext const& path)
    : FeatureRef(components, path, FEATURE_REF_LIST_OF_VALUES) {}

std::unique_ptr<CapabilitiesNode const> ListOfValuesRef::GetCapabilities() const { return GetRangeCapabilities(); }

std::unique_ptr<RangeCapability const> ListOfValuesRef::GetRangeCapabilities() const {
  return MakeCapabilities<RangeCapability>();
}

std::unique_ptr<AttributeValue> ListOfValuesRef::GetDefaultAttributeValue() const {
  std::unique_ptr<AttributeValue> found = GetEffectiveDefaultValue();
  if (found && found->GetAttributeValueType() == AV::AVTE_LISTOFVALUES) return found;
  return std::make_unique<ListOfValues>();
}

std::unique_ptr<FeatureRef> ListOfValuesRef::Clone() const { return std::make_unique<ListOfValuesRef>(*this); }

std::uint32_t ListOfValuesRef::GetNumItems() const {
  return GetCurrentSettingsRef().GetListValueCount(GetFeatureIdWithContextRef());
}

FeatureRefEnum ListOfValuesRef::GetContainedFeatureRefType() const {
  FeatureRefEnum type = FEATURE_REF_OPTION_FEATURE;
  if (!ItemRefType(GetFeatureIdRef().GetSyntax(), type)) {
    ThrowFeatureIsOfADifferentType(kSourceFile, kGetContainedFeatureRefTypeLine,
                                   u"ListOfValuesRef::GetContainedFeatureRefType");
  }
  return type;
}

FeatureIdWithContext ListOfValuesRef::GetItemPath(std::uint32_t index) const {
  FeatureIdWithContext path(GetFeatureIdWithContextRef());
  path.PushListOfValuesItemId(ListOfValuesItemId(index));
  return path;
}

template <class Ref>
Ref ListOfValuesRef::GetItemRef(std::uint32_t index, LONG syntax, int line, WCHAR const* function) const {
  if (GetFeatureIdRef().GetSyntax() != syntax) ThrowFeatureIsOfADifferentType(kSourceFile, line, function);
  return Ref(GetFeatureRefComponents(), GetItemPath(index));
}

// ---- Item references --------------------------------------------------------------------------

ListOfFeaturesRef ListOfValuesRef::GetListOfFeatures(std::uint32_t index) const {
  return GetItemRef<ListOfFeaturesRef>(index, AV::AVTE_LISTOFATTRIBUTES, kGetListOfFeaturesLine,
                                       u"ListOfValuesRef::GetListOfFeatures");
}

OptionFeatureRef ListOfValuesRef::GetOptionFeature(std::uint32_t index) const {
  return GetItemRef<OptionFeatureRef>(index, AV::AVTE_OPTION, kGetOptionFeatureLine,
                                      u"ListOfValuesRef::GetOptionFeature");
}

IntegerFeatureRef ListOfValuesRef::GetIntegerFeature(std::uint32_t index) const {
  return GetItemRef<IntegerFeatureRef>(index, AV::AVTE_INTEGER, kGetIntegerFeatureLine,
                                       u"ListOfValuesRef::GetIntegerFeature");
}

DimensionFeatureRef ListOfValuesRef::GetDimensionFeature(std::uint32_t index) const {
  return GetItemRef<DimensionFeatureRef>(index, AV::AVTE_DIMENSION, kGetDimensionFeatureLine,
                                         u"ListOfValuesRef::GetDimensionFeature");
}

BooleanFeatureRef ListOfValuesRef::GetBooleanFeature(std::uint32_t index) const {
  return GetItemRef<BooleanFeatureRef>(index, AV::AVTE_BOOLEAN, kGetBooleanFeatureLine,
                                       u"ListOfValuesRef::GetBooleanFeature");
}

StringFeatureRef ListOfValuesRef::GetStringFeature(std::uint32_t index) const {
  return GetItemRef<StringFeatureRef>(index, AV::AVTE_STRING, kGetStringFeatureLine,
                                      u"ListOfValuesRef::GetStringFeature");
}

ResolutionFeatureRef ListOfValuesRef::GetResolutionFeature(std::uint32_t index) const {
  return GetItemRef<ResolutionFeatureRef>(index, AV::AVTE_RESOLUTION, kGetResolutionFeatureLine,
                                          u"ListOfValuesRef::GetResolutionFeature");
}

BytesFeatureRef ListOfValuesRef::GetBytesFeature(std::uint32_t index) const {
  return GetItemRef<BytesFeatureRef>(index, AV::AVTE_BYTES, kGetBytesFeatureLine, u"ListOfValuesRef::GetBytesFeature");
}

DateTimeFeatureRef ListOfValuesRef::GetDateTimeFeature(std::uint32_t index) const {
  return GetItemRef<DateTimeFeatureRef>(index, AV::AVTE_DATETIME, kGetDateTimeFeatureLine,
                                        u"ListOfValuesRef::GetDateTimeFeature");
}

RangeFeatureRef ListOfValuesRef::GetRangeFeature(std::uint32_t index) const {
  return GetItemRef<RangeFeatureRef>(index, AV::AVTE_RANGEOFINTEGER, kGetRangeFeatureLine,
                                     u"ListOfValuesRef::GetRangeFeature");
}

RangeOfDimensionFeatureRef ListOfValuesRef::GetRangeOfDimensionFeature(std::uint32_t index) const {
  return GetItemRef<RangeOfDimensionFeatureRef>(index, AV::AVTE_RANGEOFDIMENSION, kGetRangeOfDimensionFeatureLine,
                                                u"ListOfValuesRef::GetRangeOfDimensionFeature");
}

std::unique_ptr<FeatureRef> ListOfValuesRef::GetFeature(std::uint32_t index) const {
  FeatureRefComponents const& components = GetFeatureRefComponents();
  FeatureIdWithContext const path = GetItemPath(index);
  const LONG syntax = GetFeatureIdRef().IsWildcard() ? AV::AVTE_OPTION : GetFeatureIdRef().GetSyntax();
  FeatureRefEnum type = FEATURE_REF_LIST_OF_VALUES;
  ItemRefType(syntax, type);
  switch (type) {
    case FEATURE_REF_LIST_OF_FEATURES: return std::make_unique<ListOfFeaturesRef>(components, path);
    case FEATURE_REF_OPTION_FEATURE: return std::make_unique<OptionFeatureRef>(components, path);
    case FEATURE_REF_INTEGER_FEATURE: return std::make_unique<IntegerFeatureRef>(components, path);
    case FEATURE_REF_DIMENSION_FEATURE: return std::make_unique<DimensionFeatureRef>(components, path);
    case FEATURE_REF_STRING_FEATURE: return std::make_unique<StringFeatureRef>(components, path);
    case FEATURE_REF_RESOLUTION_FEATURE: return std::make_unique<ResolutionFeatureRef>(components, path);
    case FEATURE_REF_RANGE_FEATURE: return std::make_unique<RangeFeatureRef>(components, path);
    case FEATURE_REF_RANGE_OF_DIMENSION_FEATURE: return std::make_unique<RangeOfDimensionFeatureRef>(components, path);
    case FEATURE_REF_BOOLEAN_FEATURE: return std::make_unique<BooleanFeatureRef>(components, path);
    case FEATURE_REF_BYTES_FEATURE: return std::make_unique<BytesFeatureRef>(components, path);
    case FEATURE_REF_DATETIME_FEATURE: return std::make_unique<DateTimeFeatureRef>(components, path);
    case FEATURE_REF_LIST_OF_VALUES: break;
  }
  return std::make_unique<ListOfValuesRef>(components, path);
}

// ---- References to new items ------------------------------------------------------------------

ListOfFeaturesRef ListOfValuesRef::CreateListOfFeatures() const { return GetListOfFeatures(GetNumItems()); }
ListOfFeaturesRef ListOfValuesRef::CreateListOfFeatures(std::uint32_t index) const { return GetListOfFeatures(index); }
OptionFeatureRef ListOfValuesRef::CreateOptionFeature() const { return GetOptionFeature(GetNumItems()); }
OptionFeatureRef ListOfValuesRef::CreateOptionFeature(std::uint32_t index) const { return GetOptionFeature(index); }
IntegerFeatureRef ListOfValuesRef::CreateIntegerFeature() const { return GetIntegerFeature(GetNumItems()); }
IntegerFeatureRef ListOfValuesRef::CreateIntegerFeature(std::uint32_t index) const { return GetIntegerFeature(index); }
DimensionFeatureRef ListOfValuesRef::CreateDimensionFeature() const { return GetDimensionFeature(GetNumItems()); }
DimensionFeatureRef ListOfValuesRef::CreateDimensionFeature(std::uint32_t index) const {
  return GetDimensionFeature(index);
}
BooleanFeatureRef ListOfValuesRef::CreateBooleanFeature() const { return GetBooleanFeature(GetNumItems()); }
BooleanFeatureRef ListOfValuesRef::CreateBooleanFeature(std::uint32_t index) const { return GetBooleanFeature(index); }
StringFeatureRef ListOfValuesRef::CreateStringFeature() const { return GetStringFeature(GetNumItems()); }
StringFeatureRef ListOfValuesRef::CreateStringFeature(std::uint32_t index) const { return GetStringFeature(index); }
ResolutionFeatureRef ListOfValuesRef::CreateResolutionFeature() const { return GetResolutionFeature(GetNumItems()); }
ResolutionFeatureRef ListOfValuesRef::CreateResolutionFeature(std::uint32_t index) const {
  return GetResolutionFeature(index);
}
BytesFeatureRef ListOfValuesRef::CreateBytesFeature() const { return GetBytesFeature(GetNumItems()); }
BytesFeatureRef ListOfValuesRef::CreateBytesFeature(std::uint32_t index) const { return GetBytesFeature(index); }
DateTimeFeatureRef ListOfValuesRef::CreateDateTimeFeature() const { return GetDateTimeFeature(GetNumItems()); }
DateTimeFeatureRef ListOfValuesRef::CreateDateTimeFeature(std::uint32_t index) const {
  return GetDateTimeFeature(index);
}
RangeFeatureRef ListOfValuesRef::CreateRangeFeature() const { return GetRangeFeature(GetNumItems()); }
RangeFeatureRef ListOfValuesRef::CreateRangeFeature(std::uint32_t index) const { return GetRangeFeature(index); }
RangeOfDimensionFeatureRef ListOfValuesRef::CreateRangeOfDimensionFeature() const {
  return GetRangeOfDimensionFeature(GetNumItems());
}
RangeOfDimensionFeatureRef ListOfValuesRef::CreateRangeOfDimensionFeature(std::uint32_t index) const {
  return GetRangeOfDimensionFeature(index);
}
std::unique_ptr<FeatureRef> ListOfValuesRef::CreateFeature() const { return GetFeature(GetNumItems()); }
std::unique_ptr<FeatureRef> ListOfValuesRef::CreateFeature(std::uint32_t index) const { return GetFeature(index); }

// ---- Changes ----------------------------------------------------------------------------------

void ListOfValuesRef::DeleteItem(FeatureRef const& item) {
  Change([&](Settings& settings) { settings.DeleteListItem(item.GetFeatureIdWithContextRef()); });
}

void ListOfValuesRef::DeleteItem(std::uint32_t index) {
  FeatureIdWithContext const path = GetItemPath(index);
  Change([&](Settings& settings) { settings.DeleteListItem(path); });
}

void ListOfValuesRef::DeleteSpecificItems(std::vector<std::uint32_t> const& indices) {
  Settings::ItemIdVector items;
  items.reserve(indices.size());
  for (std::uint32_t index : indices) items.emplace_back(index);
  Change([&](Settings& settings) {
    if (!items.empty()) settings.DeleteListItems(GetFeatureIdWithContextRef(), items);
  });
}

void ListOfValuesRef::DeleteAllItems() {
  Change([&](Settings& settings) { settings.DeleteAllListItems(GetFeatureIdWithContextRef()); });
}

void ListOfValuesRef::SwapItems(ListOfValuesItemId const& first, ListOfValuesItemId const& second) {
  Change([&](Settings& settings) { settings.SwapListItems(GetFeatureIdWithContextRef(), first, second); });
}
