// ListOfFeaturesRef: typed references to the members of a collection, its capability view and
// its default.
#include "ListOfFeaturesRef.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "AttributeValue.h"
#include "BooleanFeatureRef.h"
#include "BytesFeatureRef.h"
#include "DataModelFeatureServices.h"
#include "DateTimeFeatureRef.h"
#include "DimensionFeatureRef.h"
#include "IntegerFeatureRef.h"
#include "ListOfAttributes.h"
#include "ListOfFeaturesCapability.h"
#include "ListOfValuesItemId.h"
#include "ListOfValuesRef.h"
#include "OptionFeatureRef.h"
#include "RangeFeatureRef.h"
#include "RangeOfDimensionFeatureRef.h"
#include "ResolutionFeatureRef.h"
#include "Settings.h"
#include "StringFeatureRef.h"

namespace {

using AV = AttributeValue;

// Passed to each throw in this file along with one of the fixed numbers below, so the reported
// position does not move when code here is added or shifted.
constexpr WCHAR kSourceFile[] = u"datamodel\\datamodeldll\\listoffeaturesref";
// A member getter that meets a member of another syntax throws from its fixed source line, one
// line for the form with a relative path and one for the form with a feature id.
struct ThrowLines {
  int path;
  int id;
};
// The order in the braces matters: the first number is for the relative path form, the second for
// the feature id form. Here a wrong relative path reports 80 and a wrong feature id reports 98.
constexpr ThrowLines kGetListOfFeaturesLines{80, 98};
constexpr ThrowLines kGetListOfValuesLines{122, 148};
constexpr ThrowLines kGetOptionFeatureLines{163, 181};
constexpr ThrowLines kGetIntegerFeatureLines{196, 214};
constexpr ThrowLines kGetDimensionFeatureLines{229, 247};
constexpr ThrowLines kGetBooleanFeatureLines{262, 280};
constexpr ThrowLines kGetStringFeatureLines{295, 313};
constexpr ThrowLines kGetResolutionFeatureLines{328, 346};
constexpr ThrowLines kGetBytesFeatureLines{361, 379};
constexpr ThrowLines kGetDateTimeFeatureLines{394, 412};
constexpr ThrowLines kGetRangeFeatureLines{427, 445};
constexpr ThrowLines kGetRangeOfDimensionFeatureLines{460, 478};
constexpr int kGetDefaultAttributeValueLine = 581;

// GetFeatureRefBySyntax tests for this feature before it looks at any syntax.
constexpr DataModelIds::tagFeatureEnum kWildcardFeature = static_cast<DataModelIds::tagFeatureEnum>(1);
constexpr DataModelIds::tagFeatureEnum kMediaCol = DataModelIds::FE_MEDIA_COL;
// The members of "media-col" that a caller may name without it.
constexpr LONG kMediaColMembers[] = {163, 164, 168, 174, 175, 176, 177, 178, 179, 180, 181, 182,
                                     183, 184, 185, 193, 238, 443, 444, 483, 578, 711, 732};

// Only the enum number is compared, and only GetFeature with a bare feature id asks. The other
// lookups take the caller's path as it stands.
bool IsMediaColMember(FeatureId const& feature) {
  return std::find(std::begin(kMediaColMembers), std::end(kMediaColMembers), feature.GetFeatureEnum()) !=
         std::end(kMediaColMembers);
}

}  // namespace

// Each typed getter checks the member's syntax and then builds the reference, whose own
// construction checks the combined path again.
#define TLM_MEMBER_GETTERS(Ref, Name, Syntax, Lines)                                                         \
  Ref ListOfFeaturesRef::Name(FeatureIdWithContext const& relative) const {                               \
    if (relative.GetFeatureId().GetSyntax() != (Syntax)) {                                               \
      ThrowFeatureIsOfADifferentType(kSourceFile, (Lines).path, u"ListOfFeaturesRef::" #Name);           \
    }                                                                                                    \
    return Ref(GetFeatureRefComponents(), Combined(relative));                                           \
  }                                                                                                      \
  Ref ListOfFeaturesRef::Name(FeatureId const& feature) const {                                          \
    if (feature.GetSyntax() != (Syntax)) {                                                               \
      ThrowFeatureIsOfADifferentType(kSourceFile, (Lines).id, u"ListOfFeaturesRef::" #Name);             \
    }                                                                                                    \
    return Ref(GetFeatureRefComponents(), Combined(feature));                                            \
  }

// Each use defines two overloads, one for a relative path and one for a feature id. The syntax is
// tested before any reference is built, so a mismatch is reported under the getter's own name:
// GetIntegerFeature on an option throws with 196 for a path and 214 for an id.
TLM_MEMBER_GETTERS(ListOfFeaturesRef, GetListOfFeatures, AV::AVTE_LISTOFATTRIBUTES, kGetListOfFeaturesLines)
TLM_MEMBER_GETTERS(OptionFeatureRef, GetOptionFeature, AV::AVTE_OPTION, kGetOptionFeatureLines)
TLM_MEMBER_GETTERS(IntegerFeatureRef, GetIntegerFeature, AV::AVTE_INTEGER, kGetIntegerFeatureLines)
TLM_MEMBER_GETTERS(DimensionFeatureRef, GetDimensionFeature, AV::AVTE_DIMENSION, kGetDimensionFeatureLines)
TLM_MEMBER_GETTERS(BooleanFeatureRef, GetBooleanFeature, AV::AVTE_BOOLEAN, kGetBooleanFeatureLines)
TLM_MEMBER_GETTERS(StringFeatureRef, GetStringFeature, AV::AVTE_STRING, kGetStringFeatureLines)
TLM_MEMBER_GETTERS(ResolutionFeatureRef, GetResolutionFeature, AV::AVTE_RESOLUTION, kGetResolutionFeatureLines)
TLM_MEMBER_GETTERS(BytesFeatureRef, GetBytesFeature, AV::AVTE_BYTES, kGetBytesFeatureLines)
TLM_MEMBER_GETTERS(DateTimeFeatureRef, GetDateTimeFeature, AV::AVTE_DATETIME, kGetDateTimeFeatureLines)
TLM_MEMBER_GETTERS(RangeFeatureRef, GetRangeFeature, AV::AVTE_RANGEOFINTEGER, kGetRangeFeatureLines)
TLM_MEMBER_GETTERS(RangeOfDimensionFeatureRef, GetRangeOfDimensionFeature, AV::AVTE_RANGEOFDIMENSION,
                   kGetRangeOfDimensionFeatureLines)

#undef TLM_MEMBER_GETTERS

ListOfFeaturesRef::ListOfFeaturesRef(FeatureRefComponents const& components, FeatureIdWithContext const& path)
    : FeatureRef(components, path, FEATURE_REF_LIST_OF_FEATURES) {}

// A unique_ptr to a derived class is not a covariant return type, so the override returns the base
// type and the typed view has its own method.
std::unique_ptr<CapabilitiesNode const> ListOfFeaturesRef::GetCapabilities() const {
  return GetListOfFeaturesCapabilities();
}

std::unique_ptr<ListOfFeaturesCapability const> ListOfFeaturesRef::GetListOfFeaturesCapabilities() const {
  return MakeCapabilities<ListOfFeaturesCapability>();
}

std::unique_ptr<FeatureRef> ListOfFeaturesRef::Clone() const { return std::make_unique<ListOfFeaturesRef>(*this); }

ListOfValuesRef ListOfFeaturesRef::GetListOfValues(FeatureIdWithContext const& relative) const {
  std::vector<ListOfValuesItemId> items;
  FeatureId const& leaf = relative.GetFeatureId(items);
  // Two conditions must hold: the feature is a list of values, and the path names the list itself.
  // A path that goes on to one item of the list fills `items` and is refused, although its feature
  // is a list. GetUniqueSyntax is used here where the other getters use GetSyntax.
  if (leaf.GetUniqueSyntax() != AV::AVTE_LISTOFVALUES || !items.empty()) {
    ThrowFeatureIsOfADifferentType(kSourceFile, kGetListOfValuesLines.path, u"ListOfFeaturesRef::GetListOfValues");
  }
  return ListOfValuesRef(GetFeatureRefComponents(), Combined(relative));
}

ListOfValuesRef ListOfFeaturesRef::GetListOfValues(FeatureId const& feature) const {
  // A bare feature id carries no item, so the syntax test alone is enough here.
  if (feature.GetUniqueSyntax() != AV::AVTE_LISTOFVALUES) {
    ThrowFeatureIsOfADifferentType(kSourceFile, kGetListOfValuesLines.id, u"ListOfFeaturesRef::GetListOfValues");
  }
  return ListOfValuesRef(GetFeatureRefComponents(), Combined(feature));
}

std::unique_ptr<FeatureRef> ListOfFeaturesRef::GetFeature(FeatureIdWithContext const& relative) const {
  // The path is used exactly as given. Unlike the overload below, this one does not add
  // "media-col", so the caller has to include it.
  return GetFeatureRefBySyntax(Combined(relative));
}

std::unique_ptr<FeatureRef> ListOfFeaturesRef::GetFeature(FeatureId const& feature) const {
  FeatureIdWithContext path(GetFeatureIdWithContextRef());
  // The collection must be pushed before its member. Feature 163 asked for on a reference at path
  // P gives P, "media-col", 163, while a feature outside the table follows P directly.
  if (IsMediaColMember(feature)) path.PushFeature(FeatureId(kMediaCol));
  path.PushFeature(feature);
  return GetFeatureRefBySyntax(path);
}

// Chooses the reference class at run time for callers that do not know the type of the feature.
// The order of the tests matters: the wildcard first, then a whole list of values, then the syntax
// switch. Each class checks the path again when it is constructed, so a new case here must agree
// with what that class accepts.
std::unique_ptr<FeatureRef> ListOfFeaturesRef::GetFeatureRefBySyntax(FeatureIdWithContext const& path) const {
  FeatureRefComponents const& components = GetFeatureRefComponents();
  std::vector<ListOfValuesItemId> items;
  FeatureId const& leaf = path.GetFeatureId(items);
  // Decided by the feature number alone, so the wildcard gives an option reference whatever syntax
  // it reports.
  if (leaf.GetFeatureEnum() == kWildcardFeature) return std::make_unique<OptionFeatureRef>(components, path);
  // Only a path to the list itself stops here. When the path names an item, the switch goes by
  // GetSyntax instead, so an item can get the reference class of its own type, such as
  // IntegerFeatureRef.
  if (leaf.GetUniqueSyntax() == AV::AVTE_LISTOFVALUES && items.empty()) {
    return std::make_unique<ListOfValuesRef>(components, path);
  }
  switch (leaf.GetSyntax()) {
    case AV::AVTE_OPTION: return std::make_unique<OptionFeatureRef>(components, path);
    case AV::AVTE_INTEGER: return std::make_unique<IntegerFeatureRef>(components, path);
    case AV::AVTE_DIMENSION: return std::make_unique<DimensionFeatureRef>(components, path);
    case AV::AVTE_STRING: return std::make_unique<StringFeatureRef>(components, path);
    case AV::AVTE_BOOLEAN: return std::make_unique<BooleanFeatureRef>(components, path);
    case AV::AVTE_RANGEOFINTEGER: return std::make_unique<RangeFeatureRef>(components, path);
    case AV::AVTE_RANGEOFDIMENSION: return std::make_unique<RangeOfDimensionFeatureRef>(components, path);
    case AV::AVTE_RESOLUTION: return std::make_unique<ResolutionFeatureRef>(components, path);
    // Lists addressed as a whole have normally returned above; this case takes paths whose syntax
    // is still a list of values at this point.
    case AV::AVTE_LISTOFVALUES: return std::make_unique<ListOfValuesRef>(components, path);
    case AV::AVTE_BYTES: return std::make_unique<BytesFeatureRef>(components, path);
    case AV::AVTE_DATETIME: return std::make_unique<DateTimeFeatureRef>(components, path);
    default:
      // Lists of features, and every syntax without a reference class of its own: the
      // construction refuses the latter.
      return std::make_unique<ListOfFeaturesRef>(components, path);
  }
}

std::unique_ptr<AttributeValue> ListOfFeaturesRef::GetDefaultAttributeValue() const {
  std::unique_ptr<AttributeValue> found = GetEffectiveDefaultValue();
  // No default is answered with an empty list, so callers get an object to work with and need no
  // null test.
  if (!found) return std::make_unique<ListOfAttributes>();
  // A default of another type is refused here, so callers may treat the result as a
  // ListOfAttributes.
  if (found->GetAttributeValueType() != AV::AVTE_LISTOFATTRIBUTES) {
    ThrowFeatureIsOfADifferentType(kSourceFile, kGetDefaultAttributeValueLine,
                                   u"ListOfFeaturesRef::GetDefaultAttributeValue");
  }
  return found;
}

void ListOfFeaturesRef::RestoreToDefaultValue() {
  // The default is worked out inside the change, but before SetAttributeValue is entered. If it
  // has the wrong type, the exception leaves before the setter is called. Without a default, an
  // empty list is what gets stored.
  Change([&](Settings& settings) { settings.SetAttributeValue(GetFeatureIdWithContextRef(), GetDefaultAttributeValue()); });
}

std::unique_ptr<FeatureIdWithContext> ListOfFeaturesRef::GetAppropriateFeatureForDefaults(
    FeatureIdWithContext const& feature) const {
  // The path is handed on as it is, not joined to this reference's own, so it must already be
  // complete.
  return GetDataModelFeatureServicesRef().GetAppropriateFeatureForDefaults(feature);
}

FeatureIdWithContext ListOfFeaturesRef::Combined(FeatureIdWithContext const& relative) const {
  // Works on a copy, so the reference keeps pointing at its collection. The collection's path has
  // to come first: P joined with the relative path A, B gives P, A, B.
  FeatureIdWithContext path(GetFeatureIdWithContextRef());
  path.PushSettingIdWithContext(relative);
  return path;
}

FeatureIdWithContext ListOfFeaturesRef::Combined(FeatureId const& feature) const {
  FeatureIdWithContext path(GetFeatureIdWithContextRef());
  // No "media-col" is put in between, so a typed getter given a bare feature id looks directly
  // below this collection. To reach a member of "media-col" that way, the caller starts from the
  // reference of "media-col" or passes a relative path.
  path.PushFeature(feature);
  return path;
}
