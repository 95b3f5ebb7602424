// FeatureDictionary over the fixture tables: lookups by enum and by name, the "-default" names,
// items of list features, deprecated features, the name index built once on first use, and the
// in-place change of non-key values.
#include <gtest/gtest.h>

#include <future>

#include "ExceptionClasses.h"
#include "FixtureDictionaries.h"
#include "ListOfValuesItemId.h"

namespace {

// A plain run-time feature as the feature creator makes one.
std::unique_ptr<FeatureDictionaryEntry> NewFeature(long feature, char16_t const* name,
                                                   DataModelIds::DefaultNameEnum defaultName = DataModelIds::DNE_NO_DEFAULT_NAME) {
  using namespace DataModelIds;
  return std::make_unique<FeatureDictionaryEntry>(
      NestedAttributeId(F(feature)), AttributeValue::AVTE_OPTION, DM_MODE_DOCUMENT, E_CAPSOURCE_OTHER,
      RE_NEVER_REQUIRED, ME_ALWAYS_MUTABLE, SE_NOT_STATUS, JCE_JOTF_NONE, CDE_NOT_CODE_DRIVEN, SIDE_SAVE_IN_DEVMODE,
      LDE_LOAD_DEVMODE_AFFECTS, SSSE_ADD_TO_SAVED_SETTINGS, LSSE_LOAD_SETTINGS_AFFECTS, SDSE_ADD_TO_DEFAULT_SETTINGS,
      LDSE_LOAD_DEFAULT_SETTINGS_AFFECTS, DDSE_DRIVER_DEFAULTS_AFFECTS, SLPE_NOT_IN_STOCK_LIST, VCE_FULLY_VALIDATED,
      KFE_NORMAL, PFE_NOT_A_PARENT, MPE_NOT_A_PARENT, defaultName, FeatureIdList(), CpssSyntax(CpssSyntax::ECPSS_KEYWORD),
      CXString(name), CXString(u"Shown"));
}

class FeatureDictionaryTest : public ::testing::Test {
 protected:
  FeatureDictionary dictionary{FixtureFeatureTables()};
};

}  // namespace

TEST_F(FeatureDictionaryTest, FindsFeaturesByUniqueNameAndDefaultNameExactly) {
  struct Case {
    char16_t const* name;
    long feature;  // 0: no feature has this name
  } cases[] = {
      {u"media", 162},
      {u"media-default", 162},
      {u"sheet-collate-default", 45},
      {u"tlmd-ms-collation", 6},
      {u"tlmd-ms-collation-default", 0},  // no default name
      {u"Media", 0},
      {u"media ", 0},
      {u"context-based-restrictions", 609},
      {u"value", 0},  // items of list features are keyed by the list's name
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.feature);
    EXPECT_EQ(dictionary.Exists(CXString(c.name)), c.feature != 0);
    if (c.feature)
      EXPECT_EQ(dictionary.GetFeatureEntryRef(CXString(c.name)).GetFeatureEnum(), F(c.feature));
    else
      EXPECT_THROW(dictionary.GetFeatureEntryRef(CXString(c.name)), ExceptionUnknownKeyRequest);
  }
}

TEST_F(FeatureDictionaryTest, AListItemEntryDescribesTheItemUnderTheListsEnumAndName) {
  FeatureDictionaryEntry const& cbr = dictionary.GetFeatureEntryRef(F(609));
  EXPECT_EQ(cbr.GetFeatureLeafName(), CXString(u"value"));
  EXPECT_EQ(cbr.GetUniqueName(), CXString(u"context-based-restrictions"));
  EXPECT_EQ(cbr.GetSyntax(), AttributeValue::AVTE_LISTOFATTRIBUTES);
  EXPECT_EQ(cbr.GetNestedAttributeId().GetLevels().size(), 1u);
  EXPECT_EQ(cbr.GetNestedAttributeId().GetLevels()[0].m_eSyntax, AttributeValue::AVTE_LISTOFVALUES);
  // The defaults name of an item with a default name is the list's.
  EXPECT_EQ(dictionary.GetFeatureEntryRef(F(636)).GetUniqueNameForDefaults(),
            CXString(u"job-print-with-saved-jobs-default"));
}

TEST_F(FeatureDictionaryTest, DefaultsNameIsMadeOnceAndTravelsWithCopies) {
  FeatureDictionaryEntry const& media = dictionary.GetFeatureEntryRef(F(162));
  CXString const& first = media.GetUniqueNameForDefaults();
  EXPECT_EQ(first, CXString(u"media-default"));
  EXPECT_EQ(&media.GetUniqueNameForDefaults(), &first);
  FeatureDictionaryEntry copy(media);
  EXPECT_EQ(copy.GetUniqueNameForDefaults(), CXString(u"media-default"));
  copy = copy;
  EXPECT_TRUE(copy == media);
  EXPECT_EQ(dictionary.GetFeatureEntryRef(F(6)).GetUniqueNameForDefaults(), CXString(u"tlmd-ms-collation"));
}

TEST_F(FeatureDictionaryTest, DeprecatedFeaturesHaveNoEntry) {
  for (long feature : {1L, 7L, 940L}) {
    EXPECT_TRUE(dictionary.IsDeprecatedFeature(F(feature)));
    EXPECT_FALSE(dictionary.Exists(F(feature)));
    EXPECT_THROW(dictionary.GetFeatureEntryRef(F(feature)), ExceptionUnknownKeyRequest);
  }
  EXPECT_FALSE(dictionary.IsDeprecatedFeature(F(162)));
  EXPECT_FALSE(dictionary.IsDeprecatedFeature(F(941)));
}

TEST_F(FeatureDictionaryTest, TheNameIndexIsBuiltOnceOnFirstUseAndFollowsNewEntries) {
  dictionary.AddNewEntry(NewFeature(2364, u"tlmd-before"));
  EXPECT_EQ(dictionary.GetNumberOfIndexes(), 1u);
  EXPECT_TRUE(dictionary.Exists(F(2364)));
  EXPECT_TRUE(dictionary.Exists(CXString(u"tlmd-before")));
  EXPECT_EQ(dictionary.GetNumberOfIndexes(), 2u);
  dictionary.AddNewEntry(NewFeature(2365, u"tlmd-after", DataModelIds::DNE_XXX_DEFAULT_NAME));
  EXPECT_TRUE(dictionary.Exists(CXString(u"tlmd-after-default")));
  EXPECT_EQ(dictionary.GetNumberOfIndexes(), 2u);
  EXPECT_EQ(dictionary.GetFeatureEntryRef(F(2365)).GetDisplayString(), CXString(u"Shown"));
}

TEST_F(FeatureDictionaryTest, ARunTimeFeatureWhoseKeyIsTakenIsStoredNowhere) {
  EXPECT_TRUE(dictionary.Exists(CXString(u"media")));  // the name index exists
  struct Case {
    long feature;
    char16_t const* name;
  } cases[] = {{162, u"tlmd-fresh"}, {2366, u"media"}, {2366, u"media-default"}};
  for (Case const& c : cases) {
    EXPECT_THROW(dictionary.AddNewEntry(NewFeature(c.feature, c.name)), ExceptionDuplicateDictionaryIndexEntry);
    EXPECT_FALSE(dictionary.Exists(F(2366)));
    EXPECT_FALSE(dictionary.Exists(CXString(u"tlmd-fresh")));
    EXPECT_EQ(dictionary.GetFeatureEntryRef(CXString(u"media")).GetFeatureEnum(), F(162));
  }
}

TEST_F(FeatureDictionaryTest, ChangeNonKeyValuesKeepsTheEntryAndItsKeys) {
  FeatureDictionaryEntry const& media = dictionary.GetFeatureEntryRef(F(162));
  FeatureDictionaryEntry changed(media);
  changed.GetFeaturesWithSameValues().AddFeature(F(2364));
  EXPECT_EQ(&dictionary.ChangeNonKeyValuesInEntry(media, changed), &media);
  EXPECT_TRUE(media.GetFeaturesWithSameValues().IsFeatureInList(FeatureId(F(2364))));
  EXPECT_EQ(&dictionary.GetFeatureEntryRef(CXString(u"media-default")), &media);

  auto unknown = NewFeature(2399, u"tlmd-unknown");
  EXPECT_THROW(dictionary.ChangeNonKeyValuesInEntry(*unknown, *unknown), ExceptionUnknownKeyRequest);
  // The lock was given back: another thread gets it at once.
  auto other = std::async(std::launch::async, [&] { dictionary.ChangeNonKeyValuesInEntry(media, changed); });
  EXPECT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST_F(FeatureDictionaryTest, RecordsTheThreadAndTimeOfItsCreation) {
  EXPECT_EQ(dictionary.GetThreadIdAtCreation(), GetCurrentThreadId());
  EXPECT_FALSE(UtcTime() < dictionary.GetUtcTimeAtCreation());
}
