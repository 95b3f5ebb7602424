// CapabilityDictionary over the fixture tables: lookups by pair, name and feature, the two row
// shapes, and the naming rules that create or suggest the capabilities of a new feature.
#include <gtest/gtest.h>

#include "ExceptionClasses.h"
#include "FixtureDictionaries.h"
#include "ListOfValuesItemId.h"

namespace {

using DataModelIds::CapabilityTypeEnum;

class CapabilityDictionaryTest : public ::testing::Test {
 protected:
  // Adds a run-time feature to the thread's feature dictionary.
  FeatureId AddFeature(long feature, char16_t const* name, AttributeValue::AttributeValueEnum syntax,
                       CpssSyntax::CpssSyntaxEnum cpss,
                       DataModelIds::ParentFeatureEnum parent = DataModelIds::PFE_NOT_A_PARENT) {
    using namespace DataModelIds;
    fixture.Features().AddNewEntry(std::make_unique<FeatureDictionaryEntry>(
        NestedAttributeId(F(feature)), syntax, DM_MODE_DOCUMENT, E_CAPSOURCE_OTHER, RE_NEVER_REQUIRED,
        ME_ALWAYS_MUTABLE, SE_NOT_STATUS, JCE_JOTF_NONE, CDE_NOT_CODE_DRIVEN, SIDE_SAVE_IN_DEVMODE,
        LDE_LOAD_DEVMODE_AFFECTS, SSSE_ADD_TO_SAVED_SETTINGS, LSSE_LOAD_SETTINGS_AFFECTS, SDSE_ADD_TO_DEFAULT_SETTINGS,
        LDSE_LOAD_DEFAULT_SETTINGS_AFFECTS, DDSE_DRIVER_DEFAULTS_AFFECTS, SLPE_NOT_IN_STOCK_LIST, VCE_FULLY_VALIDATED,
        KFE_NORMAL, parent, MPE_NOT_A_PARENT, DNE_NO_DEFAULT_NAME, FeatureIdList(), CpssSyntax(cpss), CXString(name)));
    return FeatureId(F(feature));
  }

  std::vector<CXString> Analyze(FeatureId const& feature, bool create) {
    std::vector<CXString> a, b, c, suggestions;
    fixture.Capabilities().AnalyzeFeatureAndValidateSuggestOrCreateCapability(feature, create, a, b, c, suggestions);
    EXPECT_TRUE(a.empty() && b.empty() && c.empty());
    return suggestions;
  }

  ThreadFixtureDictionaries fixture;
  CapabilityDictionary& capabilities = fixture.Capabilities();
};

// The rows a feature was given, as (name, type, value kind, syntax, scope, list row).
struct Row {
  char16_t const* name;
  CapabilityTypeEnum type;
  AttributeValue::AttributeValueEnum kind;
  CpssSyntax::CpssSyntaxEnum syntax;
  DataModelIds::SpecScopeEnum scope;
  bool list;
};

void ExpectRows(CapabilityDictionary const& capabilities, long feature, std::vector<Row> const& rows) {
  EXPECT_EQ(capabilities.NumberOfEntries(F(feature)), rows.size());
  for (Row const& row : rows) {
    SCOPED_TRACE(row.type);
    ASSERT_TRUE(capabilities.Exists(F(feature), row.type));
    CapabilityDictionaryEntry const& entry = capabilities.GetCapabilityEntryRef(F(feature), row.type);
    EXPECT_EQ(entry.GetUniqueName(), CXString(row.name));
    EXPECT_EQ(entry.GetEntryName(), CXString(row.name));  // a created list row too
    EXPECT_EQ(entry.GetSyntax(), row.kind);
    EXPECT_EQ(entry.GetCpssSyntax().GetSyntaxEnum(), row.syntax);
    EXPECT_EQ(entry.GetSpecScopeEnum(), row.scope);
    EXPECT_EQ(entry.GetNestedAttributeId().GetLevels().size(), row.list ? 1u : 0u);
    EXPECT_EQ(&capabilities.GetCapabilityEntryRef(CXString(row.name)), &entry);
  }
}

}  // namespace

TEST_F(CapabilityDictionaryTest, FindsRowsByPairByNameAndByFeature) {
  EXPECT_EQ(capabilities.GetNumberOfIndexes(), 1u);
  CapabilityDictionaryEntry const& copies = capabilities.GetCapabilityEntryRef(F(43), DataModelIds::CAPTYPE_INT_RANGE);
  EXPECT_EQ(copies.GetEntryName(), CXString(u"copies-supported"));
  EXPECT_TRUE(copies.GetNestedAttributeId().GetSettingName().IsEmpty());
  CapabilityDictionaryEntry const& collate = capabilities.GetCapabilityEntryRef(CXString(u"sheet-collate-supported"));
  EXPECT_EQ(collate.GetEntryName(), CXString(u"value"));
  EXPECT_EQ(collate.GetFeatureEnum(), F(45));
  EXPECT_EQ(collate.GetCapabilityTypeEnum(), DataModelIds::CAPTYPE_SUPPORTED_VALUES);
  EXPECT_FALSE(capabilities.Exists(CXString(u"value")));
  EXPECT_FALSE(capabilities.Exists(F(43), DataModelIds::CAPTYPE_SUPPORTED_VALUES));
  EXPECT_THROW(capabilities.GetCapabilityEntryRef(F(43), DataModelIds::CAPTYPE_SUPPORTED_VALUES),
               ExceptionUnknownKeyRequest);
  EXPECT_EQ(capabilities.NumberOfEntries(F(2)), 3u);
  EXPECT_EQ(capabilities.GetCapabilityEntryRefs(F(162)).size(), 1u);
  EXPECT_FALSE(capabilities.AnyExist(F(140)));
  EXPECT_EQ(capabilities.NumberOfEntries(F(140)), 0u);
  EXPECT_THROW(capabilities.GetCapabilityEntryRefs(F(140)), ExceptionUnknownKeyRequest);
  EXPECT_EQ(capabilities.GetNumberOfIndexes(), 3u);
}

TEST_F(CapabilityDictionaryTest, ARowWhosePairOrNameIsTakenIsStoredNowhere) {
  EXPECT_TRUE(capabilities.Exists(CXString(u"copies-supported")));
  auto plain = [](long feature, CapabilityTypeEnum type, char16_t const* name) {
    CapabilityId id(F(feature), type);
    return std::make_unique<CapabilityDictionaryEntry>(NestedAttributeId(static_cast<SettingId const&>(id)),
                                                       CXString(name), AttributeValue::AVTE_RANGEOFINTEGER,
                                                       CpssSyntax(CpssSyntax::ECPSS_RANGE),
                                                       DataModelIds::ESS_CPSS_DEFINED);
  };
  EXPECT_THROW(capabilities.AddNewEntry(plain(43, DataModelIds::CAPTYPE_INT_RANGE, u"copies-2")),
               ExceptionDuplicateDictionaryIndexEntry);
  EXPECT_THROW(capabilities.AddNewEntry(plain(140, DataModelIds::CAPTYPE_INT_RANGE, u"copies-supported")),
               ExceptionDuplicateDictionaryIndexEntry);
  EXPECT_FALSE(capabilities.Exists(F(140), DataModelIds::CAPTYPE_INT_RANGE));
  EXPECT_FALSE(capabilities.Exists(CXString(u"copies-2")));
  EXPECT_EQ(capabilities.GetCapabilityEntryRef(CXString(u"copies-supported")).GetFeatureEnum(), F(43));
  capabilities.AddNewEntry(plain(140, DataModelIds::CAPTYPE_INT_RANGE, u"adjust-cyan-red-supported"));
  EXPECT_TRUE(capabilities.Exists(CXString(u"adjust-cyan-red-supported")));
}

TEST_F(CapabilityDictionaryTest, ANewFeatureGetsTheCapabilitiesItsSyntaxCallsFor) {
  using namespace DataModelIds;
  using AV = AttributeValue;
  using CS = CpssSyntax;
  struct Case {
    long feature;
    char16_t const* name;
    AV::AttributeValueEnum syntax;
    CS::CpssSyntaxEnum cpss;
    ParentFeatureEnum parent;
    std::vector<Row> rows;
  } cases[] = {
      {2400, u"job-note", AV::AVTE_STRING, CS::ECPSS_TEXT, PFE_NOT_A_PARENT,
       {{u"job-note-supported", CAPTYPE_IS_SUPPORTED, AV::AVTE_BOOLEAN, CS::ECPSS_BOOLEAN, ESS_CPSS_DEFINED, false},
        {u"job-note-characters-supported", CAPTYPE_SUPPORTED_CHARS, AV::AVTE_STRING, CS::ECPSS_TEXT, ESS_CPSS_DEFINED,
         false},
        {u"job-note-length", CAPTYPE_INT_RANGE, AV::AVTE_RANGEOFINTEGER, CS::ECPSS_RANGE, ESS_CPSS_DEFINED, false}}},
      {2401, u"tlmd-note", AV::AVTE_STRING, CS::ECPSS_TEXT, PFE_NOT_A_PARENT,
       {{u"tlmd-note-characters-supported", CAPTYPE_SUPPORTED_CHARS, AV::AVTE_STRING, CS::ECPSS_TEXT,
         ESS_DRIVER_DEFINED, false},
        {u"tlmd-note-supported", CAPTYPE_INT_RANGE, AV::AVTE_RANGEOFINTEGER, CS::ECPSS_RANGE, ESS_DRIVER_DEFINED,
         false}}},
      {2402, u"finish-mode", AV::AVTE_OPTION, CS::ECPSS_KEYWORD, PFE_NOT_A_PARENT,
       {{u"finish-mode-supported", CAPTYPE_SUPPORTED_VALUES, AV::AVTE_OPTION, CS::ECPSS_1SETOF_KEYWORD,
         ESS_CPSS_DEFINED, true}}},
      {2403, u"tray-label", AV::AVTE_OPTION, CS::ECPSS_NAME, PFE_NOT_A_PARENT,
       {{u"tray-label-supported", CAPTYPE_SUPPORTED_VALUES, AV::AVTE_OPTION, CS::ECPSS_1SETOF_NAME, ESS_CPSS_DEFINED,
         true},
        {u"tray-label-characters-supported", CAPTYPE_SUPPORTED_CHARS, AV::AVTE_STRING, CS::ECPSS_TEXT,
         ESS_CPSS_DEFINED, false},
        {u"tray-label-length", CAPTYPE_INT_RANGE, AV::AVTE_RANGEOFINTEGER, CS::ECPSS_RANGE, ESS_CPSS_DEFINED, false}}},
      {2404, u"sheet-count", AV::AVTE_INTEGER, CS::ECPSS_INTEGER, PFE_NOT_A_PARENT,
       {{u"sheet-count-supported", CAPTYPE_INT_RANGE, AV::AVTE_RANGEOFINTEGER, CS::ECPSS_RANGE, ESS_CPSS_DEFINED,
         false}}},
      {2405, u"sheet-span", AV::AVTE_RANGEOFINTEGER, CS::ECPSS_RANGE, PFE_NOT_A_PARENT,
       {{u"sheet-span-supported", CAPTYPE_INT_RANGE, AV::AVTE_RANGEOFINTEGER, CS::ECPSS_RANGE, ESS_CPSS_DEFINED,
         false}}},
      {2406, u"cover-back", AV::AVTE_LISTOFATTRIBUTES, CS::ECPSS_COLLECTION, PFE_CONTEXT_PARENT,
       {{u"cover-back-supported", CAPTYPE_SUPPORTED_FEATURES, AV::AVTE_OPTION, CS::ECPSS_1SETOF_KEYWORD,
         ESS_CPSS_DEFINED, true}}},
      // No capabilities: a public "-supported" name, a boolean, a job-ticket context collection.
      {2407, u"stapling-supported", AV::AVTE_OPTION, CS::ECPSS_KEYWORD, PFE_NOT_A_PARENT, {}},
      {2408, u"punching", AV::AVTE_BOOLEAN, CS::ECPSS_BOOLEAN, PFE_NOT_A_PARENT, {}},
      {2409, u"cover-back-context", AV::AVTE_LISTOFATTRIBUTES, CS::ECPSS_COLLECTION, PFE_CPSS_CONTEXT_PARENT, {}},
      // A private "-supported" name still gets its capability.
      {2410, u"tlmd-fold-supported", AV::AVTE_OPTION, CS::ECPSS_KEYWORD, PFE_NOT_A_PARENT,
       {{u"tlmd-fold-supported-supported", CAPTYPE_SUPPORTED_VALUES, AV::AVTE_OPTION, CS::ECPSS_1SETOF_KEYWORD,
         ESS_DRIVER_DEFINED, true}}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.feature);
    FeatureId feature = AddFeature(c.feature, c.name, c.syntax, c.cpss, c.parent);
    EXPECT_TRUE(Analyze(feature, true).empty());
    ExpectRows(capabilities, c.feature, c.rows);
    // A second analysis finds everything in place.
    EXPECT_TRUE(Analyze(feature, false).empty());
    EXPECT_EQ(capabilities.NumberOfEntries(F(c.feature)), c.rows.size());
  }
}

TEST_F(CapabilityDictionaryTest, TheExceptionSetsChangeScopeAndName) {
  using namespace DataModelIds;
  FeatureId pageRanges = AddFeature(60, u"page-ranges", AttributeValue::AVTE_RANGEOFINTEGER, CpssSyntax::ECPSS_RANGE);
  // The fixture already has its row; a feature without one shows what the rules would make.
  FeatureId memory = AddFeature(928, u"installable-memory-actual", AttributeValue::AVTE_OPTION, CpssSyntax::ECPSS_INTEGER);
  Analyze(memory, true);
  ExpectRows(capabilities, 928,
             {{u"installable-memory-possible", CAPTYPE_SUPPORTED_VALUES, AttributeValue::AVTE_OPTION,
               CpssSyntax::ECPSS_1SETOF_INTEGER, ESS_CPSS_DEFINED, true}});
  EXPECT_TRUE(Analyze(pageRanges, false).empty());
  ExpectRows(capabilities, 60,
             {{u"page-ranges-range", CAPTYPE_INT_RANGE, AttributeValue::AVTE_RANGEOFINTEGER, CpssSyntax::ECPSS_RANGE,
               ESS_DRIVER_DEFINED, false}});
  // The job feature gets nothing this way.
  EXPECT_TRUE(Analyze(FeatureId(F(2)), false).empty());
  EXPECT_EQ(capabilities.NumberOfEntries(F(2)), 3u);
}

TEST_F(CapabilityDictionaryTest, WithCreationOffAMissingCapabilityIsSuggestedAsATableRow) {
  FeatureId note = AddFeature(2420, u"job-note", AttributeValue::AVTE_STRING, CpssSyntax::ECPSS_TEXT);
  FeatureId mode = AddFeature(2421, u"finish-mode", AttributeValue::AVTE_OPTION, CpssSyntax::ECPSS_KEYWORD);
  std::vector<CXString> lines = Analyze(note, false);
  ASSERT_EQ(lines.size(), 3u);
  CXString expectedLength = CXString(u"             ADD_BASIC_CAP_ENTRY( ,") + CXString(u' ', 32) +
                            u" CAPTYPE_INT_RANGE,          \"job-note-length\"," + CXString(u' ', 29) +
                            u" AVTE_RANGEOFINTEGER,    ECPSS_RANGE,                   ESS_CPSS_DEFINED );";
  EXPECT_EQ(lines[2], expectedLength);
  std::vector<CXString> list = Analyze(mode, false);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Left(33), CXString(u"    ADD_LIST_OF_VALUES_CAP_ENTRY("));
  EXPECT_EQ(capabilities.NumberOfEntries(F(2420)), 0u);
  EXPECT_EQ(capabilities.NumberOfEntries(F(2421)), 0u);
}

TEST_F(CapabilityDictionaryTest, ACreatedNameThatAnotherCapabilityHoldsIsRefused) {
  using namespace DataModelIds;
  // "sheet-collate-supported" is the supported-values row of feature 45; a new feature named
  // "sheet-collate" (a different enum) would get the same capability name.
  EXPECT_TRUE(capabilities.Exists(CXString(u"sheet-collate-supported")));
  FeatureId twin = AddFeature(2430, u"tlmd-twin", AttributeValue::AVTE_OPTION, CpssSyntax::ECPSS_KEYWORD);
  CapabilityId id(F(2430), CAPTYPE_SUPPORTED_VALUES);
  NestedAttributeId nested{static_cast<AttributeId const&>(ListOfValuesItemId(0))};
  nested.PushParentCapability(id, CXString(u"sheet-collate-supported"));
  EXPECT_THROW(capabilities.AddNewEntry(std::make_unique<CapabilityDictionaryEntry>(
                   nested, CXString(u"sheet-collate-supported"), AttributeValue::AVTE_OPTION,
                   CpssSyntax(CpssSyntax::ECPSS_1SETOF_KEYWORD), ESS_CPSS_DEFINED)),
               ExceptionDuplicateDictionaryIndexEntry);
  EXPECT_FALSE(capabilities.Exists(F(2430), CAPTYPE_SUPPORTED_VALUES));
  Analyze(twin, true);
  EXPECT_TRUE(capabilities.Exists(CXString(u"tlmd-twin-supported")));
}
