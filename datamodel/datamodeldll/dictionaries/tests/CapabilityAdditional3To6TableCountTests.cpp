// The driver's last four capability tables (additional3 to additional6): how many rows of each
// type and scope they hold, the shape each type fixes, and lookups of rows that stand apart.
#include <gtest/gtest.h>

#include <map>

#include "ExceptionClasses.h"
#include "FixtureDictionaries.h"

namespace {

using namespace DataModelIds;
using AV = AttributeValue;
using CS = CpssSyntax;

struct TableCounts {
  char const* table;
  CapabilityTable const& rows;
  std::size_t total;
  std::map<CapabilityTypeEnum, std::size_t> byType;
  std::size_t driverDefined;
  std::size_t listsNotOfKeywords;  // list rows whose syntax is not a set of keywords
};

std::vector<TableCounts> Tables() {
  CapabilityDictionaryTables const& t = CapabilityDictionaryTables::Generated();
  return {
      {"additional3",
       t.additional3,
       199,
       {{CAPTYPE_SUPPORTED_VALUES, 72},
        {CAPTYPE_SUPPORTED_FEATURES, 15},
        {CAPTYPE_IS_SUPPORTED, 29},
        {CAPTYPE_INT_RANGE, 70},
        {CAPTYPE_DIMENSION_RANGE, 2},
        {CAPTYPE_SUPPORTED_CHARS, 11}},
       74,
       14},
      {"additional4",
       t.additional4,
       119,
       {{CAPTYPE_SUPPORTED_VALUES, 40},
        {CAPTYPE_SUPPORTED_FEATURES, 14},
        {CAPTYPE_IS_SUPPORTED, 14},
        {CAPTYPE_INT_RANGE, 40},
        {CAPTYPE_DIMENSION_RANGE, 1},
        {CAPTYPE_SUPPORTED_CHARS, 10}},
       33,
       10},
      {"additional5",
       t.additional5,
       241,
       {{CAPTYPE_SUPPORTED_VALUES, 9},
        {CAPTYPE_SUPPORTED_FEATURES, 4},
        {CAPTYPE_IS_SUPPORTED, 19},
        {CAPTYPE_INT_RANGE, 34},
        {CAPTYPE_SUPPORTED_CHARS, 175}},
       55,
       2},
      {"additional6", t.additional6, 1, {{CAPTYPE_SUPPORTED_VALUES, 1}}, 0, 0},
  };
}

// The form, value kind and syntax a capability type gives a row of these tables; a list of
// supported values may hold other sets than keywords.
struct Shape {
  bool list;
  AV::AttributeValueEnum kind;
  CS::CpssSyntaxEnum syntax;
};
std::map<CapabilityTypeEnum, Shape> const kShapes = {
    {CAPTYPE_SUPPORTED_VALUES, {true, AV::AVTE_OPTION, CS::ECPSS_1SETOF_KEYWORD}},
    {CAPTYPE_SUPPORTED_FEATURES, {true, AV::AVTE_OPTION, CS::ECPSS_1SETOF_KEYWORD}},
    {CAPTYPE_IS_SUPPORTED, {false, AV::AVTE_BOOLEAN, CS::ECPSS_BOOLEAN}},
    {CAPTYPE_INT_RANGE, {false, AV::AVTE_RANGEOFINTEGER, CS::ECPSS_RANGE}},
    {CAPTYPE_DIMENSION_RANGE, {false, AV::AVTE_RANGEOFDIMENSION, CS::ECPSS_RANGEOFDIMENSION}},
    {CAPTYPE_SUPPORTED_CHARS, {false, AV::AVTE_STRING, CS::ECPSS_TEXT}},
};

std::u16string_view Text(WCHAR const* text) { return std::u16string_view(text); }
std::string Utf8(WCHAR const* text) { return tlm::platform::Utf16ToUtf8(Text(text)); }

}  // namespace

TEST(CapabilityAdditionalTables, HoldTheRowsOfEachTypeAndScope) {
  for (TableCounts const& table : Tables()) {
    SCOPED_TRACE(table.table);
    ASSERT_EQ(table.rows.count, table.total);
    std::map<CapabilityTypeEnum, std::size_t> byType;
    std::size_t driverDefined = 0, listsNotOfKeywords = 0;
    for (std::size_t i = 0; i < table.rows.count; ++i) {
      CapabilityTableRow const& row = table.rows.rows[i];
      ++byType[row.type];
      // The scope follows the private prefix of the name in these tables, with no exception.
      bool prefixed = Text(row.name).starts_with(u"tlmd-");
      EXPECT_EQ(row.scope, prefixed ? ESS_DRIVER_DEFINED : ESS_CPSS_DEFINED) << Utf8(row.name);
      driverDefined += prefixed;
      auto shape = kShapes.find(row.type);
      ASSERT_NE(shape, kShapes.end()) << Utf8(row.name);
      EXPECT_EQ(row.listForm, shape->second.list) << Utf8(row.name);
      EXPECT_EQ(row.valueKind, shape->second.kind) << Utf8(row.name);
      if (row.syntax != shape->second.syntax) {
        EXPECT_EQ(row.type, CAPTYPE_SUPPORTED_VALUES) << Utf8(row.name);
        ++listsNotOfKeywords;
      }
    }
    EXPECT_EQ(byType, table.byType);
    EXPECT_EQ(driverDefined, table.driverDefined);
    EXPECT_EQ(listsNotOfKeywords, table.listsNotOfKeywords);
  }
}

TEST(CapabilityAdditionalTables, EveryNameAndPairOfTheGeneratedRowsIsUnique) {
  CapabilityDictionary dictionary;  // the pair index refuses a second row of a pair
  CapabilityDictionaryTables const& t = CapabilityDictionaryTables::Generated();
  // The name index is built over every row on first use and refuses a second row of a name.
  EXPECT_NO_THROW(dictionary.Exists(CXString(u"fax-out-col-supported")));
  for (CapabilityTable const* table : {&t.additional3, &t.additional4, &t.additional5, &t.additional6})
    for (std::size_t i = 0; i < table->count; ++i)
      EXPECT_EQ(dictionary.GetCapabilityEntryRef(CXString(table->rows[i].name)).GetFeatureEnum(),
                F(table->rows[i].feature));
}

TEST(CapabilityAdditionalTables, RowsThatStandApartAreFoundByNameAndByPair) {
  struct Case {
    char16_t const* name;
    long feature;
    CapabilityTypeEnum type;
    bool list;
    AV::AttributeValueEnum kind;
    CS::CpssSyntaxEnum syntax;
    SpecScopeEnum scope;
  } const cases[] = {
      // Member lists and lists of other sets than keywords keep the value kind of an option.
      {u"fax-out-col-supported", 332, CAPTYPE_SUPPORTED_FEATURES, true, AV::AVTE_OPTION, CS::ECPSS_1SETOF_KEYWORD,
       ESS_CPSS_DEFINED},
      {u"context-based-restrictions-supported", 609, CAPTYPE_SUPPORTED_FEATURES, true, AV::AVTE_OPTION,
       CS::ECPSS_1SETOF_KEYWORD, ESS_CPSS_DEFINED},
      {u"proof-print-supported", 642, CAPTYPE_SUPPORTED_FEATURES, true, AV::AVTE_OPTION, CS::ECPSS_1SETOF_KEYWORD,
       ESS_CPSS_DEFINED},
      {u"tlmd-lanfax-coversheet-watermark-supported", 365, CAPTYPE_SUPPORTED_VALUES, true, AV::AVTE_OPTION,
       CS::ECPSS_1SETOF_NAME, ESS_DRIVER_DEFINED},
      {u"input-tray-supported", 193, CAPTYPE_SUPPORTED_VALUES, true, AV::AVTE_OPTION, CS::ECPSS_1SETOF_KEYWORD_OR_NAME,
       ESS_CPSS_DEFINED},
      {u"operation-id-supported", 655, CAPTYPE_SUPPORTED_VALUES, true, AV::AVTE_OPTION, CS::ECPSS_1SETOF_RANGE,
       ESS_CPSS_DEFINED},
      {u"qnmf-mime-type-supported", 657, CAPTYPE_SUPPORTED_VALUES, true, AV::AVTE_OPTION, CS::ECPSS_1SETOF_MIMEMEDIA,
       ESS_CPSS_DEFINED},
      {u"natural-language-adjustment-version-supported", 729, CAPTYPE_SUPPORTED_VALUES, true, AV::AVTE_OPTION,
       CS::ECPSS_1SETOF_NAME, ESS_CPSS_DEFINED},
      {u"printer-state-supported", 908, CAPTYPE_SUPPORTED_VALUES, true, AV::AVTE_OPTION, CS::ECPSS_1SETOF_ENUM,
       ESS_CPSS_DEFINED},
      {u"colorant-supported", 889, CAPTYPE_SUPPORTED_VALUES, true, AV::AVTE_OPTION, CS::ECPSS_1SETOF_KEYWORD_OR_NAME,
       ESS_CPSS_DEFINED},
      {u"which-jobs-supported", 864, CAPTYPE_SUPPORTED_VALUES, true, AV::AVTE_OPTION, CS::ECPSS_1SETOF_KEYWORD,
       ESS_CPSS_DEFINED},
      {u"document-reading-orientation-supported", 934, CAPTYPE_SUPPORTED_VALUES, true, AV::AVTE_OPTION,
       CS::ECPSS_1SETOF_KEYWORD, ESS_CPSS_DEFINED},
      // "-possible" rows belong to the "-actual" features.
      {u"installable-envelope-tray-possible", 933, CAPTYPE_SUPPORTED_VALUES, true, AV::AVTE_OPTION,
       CS::ECPSS_1SETOF_KEYWORD, ESS_CPSS_DEFINED},
      {u"installable-job-accounting-fdi-option-possible", 593, CAPTYPE_SUPPORTED_VALUES, true, AV::AVTE_OPTION,
       CS::ECPSS_1SETOF_KEYWORD, ESS_CPSS_DEFINED},
      // A private text's length is named "-supported"; a public text has a flag and a "-length".
      {u"tlmd-lanfax-coversheet-name-supported", 366, CAPTYPE_INT_RANGE, false, AV::AVTE_RANGEOFINTEGER,
       CS::ECPSS_RANGE, ESS_DRIVER_DEFINED},
      {u"tlmd-job-accounting-user-id-supported", 244, CAPTYPE_INT_RANGE, false, AV::AVTE_RANGEOFINTEGER,
       CS::ECPSS_RANGE, ESS_DRIVER_DEFINED},
      {u"recipient-name-supported", 379, CAPTYPE_IS_SUPPORTED, false, AV::AVTE_BOOLEAN, CS::ECPSS_BOOLEAN,
       ESS_CPSS_DEFINED},
      {u"recipient-name-length", 379, CAPTYPE_INT_RANGE, false, AV::AVTE_RANGEOFINTEGER, CS::ECPSS_RANGE,
       ESS_CPSS_DEFINED},
      {u"job-billing-id-supported", 852, CAPTYPE_IS_SUPPORTED, false, AV::AVTE_BOOLEAN, CS::ECPSS_BOOLEAN,
       ESS_CPSS_DEFINED},
      {u"job-billing-id-length", 852, CAPTYPE_INT_RANGE, false, AV::AVTE_RANGEOFINTEGER, CS::ECPSS_RANGE,
       ESS_CPSS_DEFINED},
      {u"natural-language-adjustment-string-supported", 730, CAPTYPE_IS_SUPPORTED, false, AV::AVTE_BOOLEAN,
       CS::ECPSS_BOOLEAN, ESS_CPSS_DEFINED},
      {u"save-password-supported", 640, CAPTYPE_IS_SUPPORTED, false, AV::AVTE_BOOLEAN, CS::ECPSS_BOOLEAN,
       ESS_CPSS_DEFINED},
      {u"ldap-server-password-supported", 905, CAPTYPE_IS_SUPPORTED, false, AV::AVTE_BOOLEAN, CS::ECPSS_BOOLEAN,
       ESS_CPSS_DEFINED},
      {u"ldap-server-password-length", 905, CAPTYPE_INT_RANGE, false, AV::AVTE_RANGEOFINTEGER, CS::ECPSS_RANGE,
       ESS_CPSS_DEFINED},
      // The ending is cut once: this range belongs to a feature whose own name ends "-supported".
      {u"max-recipients-col-supported-supported", 350, CAPTYPE_INT_RANGE, false, AV::AVTE_RANGEOFINTEGER,
       CS::ECPSS_RANGE, ESS_CPSS_DEFINED},
      {u"limit-supported", 861, CAPTYPE_INT_RANGE, false, AV::AVTE_RANGEOFINTEGER, CS::ECPSS_RANGE, ESS_CPSS_DEFINED},
      {u"job-id-supported", 867, CAPTYPE_INT_RANGE, false, AV::AVTE_RANGEOFINTEGER, CS::ECPSS_RANGE, ESS_CPSS_DEFINED},
      {u"capabilities-change-counter-supported", 893, CAPTYPE_INT_RANGE, false, AV::AVTE_RANGEOFINTEGER,
       CS::ECPSS_RANGE, ESS_CPSS_DEFINED},
      {u"media-col-database-change-counter-supported", 899, CAPTYPE_INT_RANGE, false, AV::AVTE_RANGEOFINTEGER,
       CS::ECPSS_RANGE, ESS_CPSS_DEFINED},
      {u"proof-print-copies-supported", 644, CAPTYPE_INT_RANGE, false, AV::AVTE_RANGEOFINTEGER, CS::ECPSS_RANGE,
       ESS_CPSS_DEFINED},
      {u"booklet-trim-width-supported", 759, CAPTYPE_DIMENSION_RANGE, false, AV::AVTE_RANGEOFDIMENSION,
       CS::ECPSS_RANGEOFDIMENSION, ESS_CPSS_DEFINED},
      // Characters: the feature's whole name comes first, "-chars" of its own included.
      {u"job-name-characters-supported", 78, CAPTYPE_SUPPORTED_CHARS, false, AV::AVTE_STRING, CS::ECPSS_TEXT,
       ESS_CPSS_DEFINED},
      {u"tlmd-watermark-characters-supported", 155, CAPTYPE_SUPPORTED_CHARS, false, AV::AVTE_STRING, CS::ECPSS_TEXT,
       ESS_DRIVER_DEFINED},
      {u"tlmd-driver-unique-filename-chars-characters-supported", 596, CAPTYPE_SUPPORTED_CHARS, false, AV::AVTE_STRING,
       CS::ECPSS_TEXT, ESS_DRIVER_DEFINED},
      {u"charge-number-characters-supported", 346, CAPTYPE_SUPPORTED_CHARS, false, AV::AVTE_STRING, CS::ECPSS_TEXT,
       ESS_CPSS_DEFINED},
  };
  CapabilityDictionary dictionary;
  for (Case const& c : cases) {
    SCOPED_TRACE(Utf8(c.name));
    CXString const name(c.name);
    ASSERT_TRUE(dictionary.Exists(name));
    CapabilityDictionaryEntry const& entry = dictionary.GetCapabilityEntryRef(name);
    EXPECT_EQ(&dictionary.GetCapabilityEntryRef(F(c.feature), c.type), &entry);
    EXPECT_EQ(entry.GetUniqueName(), name);
    EXPECT_EQ(entry.GetEntryName(), c.list ? CXString(u"value") : name);
    EXPECT_EQ(entry.GetNestedAttributeId().GetLevels().size(), c.list ? 1u : 0u);
    EXPECT_EQ(entry.GetSyntax(), c.kind);
    EXPECT_EQ(entry.GetCpssSyntax().GetSyntaxEnum(), c.syntax);
    EXPECT_EQ(entry.GetSpecScopeEnum(), c.scope);
  }
}

TEST(CapabilityAdditionalTables, FeaturesLackTheCapabilitiesTheirTablesLeaveOut) {
  CapabilityDictionary dictionary;
  struct Missing {
    long feature;
    CapabilityTypeEnum type;
  } const pairs[] = {
      {366, CAPTYPE_IS_SUPPORTED},  // "tlmd-lanfax-coversheet-name": a private text has no flag
      {346, CAPTYPE_IS_SUPPORTED},  // "charge-number": a length and characters only
      {346, CAPTYPE_SUPPORTED_VALUES},
      {638, CAPTYPE_IS_SUPPORTED},  // "job-password", while "save-password" has its flag
      {934, CAPTYPE_INT_RANGE},     // "document-reading-orientation": its list only
  };
  for (Missing const& m : pairs) EXPECT_FALSE(dictionary.Exists(F(m.feature), m.type)) << m.feature;
  for (char16_t const* name : {u"tlmd-lanfax-coversheet-name-length", u"tlmd-job-accounting-user-id-length",
                               u"charge-number-supported", u"job-password-supported"})
    EXPECT_FALSE(dictionary.Exists(CXString(name))) << Utf8(name);
  for (char16_t const* name :
       {u"charge-number-length", u"job-password-length", u"job-password-characters-supported",
        u"natural-language-adjustment-version-length", u"natural-language-adjustment-string-length",
        u"ldap-server-password-characters-supported"})
    EXPECT_TRUE(dictionary.Exists(CXString(name))) << Utf8(name);
}
