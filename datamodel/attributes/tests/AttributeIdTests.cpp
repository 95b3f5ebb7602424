// Attribute identifiers: exact and wildcard equality, the total order over all kinds, checksum
// values, run-time numbering boundaries and the texts that need no dictionary.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CapabilityId.h"
#include "FeatureId.h"
#include "ListOfValuesItemId.h"
#include "ValueId.h"

namespace {

std::u16string Text(CXString const& text) { return std::u16string(static_cast<LPCWSTR>(text)); }

DataModelIds::tagFeatureEnum F(LONG value) { return static_cast<DataModelIds::tagFeatureEnum>(value); }
DataModelIds::tagValueEnum V(LONG value) { return static_cast<DataModelIds::tagValueEnum>(value); }
DataModelIds::CapabilityTypeEnum T(LONG value) { return static_cast<DataModelIds::CapabilityTypeEnum>(value); }

using IdMaker = std::function<std::unique_ptr<AttributeId>()>;

IdMaker Feat(LONG feature) {
  return [=] { return std::unique_ptr<AttributeId>(new FeatureId(F(feature))); };
}
IdMaker Cap(LONG feature, LONG type) {
  return [=] { return std::unique_ptr<AttributeId>(new CapabilityId(F(feature), T(type))); };
}
IdMaker Item(std::uint32_t index) {
  return [=] { return std::unique_ptr<AttributeId>(new ListOfValuesItemId(index)); };
}
IdMaker Val(LONG value) {
  return [=] { return std::unique_ptr<AttributeId>(new ValueId(V(value))); };
}

TEST(AttributeIdTest, EqualityWildcardsAndOrder) {
  struct Case {
    char const* what;
    IdMaker a;
    IdMaker b;
    bool equal;
    bool withWildcards;
    bool aMatchesB;  // a.IsEqualWithWildcardsOnlyOnRight(b): wildcards of b only
    bool bMatchesA;
    bool aLess;
    bool bLess;
  };
  const Case cases[] = {
      {"same feature", Feat(5), Feat(5), true, true, true, true, false, false},
      {"features by enum", Feat(5), Feat(6), false, false, false, false, true, false},
      {"wildcard feature", Feat(1), Feat(5), false, true, false, true, true, false},
      {"two wildcards", Feat(1), Feat(1), true, true, true, true, false, false},
      // Kinds never match, and order features, capabilities, items, values.
      {"feature and value of one number", Feat(5), Val(5), false, false, false, false, true, false},
      {"wildcard feature and a value", Feat(1), Val(5001), false, false, false, false, true, false},
      {"feature before capability", Feat(900), Cap(1, 24001), false, false, false, false, true, false},
      {"capability before item", Cap(4, 24001), Item(0), false, false, false, false, true, false},
      {"item before value", Item(100), Val(1), false, false, false, false, true, false},
      {"capability before any value", Cap(4, 24001), Val(5001), false, false, false, false, true, false},
      // Capabilities match their two keys separately.
      {"capability by feature first", Cap(3, 24010), Cap(4, 24001), false, false, false, false, true, false},
      {"capability then type", Cap(4, 24004), Cap(4, 24005), false, false, false, false, true, false},
      {"type wildcard", Cap(5, 24005), Cap(5, 24001), false, true, true, false, false, true},
      {"type wildcard, other feature", Cap(7, 24005), Cap(5, 24001), false, false, false, false, false, true},
      {"feature wildcard", Cap(5, 24005), Cap(1, 24005), false, true, true, false, false, true},
      {"full wildcard", Cap(9, 24009), Cap(1, 24001), false, true, true, false, false, true},
      {"one wildcard each", Cap(1, 24005), Cap(5, 24001), false, true, false, false, true, false},
      // Items have no wildcard; they order unsigned.
      {"items", Item(2), Item(10), false, false, false, false, true, false},
      {"same item", Item(3), Item(3), true, true, true, true, false, false},
      {"large item", Item(1), Item(0x80000000u), false, false, false, false, true, false},
      {"wildcard value", Val(5001), Val(42), false, true, false, true, false, true},
      {"values", Val(42), Val(41), false, false, false, false, false, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    auto a = c.a();
    auto b = c.b();
    EXPECT_EQ(a->IsEqual(*b), c.equal);
    EXPECT_EQ(b->IsEqual(*a), c.equal);
    EXPECT_EQ(a->IsEqualWithWildcards(*b), c.withWildcards);
    EXPECT_EQ(b->IsEqualWithWildcards(*a), c.withWildcards);  // symmetric
    EXPECT_EQ(a->IsEqualWithWildcardsOnlyOnRight(*b), c.aMatchesB);
    EXPECT_EQ(b->IsEqualWithWildcardsOnlyOnRight(*a), c.bMatchesA);
    EXPECT_EQ(a->LessThan(*b), c.aLess);
    EXPECT_EQ(b->LessThan(*a), c.bLess);
    EXPECT_TRUE(a->Clone()->IsEqual(*a));
  }
}

TEST(AttributeIdTest, MixedContainersSortByKindThenKeys) {
  std::vector<std::unique_ptr<AttributeId>> ids;
  for (IdMaker const& make : {Val(7), Item(1), Cap(2, 24005), Feat(9), Val(5001), Feat(2), Cap(2, 24004), Item(0)}) {
    ids.push_back(make());
  }
  std::sort(ids.begin(), ids.end(), [](auto const& a, auto const& b) { return a->LessThan(*b); });
  std::vector<std::uint32_t> checksums;
  for (auto const& id : ids) checksums.push_back(id->GetValueForChecksum());
  const std::vector<std::uint32_t> expected = {2, 9, 24004u * 65536 + 2, 24005u * 65536 + 2, 0, 4096, 7, 5001};
  EXPECT_EQ(checksums, expected);
}

TEST(AttributeIdTest, ChecksumValuesWildcardsAndRunTimeNumbers) {
  struct Case {
    char const* what;
    IdMaker make;
    std::uint32_t checksum;
    bool wildcard;
    bool containsWildcard;
    bool dynamic;
  };
  const Case cases[] = {
      {"wildcard feature", Feat(1), 1, true, true, false},
      {"last generated feature", Feat(941), 941, false, false, false},
      {"first run-time feature", Feat(942), 942, false, false, true},
      {"private feature", Feat(2329), 2329, false, false, true},
      {"capability", Cap(5, 24005), 24005u * 65536u + 5u, false, false, false},
      {"type wildcard", Cap(5, 24001), 24001u * 65536u + 5u, false, true, false},
      {"full wildcard", Cap(1, 24001), 24001u * 65536u + 1u, true, true, false},
      {"run-time capability", Cap(942, 24005), 24005u * 65536u + 942u, false, false, true},
      {"item 3", Item(3), 12288, false, false, false},
      {"item wraps", Item(0x00100001u), 4096, false, false, false},
      {"wildcard value", Val(5001), 5001, true, true, false},
      {"last generated value", Val(10209), 10209, false, false, false},
      {"first run-time value", Val(10210), 10210, false, false, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    auto id = c.make();
    EXPECT_EQ(id->GetValueForChecksum(), c.checksum);
    EXPECT_EQ(id->IsWildcard(), c.wildcard);
    EXPECT_EQ(id->ContainsWildcard(), c.containsWildcard);
    EXPECT_EQ(id->IsDynamicallyGeneratedAttributeId(), c.dynamic);
  }
}

TEST(AttributeIdTest, DefaultsAreWildcards) {
  EXPECT_TRUE(FeatureId().IsWildcard());
  EXPECT_TRUE(CapabilityId().IsWildcard());
  EXPECT_TRUE(ValueId().IsWildcard());
  EXPECT_EQ(Text(ValueId().GetAsCpssString()), u"");
  EXPECT_EQ(ListOfValuesItemId().GetItemIndex(), 0u);
  EXPECT_FALSE(ValueId(V(42)) != ValueId(V(42)));
  EXPECT_TRUE(ValueId(V(42)) != ValueId(V(43)));
}

TEST(AttributeIdTest, ResolveReplacesGenericItemsFrontToBack) {
  std::vector<ListOfValuesItemId> indices = {ListOfValuesItemId(3), ListOfValuesItemId(7)};
  auto resolved = ListOfValuesItemId(0).ResolveToSpecificAttributeId(indices);
  EXPECT_TRUE(resolved->IsEqual(ListOfValuesItemId(3)));
  ASSERT_EQ(indices.size(), 1u);
  EXPECT_EQ(indices[0].GetItemIndex(), 7u);

  auto feature = FeatureId(F(5)).ResolveToSpecificAttributeId(indices);
  EXPECT_TRUE(feature->IsEqual(FeatureId(F(5))));
  EXPECT_EQ(indices.size(), 1u);

  indices.clear();
  auto copy = ListOfValuesItemId(4).ResolveToSpecificAttributeId(indices);
  EXPECT_TRUE(copy->IsEqual(ListOfValuesItemId(4)));
}

TEST(AttributeIdTest, TextsWithoutDictionary) {
  EXPECT_EQ(Text(ListOfValuesItemId(3).GetAsCpssString()), u"value");
  EXPECT_EQ(Text(ListOfValuesItemId(3).GetDumpDisplayString(true)), u"ListOfValuesItemId 3");
  EXPECT_EQ(Text(FeatureId(F(5)).GetDumpDisplayString(false)), u"Feat=5 (0x5)");
  EXPECT_EQ(Text(FeatureId().GetDumpDisplayString(true)), u"Feat='any' 1 (0x1)");
  EXPECT_EQ(Text(FeatureId(F(2)).GetDumpDisplayString(true)), u"Feat='job-level' 2 (0x2)");
  EXPECT_EQ(Text(CapabilityId(F(5), T(24005)).GetDumpDisplayString(false)),
            u"Cap=5 (0x5) & CAPTYPE_SUPPORTED_VALUES (24005 / 0x5dc5)");
  EXPECT_EQ(Text(ValueId(V(42)).GetDumpDisplayString(false)), u"42 (0x2a)");
  EXPECT_EQ(Text(AttributeId::GetDebugDisplayString(AttributeId::AIE_LISTOFVALUESITEMID)), u"ItemId");
  EXPECT_EQ(Text(AttributeId::GetDebugDisplayString(static_cast<AttributeId::AttributeIdEnum>(5))), u"UNKNOWN!");
  EXPECT_EQ(Text(FeatureId::GetCpssContextFeatureSuffix()), u"-context");
  EXPECT_EQ(Text(FeatureId::GetCpssDisplayStringForFeatureList({})), u"");
  EXPECT_EQ(Text(FeatureId::GetVectorOfFeaturesDumpDisplayString({FeatureId(F(5)), FeatureId(F(6))})),
            u"Feat=5 (0x5), Feat=6 (0x6)");
  EXPECT_EQ(Text(ValueId::GetVectorOfValuesDumpDisplayString({ValueId(V(7)), ValueId(V(8))})), u"7 (0x7), 8 (0x8)");
  EXPECT_TRUE(FeatureId::GetFeatureEnumDumpString(F(5), true).IsEmpty());
}

TEST(CapabilityIdTest, TypeTextsAndParsing) {
  struct Case {
    LONG type;
    char16_t const* text;
    char16_t const* enumerator;
  };
  const Case cases[] = {
      {24001, u"any", u"CAPTYPE_ANY"},
      {24002, u"range", u"CAPTYPE_INT_RANGE"},
      {24003, u"dimension-range", u"CAPTYPE_DIMENSION_RANGE"},
      {24004, u"features", u"CAPTYPE_SUPPORTED_FEATURES"},
      {24005, u"values", u"CAPTYPE_SUPPORTED_VALUES"},
      {24006, u"characters", u"CAPTYPE_SUPPORTED_CHARS"},
      {24007, u"required", u"CAPTYPE_REQUIRED_FEATURES"},
      {24008, u"user-definable", u"CAPTYPE_USER_DEFINABLE"},
      {24009, u"is-supported", u"CAPTYPE_IS_SUPPORTED"},
      {24010, u"list-of-ranges", u"CAPTYPE_LIST_OF_RANGES"},
      // The state types are never written by name.
      {24011, u"UNKNOWN!", u"CAPTYPE_FEATURE_STATE"},
      {24012, u"UNKNOWN!", u"CAPTYPE_OPTION_STATE"},
      {24013, u"UNKNOWN!", u"CAPTYPE_UNSPECIFIED_STATE"},
      {24014, u"UNKNOWN!", u"UNKNOWN!"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(Text(CapabilityId::GetCapabilityTypeString(T(c.type))), c.text);
    EXPECT_EQ(Text(CapabilityId(F(5), T(c.type)).GetCapabilityTypeString()), c.text);
    EXPECT_EQ(Text(CapabilityId::GetCapTypeDebugDisplayString(T(c.type))), c.enumerator);
    if (c.type <= 24010) {
      EXPECT_EQ(CapabilityId::GetCapabilityTypeFromString(CXString(c.text)), c.type);
    }
  }
  // Any other text, in other case or empty, means the supported features.
  for (char16_t const* text : {u"Values", u"", u"value", u" any", u"UNKNOWN!"}) {
    EXPECT_EQ(CapabilityId::GetCapabilityTypeFromString(CXString(text)), DataModelIds::CAPTYPE_SUPPORTED_FEATURES);
  }
}

TEST(FeatureIdTest, PolicyEnumerationNames) {
  struct Case {
    std::function<CXString(LONG)> name;
    LONG value;
    char16_t const* text;
  };
  const Case cases[] = {
      // Right-aligned to the longest name of their column.
      {FeatureId::GetDebugDisplayStringForMutability, 11, u"  ME_ALWAYS_MUTABLE"},
      {FeatureId::GetDebugDisplayStringForMutability, 12, u"ME_ALWAYS_IMMUTABLE"},
      {FeatureId::GetDebugDisplayStringForCapabilitySource, 111, u" E_CAPSOURCE_OTHER"},
      {FeatureId::GetDebugDisplayStringForRequired, 22, u" RE_NEVER_REQUIRED"},
      {FeatureId::GetDebugDisplayStringForStatus, 31, u" SE_IS_STATUS"},
      {FeatureId::GetDebugDisplayStringForJotfCapable, 48, u"              JCE_JOTF_ALL"},
      {FeatureId::GetDebugDisplayStringForCodeDriven, 51, u" CDE_IS_CODE_DRIVEN"},
      {FeatureId::GetDebugDisplayStringForSaveInDevMode, 61, u"  SIDE_SAVE_IN_DEVMODE"},
      {FeatureId::GetDebugDisplayStringForSavedSettings, 81, u"   SSSE_ADD_TO_SAVED_SETTINGS"},
      {FeatureId::GetDebugDisplayStringForSaveDefaultSettings, 142, u"SDSE_OMIT_FROM_DEFAULT_SETTINGS"},
      {FeatureId::GetDebugDisplayStringForKindOfFeature, 101, u"    KFE_NORMAL"},
      // The others as listed.
      {FeatureId::GetDebugDisplayStringForMode, 2, u"DM_MODE_DEVICE"},
      {FeatureId::GetDebugDisplayStringForLoadFromDevMode, 71, u"LDE_LOAD_DEVMODE_AFFECTS"},
      {FeatureId::GetDebugDisplayStringForLoadSettings, 92, u"LSSE_LOAD_SETTINGS_IGNORES"},
      {FeatureId::GetDebugDisplayStringForLoadDefaultSettings, 151, u"LDSE_LOAD_DEFAULT_SETTINGS_AFFECTS"},
      {FeatureId::GetDebugDisplayStringForDriverDefaults, 172, u"DDSE_DRIVER_DEFAULTS_IGNORES"},
      {FeatureId::GetDebugDisplayStringForStockListParticipate, 184, u"SLPE_IN_STOCK_LIST_ANY"},
      {FeatureId::GetDebugDisplayStringForValidateCapabilities, 195, u"VCE_DO_NOT_VALIDATE_VALUE"},
      {FeatureId::GetDebugDisplayStringForParentType, 134, u"PFE_CPSS_CONTEXT_PARENT"},
      {FeatureId::GetDebugDisplayStringForManagedParentType, 213, u"MPE_MANAGED_PARENT"},
      {FeatureId::GetDebugDisplayStringForDefaultName, 222, u"DNE_XXX_DEFAULT_NAME"},
      // A number outside its column.
      {FeatureId::GetDebugDisplayStringForMutability, 21, u"UNKNOWN!"},
      {FeatureId::GetDebugDisplayStringForMode, 0, u"UNKNOWN!"},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(Text(c.name(c.value)), c.text) << c.value;
  }
}

}  // namespace
