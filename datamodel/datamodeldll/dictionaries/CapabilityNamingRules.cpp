// CapabilityDictionary's naming rules: which capabilities a feature needs by its syntax and CPSS
// syntax, how each is named, typed and scoped, and how a missing one is created or suggested.
#include <initializer_list>

#include "CapabilityDictionary.h"
#include "FeatureServices.h"
#include "ListOfValuesItemId.h"
#include "TalmoUtilities.h"

namespace {

using DataModelIds::CapabilityTypeEnum;
using AV = AttributeValue;
using CS = CpssSyntax;

// The prefix of the attributes the driver defines itself, and the ending that marks a capability.
constexpr WCHAR kPrivatePrefix[] = u"tlmd-";
constexpr WCHAR kSupportedEnding[] = u"-supported";

// The features whose integer capability is a list of ranges, and the one whose option values are
// plain integers.
constexpr WCHAR const* kListOfRangesFeatures[] = {u"media-order-count", u"media-weight-metric",
                                                  u"tlmd-media-weight-groups"};
constexpr WCHAR kIntegerSetFeature[] = u"installable-memory-actual";

// The macros of the generated table rows a suggestion is written as (both 32 characters).
constexpr WCHAR kBasicRowMacro[] = u"             ADD_BASIC_CAP_ENTRY";
constexpr WCHAR kListRowMacro[] = u"    ADD_LIST_OF_VALUES_CAP_ENTRY";

bool StartsWith(CXString const& text, WCHAR const* prefix) {
  CXString start(prefix);
  return text.GetLength() >= start.GetLength() && text.Left(start.GetLength()) == start;
}

bool EndsWith(CXString const& text, WCHAR const* ending) {
  CXString end(ending);
  return text.GetLength() >= end.GetLength() && text.Right(end.GetLength()) == end;
}

bool IsOneOf(CXString const& name, std::initializer_list<WCHAR const*> names) {
  for (WCHAR const* candidate : names)
    if (name == candidate) return true;
  return false;
}

bool IsNumericValueType(AV::AttributeValueEnum type) {
  return type == AV::AVTE_INTEGER || type == AV::AVTE_DIMENSION || type == AV::AVTE_RANGEOFINTEGER ||
         type == AV::AVTE_RANGEOFDIMENSION;
}

// A list row is made for the capabilities whose value is a list.
bool IsListCapability(CapabilityTypeEnum type) {
  return type == DataModelIds::CAPTYPE_SUPPORTED_FEATURES || type == DataModelIds::CAPTYPE_SUPPORTED_VALUES;
}

// The set form of a single syntax.
CS::CpssSyntaxEnum SetFormOf(CS::CpssSyntaxEnum leaf) {
  switch (leaf) {
    case CS::ECPSS_KEYWORD:
      return CS::ECPSS_1SETOF_KEYWORD;
    case CS::ECPSS_ENUM:
      return CS::ECPSS_1SETOF_ENUM;
    case CS::ECPSS_MIMEMEDIA:
      return CS::ECPSS_1SETOF_MIMEMEDIA;
    case CS::ECPSS_NAME:
      return CS::ECPSS_1SETOF_NAME;
    default:
      return CS::ECPSS_1SETOF_URI;
  }
}

}  // namespace

void CapabilityDictionary::AnalyzeFeatureAndValidateSuggestOrCreateCapability(
    FeatureId const& feature, bool create, std::vector<CXString>&, std::vector<CXString>&, std::vector<CXString>&,
    std::vector<CXString>& suggestions) {
  AV::AttributeValueEnum valueType = feature.GetSyntax();
  CpssSyntax syntax = feature.GetCpssSyntax();
  CXString const name = feature.GetUniqueName();

  DataModelIds::SpecScopeEnum scope = DataModelIds::ESS_CPSS_DEFINED;
  if (StartsWith(name, kPrivatePrefix))
    scope = DataModelIds::ESS_DRIVER_DEFINED;
  else if (EndsWith(name, kSupportedEnding))
    return;  // a public capability itself gets no capabilities

  auto request = [&](CapabilityTypeEnum type, AV::AttributeValueEnum kind, CS::CpssSyntaxEnum cpss, bool ending) {
    ValidateSuggestOrCreateCapability(feature, type, kind, CpssSyntax(cpss), ending, scope, create, suggestions);
  };
  auto textGroup = [&] {
    if (scope == DataModelIds::ESS_CPSS_DEFINED)
      request(DataModelIds::CAPTYPE_IS_SUPPORTED, AV::AVTE_BOOLEAN, CS::ECPSS_BOOLEAN, true);
    request(DataModelIds::CAPTYPE_SUPPORTED_CHARS, AV::AVTE_STRING, CS::ECPSS_TEXT, false);
    request(DataModelIds::CAPTYPE_INT_RANGE, AV::AVTE_RANGEOFINTEGER, CS::ECPSS_RANGE,
            scope == DataModelIds::ESS_DRIVER_DEFINED);
  };
  auto charactersAndLength = [&] {
    request(DataModelIds::CAPTYPE_SUPPORTED_CHARS, AV::AVTE_STRING, CS::ECPSS_TEXT, false);
    request(DataModelIds::CAPTYPE_INT_RANGE, AV::AVTE_RANGEOFINTEGER, CS::ECPSS_RANGE, false);
  };
  auto dimensionRange = [&] {
    request(DataModelIds::CAPTYPE_DIMENSION_RANGE, AV::AVTE_RANGEOFDIMENSION, CS::ECPSS_RANGEOFDIMENSION, true);
  };

  CS::CpssSyntaxEnum leaf = syntax.GetLeafSyntax().GetSyntaxEnum();
  switch (leaf) {
    case CS::ECPSS_INTEGER:
      if (valueType == AV::AVTE_OPTION)
        request(DataModelIds::CAPTYPE_SUPPORTED_VALUES, AV::AVTE_OPTION,
                name == kIntegerSetFeature ? CS::ECPSS_1SETOF_INTEGER : CS::ECPSS_1SETOF_RANGE, true);
      else if (valueType == AV::AVTE_INTEGER && IsOneOf(name, {kListOfRangesFeatures[0], kListOfRangesFeatures[1],
                                                               kListOfRangesFeatures[2]}))
        request(DataModelIds::CAPTYPE_LIST_OF_RANGES, AV::AVTE_RANGEOFINTEGER, CS::ECPSS_1SETOF_RANGE, true);
      else if (valueType == AV::AVTE_INTEGER)
        request(DataModelIds::CAPTYPE_INT_RANGE, AV::AVTE_RANGEOFINTEGER, CS::ECPSS_RANGE, true);
      else if (valueType == AV::AVTE_DIMENSION)
        dimensionRange();
      break;
    case CS::ECPSS_KEYWORD:
    case CS::ECPSS_ENUM:
    case CS::ECPSS_MIMEMEDIA:
      if (valueType == AV::AVTE_OPTION)
        request(DataModelIds::CAPTYPE_SUPPORTED_VALUES, AV::AVTE_OPTION, SetFormOf(leaf), true);
      else if (valueType == AV::AVTE_STRING)
        textGroup();
      break;
    case CS::ECPSS_NAME:
    case CS::ECPSS_URI:
      if (valueType == AV::AVTE_OPTION) {
        request(DataModelIds::CAPTYPE_SUPPORTED_VALUES, AV::AVTE_OPTION, SetFormOf(leaf), true);
        if (leaf == CS::ECPSS_NAME) charactersAndLength();
      } else if (valueType == AV::AVTE_STRING) {
        textGroup();
      }
      break;
    case CS::ECPSS_TEXT:
      if (valueType == AV::AVTE_STRING) textGroup();
      break;
    case CS::ECPSS_RANGE:
      if (valueType == AV::AVTE_RANGEOFINTEGER)
        request(DataModelIds::CAPTYPE_INT_RANGE, AV::AVTE_RANGEOFINTEGER, CS::ECPSS_RANGE, true);
      else if (valueType == AV::AVTE_RANGEOFDIMENSION)
        dimensionRange();
      break;
    case CS::ECPSS_RESOLUTION:
      if (valueType == AV::AVTE_RESOLUTION)
        request(DataModelIds::CAPTYPE_SUPPORTED_VALUES, AV::AVTE_RESOLUTION, CS::ECPSS_1SETOF_RESOLUTION, true);
      break;
    case CS::ECPSS_OCTETSTRING:
      if (valueType == AV::AVTE_BYTES) charactersAndLength();
      break;
    case CS::ECPSS_DATETIME:
      if (valueType == AV::AVTE_DATETIME)
        request(DataModelIds::CAPTYPE_INT_RANGE, AV::AVTE_RANGEOFINTEGER, CS::ECPSS_RANGE, true);
      break;
    case CS::ECPSS_DIMENSION:
      if (valueType == AV::AVTE_DIMENSION) dimensionRange();
      break;
    case CS::ECPSS_RANGEOFDIMENSION:
      if (valueType == AV::AVTE_RANGEOFDIMENSION) dimensionRange();
      break;
    case CS::ECPSS_KEYWORD_OR_NAME:
      request(DataModelIds::CAPTYPE_SUPPORTED_VALUES, AV::AVTE_OPTION, CS::ECPSS_1SETOF_KEYWORD_OR_NAME, true);
      charactersAndLength();
      break;
    case CS::ECPSS_COLLECTION:
      if (valueType == AV::AVTE_LISTOFATTRIBUTES && (feature.GetParentFeatureTypeEnum() == DataModelIds::PFE_IMPLIED_PARENT ||
                                                     feature.GetParentFeatureTypeEnum() == DataModelIds::PFE_CONTEXT_PARENT))
        request(DataModelIds::CAPTYPE_SUPPORTED_FEATURES, AV::AVTE_OPTION, CS::ECPSS_1SETOF_KEYWORD, true);
      break;
    default:
      break;  // booleans and plain sets get no capability
  }
}

void CapabilityDictionary::ValidateSuggestOrCreateCapability(FeatureId const& feature, CapabilityTypeEnum type,
                                                             AV::AttributeValueEnum valueType,
                                                             CpssSyntax const& syntax, bool supportedEnding,
                                                             DataModelIds::SpecScopeEnum const& scope, bool create,
                                                             std::vector<CXString>& suggestions) {
  if (feature.GetFeatureEnum() == FeatureId::kJobFeature) return;
  CapabilityId const id(feature.GetFeatureEnum(), type);

  DataModelIds::SpecScopeEnum effectiveScope = scope;
  if (m_oScopeExceptionCapabilityIds.count(id))
    effectiveScope =
        scope == DataModelIds::ESS_CPSS_DEFINED ? DataModelIds::ESS_DRIVER_DEFINED : DataModelIds::ESS_CPSS_DEFINED;

  CXString name = feature.GetUniqueName();
  if (m_oPossibleNameCapabilityIds.count(id))
    name.Replace(u"-actual", u"-possible");
  else if (supportedEnding && !m_oRangeNameCapabilityIds.count(id))
    name += kSupportedEnding;
  else if (type == DataModelIds::CAPTYPE_SUPPORTED_CHARS)
    name += u"-characters-supported";
  else if (IsNumericValueType(feature.GetSyntax()))
    name += u"-range";
  else
    name += u"-length";

  if (Exists(feature.GetFeatureEnum(), type)) return;

  bool list = IsListCapability(type);
  if (create) {
    NestedAttributeId nestedId = list ? NestedAttributeId(static_cast<AttributeId const&>(ListOfValuesItemId(0)))
                                      : NestedAttributeId(static_cast<SettingId const&>(id));
    if (list) nestedId.PushParentCapability(id, name);
    AddNewEntry(std::make_unique<CapabilityDictionaryEntry>(nestedId, name, valueType, syntax, effectiveScope));
    return;
  }
  CXString format = CXString(u"%s( %-33s %-27s ") + u"\"" + u"%-46s %-23s %-30s %s );";
  CXString featureText = FeatureId::GetFeatureEnumDumpString(feature.GetFeatureEnum(), true) + u",";
  CXString typeText = CapabilityId::GetCapTypeDebugDisplayString(type) + u",";
  CXString nameText = name + u"\",";
  CXString valueText = AttributeValue::GetDebugDisplayString(valueType) + u",";
  CXString syntaxText = syntax.GetDumpDisplayString(true) + u",";
  CXString scopeText = FeatureServices::GetDebugDisplayStringForSpecScopeEnum(effectiveScope);
  suggestions.push_back(TalmoUtilities::formatString(
      static_cast<LPCWSTR>(format), list ? kListRowMacro : kBasicRowMacro, static_cast<LPCWSTR>(featureText),
      static_cast<LPCWSTR>(typeText), static_cast<LPCWSTR>(nameText), static_cast<LPCWSTR>(valueText),
      static_cast<LPCWSTR>(syntaxText), static_cast<LPCWSTR>(scopeText)));
}
