// The first three capability tables as built from the driver's data: the constructor's own
// table and the first two additional ones, their shapes, scopes, names and edge rows.
#include <map>
#include <string>
#include <tuple>

#include "GeneratedDictionaries.h"

namespace {

using namespace DataModelIds;
using AttributeValueEnum = AttributeValue::AttributeValueEnum;
using CpssSyntaxEnum = CpssSyntax::CpssSyntaxEnum;

using FirstCapabilityTables = GeneratedDictionariesTest;

// What a row's shape fixes: its type, its form, the kind and the syntax of its value.
using Shape = std::tuple<CapabilityTypeEnum, bool, AttributeValueEnum, CpssSyntaxEnum>;

constexpr bool kList = true;
constexpr bool kPlain = false;

Shape const kKeywordList{CAPTYPE_SUPPORTED_VALUES, kList, AttributeValue::AVTE_OPTION,
                         CpssSyntax::ECPSS_1SETOF_KEYWORD};
Shape const kKeywordOrNameList{CAPTYPE_SUPPORTED_VALUES, kList, AttributeValue::AVTE_OPTION,
                               CpssSyntax::ECPSS_1SETOF_KEYWORD_OR_NAME};
Shape const kNameList{CAPTYPE_SUPPORTED_VALUES, kList, AttributeValue::AVTE_OPTION, CpssSyntax::ECPSS_1SETOF_NAME};
Shape const kUriList{CAPTYPE_SUPPORTED_VALUES, kList, AttributeValue::AVTE_OPTION, CpssSyntax::ECPSS_1SETOF_URI};
Shape const kMediaTypeList{CAPTYPE_SUPPORTED_VALUES, kList, AttributeValue::AVTE_OPTION,
                           CpssSyntax::ECPSS_1SETOF_MIMEMEDIA};
Shape const kEnumList{CAPTYPE_SUPPORTED_VALUES, kList, AttributeValue::AVTE_OPTION, CpssSyntax::ECPSS_1SETOF_ENUM};
Shape const kOptionsWithRangeSyntax{CAPTYPE_SUPPORTED_VALUES, kList, AttributeValue::AVTE_OPTION,
                                    CpssSyntax::ECPSS_1SETOF_RANGE};
Shape const kOptionsWithIntegerSyntax{CAPTYPE_SUPPORTED_VALUES, kList, AttributeValue::AVTE_OPTION,
                                      CpssSyntax::ECPSS_1SETOF_INTEGER};
Shape const kResolutionList{CAPTYPE_SUPPORTED_VALUES, kList, AttributeValue::AVTE_RESOLUTION,
                            CpssSyntax::ECPSS_1SETOF_RESOLUTION};
Shape const kMemberList{CAPTYPE_SUPPORTED_FEATURES, kList, AttributeValue::AVTE_OPTION,
                        CpssSyntax::ECPSS_1SETOF_KEYWORD};
Shape const kUserDefinableList{CAPTYPE_USER_DEFINABLE, kList, AttributeValue::AVTE_OPTION,
                               CpssSyntax::ECPSS_1SETOF_KEYWORD};
Shape const kRequiredList{CAPTYPE_REQUIRED_FEATURES, kList, AttributeValue::AVTE_OPTION,
                          CpssSyntax::ECPSS_1SETOF_KEYWORD};
Shape const kRangeList{CAPTYPE_LIST_OF_RANGES, kList, AttributeValue::AVTE_RANGEOFINTEGER,
                       CpssSyntax::ECPSS_1SETOF_RANGE};
Shape const kRange{CAPTYPE_INT_RANGE, kPlain, AttributeValue::AVTE_RANGEOFINTEGER, CpssSyntax::ECPSS_RANGE};
Shape const kDimensionRange{CAPTYPE_DIMENSION_RANGE, kPlain, AttributeValue::AVTE_RANGEOFDIMENSION,
                            CpssSyntax::ECPSS_RANGEOFDIMENSION};
Shape const kFlag{CAPTYPE_IS_SUPPORTED, kPlain, AttributeValue::AVTE_BOOLEAN, CpssSyntax::ECPSS_BOOLEAN};
Shape const kCharacterSet{CAPTYPE_SUPPORTED_CHARS, kPlain, AttributeValue::AVTE_STRING, CpssSyntax::ECPSS_TEXT};

bool IsList(CapabilityDictionaryEntry const& entry) { return !entry.GetNestedAttributeId().GetLevels().empty(); }

Shape ShapeOf(CapabilityDictionaryEntry const& entry) {
  return {entry.GetCapabilityTypeEnum(), IsList(entry), entry.GetSyntax(), entry.GetCpssSyntax().GetSyntaxEnum()};
}

// The built entries of a table's rows, tallied by shape and by scope.
struct Tally {
  std::map<Shape, std::size_t> shapes;
  std::size_t driverDefined = 0;
  std::size_t lists = 0;
};

Tally TallyOf(CapabilityDictionary const& capabilities, CapabilityTable const& table) {
  Tally tally;
  for (std::size_t i = 0; i < table.count; ++i) {
    CapabilityDictionaryEntry const& entry =
        capabilities.GetCapabilityEntryRef(F(table.rows[i].feature), table.rows[i].type);
    ++tally.shapes[ShapeOf(entry)];
    tally.driverDefined += entry.GetSpecScopeEnum() == ESS_DRIVER_DEFINED;
    tally.lists += IsList(entry);
  }
  return tally;
}

// How many features of a table have exactly `rows` rows there.
std::size_t FeaturesWithRows(CapabilityTable const& table, std::size_t rows) {
  std::map<long, std::size_t> perFeature;
  for (std::size_t i = 0; i < table.count; ++i) ++perFeature[table.rows[i].feature];
  std::size_t features = 0;
  for (auto const& [feature, count] : perFeature) features += count == rows;
  return features;
}

void ExpectCapabilityCount(CapabilityDictionary const& capabilities, long feature, unsigned int count) {
  EXPECT_EQ(capabilities.NumberOfEntries(F(feature)), count) << "feature " << feature;
}

bool EndsWith(std::u16string const& text, std::u16string const& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

TEST_F(FirstCapabilityTables, EachTableHasItsRowsOfEachShapeAndScope) {
  struct Case {
    char const* table;
    CapabilityTable const& rows;
    std::size_t count, lists, driverDefined;
    std::map<Shape, std::size_t> shapes;
  } cases[] = {
      {"first", CapabilityTables().first, 203, 106, 22,
       {{kKeywordList, 21}, {kKeywordOrNameList, 40}, {kNameList, 3}, {kUriList, 3}, {kMediaTypeList, 2},
        {kEnumList, 2}, {kOptionsWithRangeSyntax, 1}, {kResolutionList, 1}, {kMemberList, 28},
        {kUserDefinableList, 1}, {kRequiredList, 1}, {kRangeList, 3}, {kRange, 72}, {kDimensionRange, 8},
        {kFlag, 15}, {kCharacterSet, 2}}},
      {"additional1", CapabilityTables().additional1, 146, 93, 90,
       {{kKeywordList, 75}, {kNameList, 5}, {kKeywordOrNameList, 6}, {kMediaTypeList, 1}, {kMemberList, 6},
        {kRange, 49}, {kFlag, 4}}},
      {"additional2", CapabilityTables().additional2, 89, 62, 60,
       {{kKeywordList, 53}, {kKeywordOrNameList, 4}, {kNameList, 1}, {kEnumList, 1}, {kOptionsWithIntegerSyntax, 1},
        {kMemberList, 2}, {kRange, 24}, {kFlag, 2}, {kCharacterSet, 1}}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.table);
    ASSERT_EQ(c.rows.count, c.count);
    Tally tally = TallyOf(Capabilities(), c.rows);
    EXPECT_EQ(tally.shapes, c.shapes);
    EXPECT_EQ(tally.lists, c.lists);
    EXPECT_EQ(tally.driverDefined, c.driverDefined);
  }
}

TEST_F(FirstCapabilityTables, EveryRowIsFoundByItsPairAndByItsName) {
  for (CapabilityTable const* table :
       {&CapabilityTables().first, &CapabilityTables().additional1, &CapabilityTables().additional2}) {
    for (std::size_t i = 0; i < table->count; ++i) {
      CapabilityTableRow const& row = table->rows[i];
      SCOPED_TRACE(testing::Message() << "feature " << row.feature << ", type " << row.type);
      CapabilityDictionaryEntry const& entry = Capabilities().GetCapabilityEntryRef(F(row.feature), row.type);
      EXPECT_EQ(&Capabilities().GetCapabilityEntryRef(CXString(row.name)), &entry);
      EXPECT_EQ(entry.GetUniqueName(), CXString(row.name));
      // A list row describes the value of one item; a plain row is named after itself.
      EXPECT_EQ(entry.GetEntryName(), CXString(row.listForm ? u"value" : row.name));
      EXPECT_EQ(entry.GetSpecScopeEnum(), row.scope);
    }
  }
}

TEST_F(FirstCapabilityTables, EdgeRowsHaveTheirShapeAndScope) {
  struct Case {
    long feature;
    CapabilityTypeEnum type;
    char16_t const* name;
    Shape shape;
    SpecScopeEnum scope;
  } cases[] = {
      // The constructor's own table.
      {2, CAPTYPE_SUPPORTED_FEATURES, u"job-creation-attributes-supported", kMemberList, ESS_CPSS_DEFINED},
      {2, CAPTYPE_USER_DEFINABLE, u"user-defined-values-supported", kUserDefinableList, ESS_CPSS_DEFINED},
      {2, CAPTYPE_REQUIRED_FEATURES, u"attributes-required", kRequiredList, ESS_CPSS_DEFINED},
      {43, CAPTYPE_INT_RANGE, u"copies-supported", kRange, ESS_CPSS_DEFINED},
      {60, CAPTYPE_IS_SUPPORTED, u"page-ranges-supported", kFlag, ESS_CPSS_DEFINED},
      {60, CAPTYPE_INT_RANGE, u"page-ranges-range", kRange, ESS_DRIVER_DEFINED},
      {148, CAPTYPE_INT_RANGE, u"pages-per-subset-range", kRange, ESS_DRIVER_DEFINED},
      {94, CAPTYPE_SUPPORTED_VALUES, u"printer-resolution-supported", kResolutionList, ESS_CPSS_DEFINED},
      {178, CAPTYPE_SUPPORTED_VALUES, u"media-hole-count-supported", kOptionsWithRangeSyntax, ESS_CPSS_DEFINED},
      {540, CAPTYPE_LIST_OF_RANGES, u"media-weight-groups-supported", kRangeList, ESS_CPSS_DEFINED},
      {539, CAPTYPE_SUPPORTED_VALUES, u"media-weight-depiction-supported", kKeywordList, ESS_CPSS_DEFINED},
      {929, CAPTYPE_SUPPORTED_CHARS, u"job-account-general-id-characters-supported", kCharacterSet, ESS_CPSS_DEFINED},
      {75, CAPTYPE_DIMENSION_RANGE, u"forms-x-image-shift-supported", kDimensionRange, ESS_CPSS_DEFINED},
      {286, CAPTYPE_SUPPORTED_FEATURES, u"tlmd-print-jotf-supported", kMemberList, ESS_DRIVER_DEFINED},
      {827, CAPTYPE_INT_RANGE, u"job-hold-until-time-supported", kRange, ESS_CPSS_DEFINED},
      {859, CAPTYPE_SUPPORTED_VALUES, u"tlmd-bypass-tray-media-type-supported", kKeywordList, ESS_DRIVER_DEFINED},
      {599, CAPTYPE_INT_RANGE, u"tlmd-msdevcap-input-tray-length", kRange, ESS_DRIVER_DEFINED},
      // The first additional table.
      {3, CAPTYPE_SUPPORTED_VALUES, u"tlmd-ms-orientation-supported", kKeywordList, ESS_DRIVER_DEFINED},
      {4, CAPTYPE_INT_RANGE, u"tlmd-ms-scale-supported", kRange, ESS_DRIVER_DEFINED},
      {155, CAPTYPE_SUPPORTED_VALUES, u"tlmd-watermark-supported", kNameList, ESS_DRIVER_DEFINED},
      {155, CAPTYPE_INT_RANGE, u"tlmd-watermark-length", kRange, ESS_DRIVER_DEFINED},
      {187, CAPTYPE_INT_RANGE, u"input-documents-range", kRange, ESS_DRIVER_DEFINED},
      {187, CAPTYPE_IS_SUPPORTED, u"input-documents-supported", kFlag, ESS_CPSS_DEFINED},
      {814, CAPTYPE_SUPPORTED_VALUES, u"installable-authentication-module-possible", kKeywordList, ESS_CPSS_DEFINED},
      {546, CAPTYPE_SUPPORTED_VALUES, u"installable-ascii-job-ticket-possible", kKeywordList, ESS_CPSS_DEFINED},
      {71, CAPTYPE_IS_SUPPORTED, u"form-name-supported", kFlag, ESS_CPSS_DEFINED},
      {236, CAPTYPE_SUPPORTED_VALUES, u"document-format-supported", kMediaTypeList, ESS_CPSS_DEFINED},
      {739, CAPTYPE_SUPPORTED_FEATURES, u"pad-printing-supported", kMemberList, ESS_CPSS_DEFINED},
      {743, CAPTYPE_SUPPORTED_FEATURES, u"cover-back-pad-supported", kMemberList, ESS_CPSS_DEFINED},
      // Named after their features' keywords.
      {798, CAPTYPE_SUPPORTED_VALUES, u"tlmd-olva-features-supported", kKeywordList, ESS_DRIVER_DEFINED},
      {812, CAPTYPE_SUPPORTED_VALUES, u"tlmd-device-olva-banner-page-supported", kKeywordList, ESS_DRIVER_DEFINED},
      // The second additional table.
      {239, CAPTYPE_SUPPORTED_VALUES, u"installable-job-accounting-system-possible", kKeywordList, ESS_CPSS_DEFINED},
      {269, CAPTYPE_SUPPORTED_VALUES, u"installable-pendra-module-possible", kKeywordList, ESS_CPSS_DEFINED},
      {914, CAPTYPE_IS_SUPPORTED, u"host-address-supported", kFlag, ESS_CPSS_DEFINED},
      {914, CAPTYPE_SUPPORTED_CHARS, u"host-address-characters-supported", kCharacterSet, ESS_CPSS_DEFINED},
      {914, CAPTYPE_INT_RANGE, u"host-address-length", kRange, ESS_CPSS_DEFINED},
      {928, CAPTYPE_SUPPORTED_VALUES, u"installable-memory-possible", kOptionsWithIntegerSyntax, ESS_CPSS_DEFINED},
      {279, CAPTYPE_SUPPORTED_VALUES, u"job-state-supported", kEnumList, ESS_CPSS_DEFINED},
      {255, CAPTYPE_INT_RANGE, u"tlmd-printer-name-length", kRange, ESS_DRIVER_DEFINED},
      {257, CAPTYPE_INT_RANGE, u"tlmd-device-bidi-ip-address-supported", kRange, ESS_DRIVER_DEFINED},
      {278, CAPTYPE_INT_RANGE, u"job-originating-user-name-length", kRange, ESS_CPSS_DEFINED},
      {325, CAPTYPE_SUPPORTED_VALUES, u"tlmd-ui-finshing-custom-supported", kNameList, ESS_DRIVER_DEFINED},
      {2329, CAPTYPE_SUPPORTED_VALUES, u"tlmd-priv-ui-job-accounting-user-id-edit-supported", kKeywordList,
       ESS_DRIVER_DEFINED},
      {246, CAPTYPE_SUPPORTED_VALUES, u"job-account-type-supported", kKeywordList, ESS_CPSS_DEFINED},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << "feature " << c.feature << ", type " << c.type);
    ASSERT_TRUE(Capabilities().Exists(F(c.feature), c.type));
    CapabilityDictionaryEntry const& entry = Capabilities().GetCapabilityEntryRef(F(c.feature), c.type);
    EXPECT_EQ(entry.GetUniqueName(), CXString(c.name));
    EXPECT_EQ(ShapeOf(entry), c.shape);
    EXPECT_EQ(entry.GetSpecScopeEnum(), c.scope);
  }
  // The name as written, not as it might be spelled.
  EXPECT_FALSE(Capabilities().Exists(CXString(u"tlmd-ui-finishing-custom-supported")));
}

TEST_F(FirstCapabilityTables, TablesBeginAndEndWithTheirEdgeRows) {
  struct Case {
    CapabilityTable const& table;
    long firstFeature;
    CapabilityTypeEnum firstType;
    long lastFeature;
    CapabilityTypeEnum lastType;
  } cases[] = {
      {CapabilityTables().first, 2, CAPTYPE_SUPPORTED_FEATURES, 599, CAPTYPE_INT_RANGE},
      {CapabilityTables().additional1, 3, CAPTYPE_SUPPORTED_VALUES, 743, CAPTYPE_SUPPORTED_FEATURES},
      {CapabilityTables().additional2, 239, CAPTYPE_SUPPORTED_VALUES, 253, CAPTYPE_SUPPORTED_VALUES},
  };
  for (Case const& c : cases) {
    ASSERT_GT(c.table.count, 0u);
    EXPECT_EQ(c.table.rows[0].feature, c.firstFeature);
    EXPECT_EQ(c.table.rows[0].type, c.firstType);
    EXPECT_EQ(c.table.rows[c.table.count - 1].feature, c.lastFeature);
    EXPECT_EQ(c.table.rows[c.table.count - 1].type, c.lastType);
  }
}

TEST_F(FirstCapabilityTables, FeaturesHaveTheirNumberOfRows) {
  // Over the whole dictionary.
  ExpectCapabilityCount(Capabilities(), 2, 3);
  ExpectCapabilityCount(Capabilities(), 4, 1);
  ExpectCapabilityCount(Capabilities(), 60, 2);
  ExpectCapabilityCount(Capabilities(), 187, 2);
  // Within a table: twelve features of the first additional table have a list and its range; in
  // the second, "host-address" has three rows and six features two.
  EXPECT_EQ(FeaturesWithRows(CapabilityTables().additional1, 2), 12u);
  EXPECT_EQ(FeaturesWithRows(CapabilityTables().additional1, 3), 0u);
  EXPECT_EQ(FeaturesWithRows(CapabilityTables().additional2, 3), 1u);
  EXPECT_EQ(FeaturesWithRows(CapabilityTables().additional2, 2), 6u);
  EXPECT_EQ(FeaturesWithRows(CapabilityTables().additional2, 4), 0u);
}

TEST_F(FirstCapabilityTables, PossibleNamesAndScopeExceptionsAreInTheirSets) {
  auto inSet = [](CapabilityIdSet const& set, CapabilityTableRow const& row) {
    for (std::size_t i = 0; i < set.count; ++i)
      if (set.rows[i].feature == row.feature && set.rows[i].type == row.type) return true;
    return false;
  };
  struct Case {
    CapabilityTable const& table;
    std::size_t possible, exceptions;
  } cases[] = {{CapabilityTables().first, 0, 4},
               {CapabilityTables().additional1, 2, 1},
               {CapabilityTables().additional2, 13, 0}};
  for (Case const& c : cases) {
    std::size_t possible = 0, exceptions = 0;
    for (std::size_t i = 0; i < c.table.count; ++i) {
      CapabilityTableRow const& row = c.table.rows[i];
      bool named = EndsWith(row.name, u"-possible");
      EXPECT_EQ(named, inSet(CapabilityTables().possibleNames, row)) << tlm::platform::Utf16ToUtf8(row.name);
      possible += named;
      exceptions += inSet(CapabilityTables().scopeExceptions, row);
    }
    EXPECT_EQ(possible, c.possible);
    EXPECT_EQ(exceptions, c.exceptions);
  }
}

TEST_F(FirstCapabilityTables, RangesAreNamedSupportedLengthOrRange) {
  struct Case {
    CapabilityTable const& table;
    std::size_t supported, length, range;
  } cases[] = {{CapabilityTables().first, 30, 40, 2},
               {CapabilityTables().additional1, 13, 35, 1},
               {CapabilityTables().additional2, 17, 7, 0}};
  for (Case const& c : cases) {
    std::size_t supported = 0, length = 0, range = 0;
    for (std::size_t i = 0; i < c.table.count; ++i) {
      CapabilityTableRow const& row = c.table.rows[i];
      if (row.type != CAPTYPE_INT_RANGE) continue;
      supported += EndsWith(row.name, u"-supported");
      length += EndsWith(row.name, u"-length");
      range += EndsWith(row.name, u"-range");
    }
    EXPECT_EQ(supported, c.supported);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(range, c.range);
  }
}
