// The naming rules against the driver's generated tables: run over the features of the built
// feature dictionary, the rules give every generated capability row (its name, type, value kind,
// syntax and scope) but for the departures listed here, each with its reason.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "FeatureServices.h"
#include "FixtureDictionaries.h"

namespace {

using DataModelIds::CapabilityTypeEnum;

// Generated rows that the naming rules do not give.
constexpr char16_t const* kDepartures[] = {
    // The job feature's own capabilities: the rules leave the job feature aside.
    u"job-creation-attributes-supported",
    u"user-defined-values-supported",
    u"attributes-required",
    // Capabilities of the driver's media-weight features, named without their private prefix.
    u"media-weight-groups-supported",
    u"media-weight-depiction-supported",
    // Capability names that keep an earlier name of their features.
    u"tlmd-green-features-supported",
    u"tlmd-device-green-banner-page-supported",
    // Flags of octet-string features, which the rules give characters and a length only.
    u"job-accounting-user-passcode-supported",
    u"job-billing-passcode-supported",
    u"save-password-supported",
    // Flags of features whose value is a list of ranges or of integers, which get a range only.
    u"page-ranges-supported",
    u"input-documents-supported",
    u"pages-per-subset-supported",
    // Lengths and characters of keyword and URI option features, which the rules give a list only.
    u"print-with-context-length",
    u"printer-uri-length",
    u"save-location-length",
    u"force-color-pdl-length",
    u"form-save-location-length",
    u"form-location-length",
    u"tlmd-saved-settings-permissions-length",
    u"tlmd-bypass-tray-media-type-length",
    u"tlmd-bypass-tray-media-type-characters-supported",
    // A member list of a boolean feature.
    u"tlmd-print-jotf-supported",
    // The range of a public feature whose own name ends "-supported": the rules give it nothing.
    u"max-recipients-col-supported-supported",
};

std::string Utf8(CXString const& text) {
  return tlm::platform::Utf16ToUtf8(std::u16string_view(text, text.GetLength()));
}

// A row as the test compares it: name type valueKind syntax scope.
std::string Describe(CXString const& name, CapabilityTypeEnum type, AttributeValue::AttributeValueEnum kind,
                     CpssSyntax::CpssSyntaxEnum syntax, DataModelIds::SpecScopeEnum scope) {
  return Utf8(name) + " " + Utf8(CapabilityId::GetCapTypeDebugDisplayString(type)) + " " +
         Utf8(AttributeValue::GetDebugDisplayString(kind)) + " " + Utf8(CpssSyntax::GetDebugDisplayString(syntax)) +
         " " + Utf8(FeatureServices::GetDebugDisplayStringForSpecScopeEnum(scope));
}

// A dictionary without rows that reads the generated exception sets, for the rules to fill.
CapabilityDictionaryTables SetsOnly(CapabilityDictionaryTables const& generated) {
  CapabilityDictionaryTables tables{};
  tables.scopeExceptions = generated.scopeExceptions;
  tables.rangeNames = generated.rangeNames;
  tables.possibleNames = generated.possibleNames;
  return tables;
}

}  // namespace

TEST(CapabilityNamingRules, GiveEveryGeneratedRowButTheListedDepartures) {
  CapabilityDictionaryTables const& generated = CapabilityDictionaryTables::Generated();
  CapabilityDictionaryTables const sets = SetsOnly(generated);
  CapabilityDictionary made(sets);
  std::set<std::u16string_view> const departures(std::begin(kDepartures), std::end(kDepartures));
  std::set<LONG> analysed;
  std::size_t checked = 0, withoutFeature = 0;
  for (CapabilityTable const* table :
       {&generated.first, &generated.additional1, &generated.additional2, &generated.additional3,
        &generated.additional4, &generated.additional5, &generated.additional6}) {
    for (std::size_t i = 0; i < table->count; ++i) {
      CapabilityTableRow const& row = table->rows[i];
      auto feature = static_cast<DataModelIds::tagFeatureEnum>(row.feature);
      if (!FeatureId::DoesFeatureIdExist(feature)) {
        ++withoutFeature;  // its feature belongs to a table this build does not hold
        continue;
      }
      if (analysed.insert(row.feature).second) {
        std::vector<CXString> a, b, c, suggestions;
        made.AnalyzeFeatureAndValidateSuggestOrCreateCapability(FeatureId(feature), true, a, b, c, suggestions);
      }
      ++checked;
      std::string const expected = Describe(CXString(row.name), row.type, row.valueKind, row.syntax, row.scope);
      std::string given = "nothing";
      if (made.Exists(feature, row.type)) {
        CapabilityDictionaryEntry const& entry = made.GetCapabilityEntryRef(feature, row.type);
        given = Describe(entry.GetUniqueName(), entry.GetCapabilityTypeEnum(), entry.GetSyntax(),
                         entry.GetCpssSyntax().GetSyntaxEnum(), entry.GetSpecScopeEnum());
      }
      if (departures.count(row.name))
        EXPECT_NE(given, expected) << "listed as a departure, but the rules give it: " << expected;
      else
        EXPECT_EQ(given, expected) << "for feature " << row.feature << " " << Utf8(FeatureId(feature).GetUniqueName());
    }
  }
  RecordProperty("rows checked", static_cast<int>(checked));
  RecordProperty("rows whose feature is not built", static_cast<int>(withoutFeature));
}
