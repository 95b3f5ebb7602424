// The core features of the driver's feature dictionary: the counts of every column over the 399
// core rows, the rows where the three groups of the table meet, list rows, members of a
// collection, context companions, shared values, and the enumerators made from the same rows.
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <string>

#include "FeatureId.h"
#include "FixtureDictionaries.h"

namespace {

// The entry of every core row, in the order the dictionary adds them.
std::vector<FeatureDictionaryEntry const*> CoreEntries(FeatureDictionary const& dictionary) {
  FeatureTable const& core = FeatureDictionaryTables::Generated().core;
  std::vector<FeatureDictionaryEntry const*> entries;
  for (std::size_t i = 0; i < core.count; ++i) entries.push_back(&dictionary.GetFeatureEntryRef(F(core.rows[i].feature)));
  return entries;
}

template <class Column>
std::map<long, int> Count(std::vector<FeatureDictionaryEntry const*> const& entries, Column column) {
  std::map<long, int> counts;
  for (FeatureDictionaryEntry const* entry : entries) ++counts[static_cast<long>(column(*entry))];
  return counts;
}

bool IsListRow(FeatureDictionaryEntry const& entry) {
  for (NestedAttributeLevel const& level : entry.GetNestedAttributeId().GetLevels())
    if (level.m_eKind == NestedAttributeLevel::NESTED_IN_LIST_OF_VALUES_FEATURE) return true;
  return false;
}

bool IsMember(FeatureDictionaryEntry const& entry) {
  for (NestedAttributeLevel const& level : entry.GetNestedAttributeId().GetLevels())
    if (level.m_eKind == NestedAttributeLevel::NESTED_IN_COLLECTION) return true;
  return false;
}

class CoreTable : public ::testing::Test {
 protected:
  FeatureDictionary dictionary;
  std::vector<FeatureDictionaryEntry const*> entries = CoreEntries(dictionary);
};

}  // namespace

TEST_F(CoreTable, EveryColumnCountsAsTheTableStates) {
  using namespace DataModelIds;
  using E = FeatureDictionaryEntry;
  ASSERT_EQ(entries.size(), 399u);
  struct Case {
    char const* column;
    std::map<long, int> counted;
    std::map<long, int> stated;
  } cases[] = {
      {"mode", Count(entries, [](E const& e) { return e.GetMode(); }),
       {{DM_MODE_DOCUMENT, 287}, {DM_MODE_DEVICE, 64}, {DM_MODE_DOC_AND_DEVICE, 48}}},
      {"capability source", Count(entries, [](E const& e) { return e.GetCapabilitySourceEnum(); }),
       {{E_CAPSOURCE_DEVICE, 221}, {E_CAPSOURCE_OTHER, 178}}},
      {"required", Count(entries, [](E const& e) { return e.GetRequiredEnum(); }),
       {{RE_ALWAYS_REQUIRED, 168}, {RE_NEVER_REQUIRED, 33}, {RE_MAY_BE_REQUIRED, 198}}},
      {"mutability", Count(entries, [](E const& e) { return e.GetMutabilityEnum(); }),
       {{ME_ALWAYS_MUTABLE, 297}, {ME_ALWAYS_IMMUTABLE, 19}, {ME_MAY_BE_IMMUTABLE, 83}}},
      {"status", Count(entries, [](E const& e) { return e.GetStatusEnum(); }), {{SE_IS_STATUS, 30}, {SE_NOT_STATUS, 369}}},
      {"job ticket", Count(entries, [](E const& e) { return e.GetJotfCapableEnum(); }),
       {{JCE_JOTF_NONE, 221}, {JCE_JOTF_PRINT_ONLY, 2}, {JCE_JOTF_PRINT_AND_EXPORT, 4}, {JCE_JOTF_ALL, 172}}},
      {"code driven", Count(entries, [](E const& e) { return e.GetCodeDrivenEnum(); }),
       {{CDE_IS_CODE_DRIVEN, 22}, {CDE_NOT_CODE_DRIVEN, 377}}},
      {"default name", Count(entries, [](E const& e) { return e.GetDefaultNameEnum(); }),
       {{DNE_XXX_DEFAULT_NAME, 107}, {DNE_NO_DEFAULT_NAME, 292}}},
      {"parent type", Count(entries, [](E const& e) { return e.GetParentFeatureTypeEnum(); }),
       {{PFE_CONTEXT_PARENT, 35}, {PFE_CPSS_CONTEXT_PARENT, 1}, {PFE_NOT_A_PARENT, 363}}},
      // Every core row shares these two.
      {"stock list", Count(entries, [](E const& e) { return e.GetStockListParticipateEnum(); }),
       {{SLPE_NOT_IN_STOCK_LIST, 399}}},
      {"kind", Count(entries, [](E const& e) { return e.GetKindOfFeatureEnum(); }), {{KFE_NORMAL, 399}}},
      // 376 plain rows, 22 list rows (730 among them) and 729, the one plain member of a collection.
      {"shape", Count(entries, [](E const& e) { return IsListRow(e) ? 2 : IsMember(e) ? 3 : 1; }),
       {{1, 376}, {2, 22}, {3, 1}}},
  };
  for (Case const& c : cases) EXPECT_EQ(c.counted, c.stated) << c.column;
}

TEST_F(CoreTable, TheThreeGroupsFollowEachOtherInTheOrderOfBuilding) {
  ASSERT_EQ(entries.size(), 399u);
  // 105 rows of jobs to image quality, 156 of colour to finishing, 138 of environment to identity.
  struct Case {
    std::size_t row;  // counted from 1
    long feature;
    char16_t const* name;
  } cases[] = {
      {1, 2, u"tlmd-job"},
      {105, 114, u"color-device-cmyk-black"},
      {106, 186, u"cover-type"},
      {261, 219, u"tlmd-fit-force-to-page"},
      {262, 230, u"tlmd-operating-system"},
      {399, 915, u"web-link-user-restrictions"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(entries[c.row - 1]->GetFeatureEnum(), c.feature);
    EXPECT_EQ(entries[c.row - 1]->GetUniqueName(), CXString(c.name));
  }
}

TEST(CoreFeatures, AListRowDescribesTheItemUnderTheListsKeyAndName) {
  FeatureId ranges(F(60));
  EXPECT_EQ(ranges.GetFeatureLeafName(), CXString(u"value"));
  EXPECT_EQ(ranges.GetUniqueName(), CXString(u"page-ranges"));
  EXPECT_EQ(ranges.GetSyntax(), AttributeValue::AVTE_RANGEOFINTEGER);
  EXPECT_EQ(ranges.GetUniqueSyntax(), AttributeValue::AVTE_LISTOFVALUES);
  EXPECT_EQ(ranges.GetCpssSyntax().GetSyntaxEnum(), CpssSyntax::ECPSS_1SETOF_RANGE);
  EXPECT_EQ(FeatureId(CXString(u"page-ranges")).GetFeatureEnum(), 60);
  EXPECT_FALSE(FeatureId::DoesFeatureIdExist(CXString(u"value")));
}

TEST(CoreFeatures, OnlyRowsWithADefaultNameAnswerToIt) {
  struct Case {
    char16_t const* name;
    long feature;  // 0: no feature answers to the name
  } cases[] = {
      {u"copies", 43},
      {u"copies-default", 43},
      {u"tlmd-job-type", 36},
      {u"tlmd-job-type-default", 0},
      {u"natural-language-adjustment-string-default", 730},  // a list's "-default" name is the list's
      {u"value-default", 0},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.feature);
    EXPECT_EQ(FeatureId::DoesFeatureIdExist(CXString(c.name)), c.feature != 0);
    if (c.feature) {
      EXPECT_EQ(FeatureId(CXString(c.name)).GetFeatureEnum(), c.feature);
    }
  }
  EXPECT_EQ(FeatureId(F(36)).GetUniqueNameForDefaults(), CXString(u"tlmd-job-type"));
  EXPECT_EQ(FeatureId(F(43)).GetUniqueNameForDefaults(), CXString(u"copies-default"));
}

TEST(CoreFeatures, MembersOfACollectionKeepTheirOwnKeyAndName) {
  FeatureId version(F(729)), strings(F(730)), collection(F(728));
  EXPECT_EQ(version.GetUniqueName(), CXString(u"natural-language-adjustment-version"));
  EXPECT_EQ(version.GetUniqueSyntax(), AttributeValue::AVTE_OPTION);
  EXPECT_EQ(strings.GetUniqueName(), CXString(u"natural-language-adjustment-string"));
  EXPECT_EQ(strings.GetFeatureLeafName(), CXString(u"value"));
  EXPECT_EQ(strings.GetSyntax(), AttributeValue::AVTE_STRING);
  EXPECT_EQ(strings.GetUniqueSyntax(), AttributeValue::AVTE_LISTOFVALUES);
  for (FeatureId const* member : {&version, &strings}) {
    SCOPED_TRACE(member->GetFeatureEnum());
    EXPECT_TRUE(member->IsNestedBelow(collection));
    std::unique_ptr<AttributeId> enclosing = member->GetNestedAttributeId().GetEnclosingCollectionFeature();
    ASSERT_NE(enclosing, nullptr);
    EXPECT_TRUE(enclosing->IsEqual(collection));
    // The collection is the outermost level.
    NestedAttributeLevel const& outer = member->GetNestedAttributeId().GetLevels().front();
    EXPECT_EQ(outer.m_eKind, NestedAttributeLevel::NESTED_IN_COLLECTION);
    EXPECT_EQ(outer.m_sName, CXString(u"natural-language-adjustment-col"));
    EXPECT_EQ(outer.m_eSyntax, AttributeValue::AVTE_LISTOFATTRIBUTES);
  }
  EXPECT_EQ(version.GetNestedAttributeId().GetLevels().size(), 1u);
  EXPECT_EQ(strings.GetNestedAttributeId().GetLevels().size(), 2u);
}

TEST(CoreFeatures, AContextParentFindsItsCompanionByName) {
  FeatureId parent(F(911)), companion(F(912));
  EXPECT_EQ(parent.GetParentFeatureTypeEnum(), DataModelIds::PFE_CONTEXT_PARENT);
  EXPECT_EQ(companion.GetParentFeatureTypeEnum(), DataModelIds::PFE_CPSS_CONTEXT_PARENT);
  EXPECT_EQ(companion.GetUniqueName(), parent.GetUniqueName() + CXString(u"-context"));
  std::unique_ptr<FeatureId> found = parent.TryToGetCorrespondingContextFeature();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetFeatureEnum(), 912);
}

TEST_F(CoreTable, OnlyTheTwoResolutionFeaturesListThemselvesAmongSharedValues) {
  for (FeatureDictionaryEntry const* entry : entries) {
    FeatureIdList const& same = entry->GetFeaturesWithSameValues();
    bool listsItself = false;
    for (unsigned int i = 0; i < same.GetNumberOfFeatures(); ++i)
      listsItself = listsItself || same.GetFeature(i).GetFeatureEnum() == entry->GetFeatureEnum();
    long feature = entry->GetFeatureEnum();
    EXPECT_EQ(listsItself, feature == 470 || feature == 8) << feature;
  }
  FeatureIdList const& resolutions = dictionary.GetFeatureEntryRef(F(8)).GetFeaturesWithSameValues();
  ASSERT_EQ(resolutions.GetNumberOfFeatures(), 2u);
  EXPECT_EQ(resolutions.GetFeature(0).GetFeatureEnum(), 470);
  EXPECT_EQ(resolutions.GetFeature(1).GetFeatureEnum(), 8);
}

TEST_F(CoreTable, EveryBuildGivesTheSameTableAndEachThreadItsOwn) {
  FeatureDictionary again;
  auto elsewhere = std::async(std::launch::async, [] { return std::make_unique<FeatureDictionary>(); }).get();
  EXPECT_NE(elsewhere->GetThreadIdAtCreation(), dictionary.GetThreadIdAtCreation());
  for (FeatureDictionaryEntry const* entry : entries) {
    SCOPED_TRACE(entry->GetFeatureEnum());
    FeatureDictionaryEntry const& same = again.GetFeatureEntryRef(entry->GetFeatureEnum());
    FeatureDictionaryEntry const& other = elsewhere->GetFeatureEntryRef(entry->GetFeatureEnum());
    EXPECT_TRUE(same == *entry);
    EXPECT_TRUE(other == *entry);
    EXPECT_NE(&same, entry);
    EXPECT_NE(&other, entry);
  }
}

TEST(CoreFeatures, TheEnumeratorsAreMadeFromTheUniqueNames) {
  using namespace DataModelIds;
  static_assert(FE_TLMD_JOB == 2 && FE_COPIES == 43 && FE_TLMD_JOB_TYPE == 36);
  static_assert(FE_PAGE_RANGES == 60);  // a list row takes its list's name
  static_assert(FE_NATURAL_LANGUAGE_ADJUSTMENT_VERSION == 729 && FE_NATURAL_LANGUAGE_ADJUSTMENT_STRING == 730);
  static_assert(FE_HOST_ADDRESS_COL_CONTEXT == 912 && FE_TLMD_MS_RESOLUTION == 8);
  EXPECT_EQ(FeatureId(FE_WEB_LINK_USER_RESTRICTIONS).GetUniqueName(), CXString(u"web-link-user-restrictions"));
}
