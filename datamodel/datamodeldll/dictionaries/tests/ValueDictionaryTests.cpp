// ValueDictionary over the fixture tables: lookups by value, by feature and keyword and by
// feature, the lazily built indexes, and the three ways a stored value changes.
#include <gtest/gtest.h>

#include "ExceptionClasses.h"
#include "FixtureDictionaries.h"

namespace {

// Googletest builds a new fixture object for each test, so every test starts from a dictionary
// with no lazy index built and none of another test's changes. The index counts below rely on
// that.
class ValueDictionaryTest : public ::testing::Test {
 protected:
  ValueDictionary dictionary{FixtureValueTables()};
};

std::unique_ptr<ValueDictionaryEntry> NewValue(long value, std::initializer_list<long> features, char16_t const* name) {
  FeatureIdList list;
  for (long feature : features) list.AddFeature(F(feature));
  return std::make_unique<ValueDictionaryEntry>(V(value), list, AttributeValue::AVTE_OPTION, CXString(name));
}

}  // namespace

// The count comes first because a lookup by keyword or by feature would add an index of its own.
TEST_F(ValueDictionaryTest, AfterConstructionOnlyTheValueIndexExists) {
  EXPECT_EQ(dictionary.GetNumberOfIndexes(), 1u);
  ValueDictionaryEntry const& unspecified = dictionary.GetValueEntryRef(V(5001));
  EXPECT_EQ(unspecified.GetValueName(), CXString(u"unspecified"));
  EXPECT_EQ(unspecified.GetDisplayString(), CXString(u"unspecified"));
  EXPECT_EQ(unspecified.GetSyntax(), AttributeValue::AVTE_OPTION);
  EXPECT_EQ(unspecified.GetAssociatedFeatures(), FeatureIdList(F(1)));
  EXPECT_EQ(dictionary.GetValueEntryRef(V(6921)).GetSyntax(), AttributeValue::AVTE_INTEGER);
  EXPECT_THROW(dictionary.GetValueEntryRef(V(9999)), ExceptionUnknownKeyRequest);
}

TEST_F(ValueDictionaryTest, KeywordsAreFoundPerFeatureExactly) {
  struct Case {
    long feature;
    char16_t const* name;
    long value;  // 0: the feature has no such value
  } cases[] = {
      {45, u"collated", 5410}, {6, u"collated", 5410}, {46, u"collated", 0},
      {101, u"red", 5750},     {102, u"red", 5800},    {101, u"Red", 0},
      {9, u"color", 5970},     {600, u"color", 5970},  {178, u"3", 6921},
  };
  // The value 0 doubles as the marker for an absent keyword: for {46, "collated", 0} Exists must
  // be false and the lookup must throw. "red" and "Red" under feature 101 show that keywords are
  // case-sensitive, and 5750 against 5800 that one keyword may name different values in different
  // features.
  for (Case const& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(dictionary.Exists(F(c.feature), CXString(c.name)), c.value != 0);
    if (c.value)
      EXPECT_EQ(dictionary.GetValueEntryRef(F(c.feature), CXString(c.name)).GetValueEnum(), V(c.value));
    else
      EXPECT_THROW(dictionary.GetValueEntryRef(F(c.feature), CXString(c.name)), ExceptionUnknownKeyRequest);
  }
  // Two indexes after all the rows: the one by value and the one by feature and keyword, built
  // once and reused. The index by feature is still missing, as nothing asked for it.
  EXPECT_EQ(dictionary.GetNumberOfIndexes(), 2u);
}

TEST_F(ValueDictionaryTest, TheValuesOfAFeatureAreCountedThroughTheFeatureIndex) {
  EXPECT_EQ(dictionary.NumberOfEntries(F(45)), 2u);
  EXPECT_EQ(dictionary.NumberOfEntries(F(9)), 1u);
  EXPECT_EQ(dictionary.GetValueEntryRefs(F(162)).size(), 2u);
  // A feature without values.
  EXPECT_FALSE(dictionary.AnyExist(F(140)));
  // A feature without values counts as zero here, yet asking for its entries throws, so a caller
  // has to check first.
  EXPECT_EQ(dictionary.NumberOfEntries(F(140)), 0u);
  EXPECT_THROW(dictionary.GetValueEntryRefs(F(140)), ExceptionUnknownKeyRequest);
  EXPECT_EQ(dictionary.GetNumberOfIndexes(), 2u);
}

// The first value is added while only the value index exists, so the keyword index built by the
// next lookup must pick it up from the stored entries. The second has to be entered into that
// finished index. The feature index is built only by the final count: two fixture values plus two
// new ones make 4.
TEST_F(ValueDictionaryTest, ValuesAddedBeforeOrAfterTheIndexesAreFound) {
  dictionary.AddNewEntry(NewValue(10210, {162}, u"before"));
  EXPECT_TRUE(dictionary.Exists(F(162), CXString(u"before")));
  dictionary.AddNewEntry(NewValue(10211, {162}, u"after"));
  EXPECT_TRUE(dictionary.Exists(F(162), CXString(u"after")));
  EXPECT_EQ(dictionary.NumberOfEntries(F(162)), 4u);
}

TEST_F(ValueDictionaryTest, ANewValueWithATakenKeyIsStoredNowhere) {
  EXPECT_EQ(dictionary.NumberOfEntries(F(45)), 2u);  // both lazy indexes exist
  EXPECT_TRUE(dictionary.Exists(F(45), CXString(u"collated")));
  // Value enum taken; keyword taken in the second of its features.
  EXPECT_THROW(dictionary.AddNewEntry(NewValue(5410, {162}, u"fresh")), ExceptionDuplicateDictionaryIndexEntry);
  // Feature 162 has no "collated" but feature 45 does. An insertion that checked the features one
  // at a time while storing would leave the keyword behind under 162, which the checks below would
  // catch.
  EXPECT_THROW(dictionary.AddNewEntry(NewValue(10212, {162, 45}, u"collated")), ExceptionDuplicateDictionaryIndexEntry);
  EXPECT_FALSE(dictionary.Exists(V(10212)));
  EXPECT_FALSE(dictionary.Exists(F(162), CXString(u"collated")));
  EXPECT_FALSE(dictionary.Exists(F(162), CXString(u"fresh")));
  EXPECT_EQ(dictionary.NumberOfEntries(F(162)), 2u);
  EXPECT_EQ(dictionary.NumberOfEntries(F(45)), 2u);
}

// The entry is overwritten where it stands: the feature index shows the new text, and the address
// found by keyword is still that of `red`, so references held by callers stay good.
TEST_F(ValueDictionaryTest, ANewDisplayStringKeepsEveryKey) {
  ValueDictionaryEntry const& red = dictionary.GetValueEntryRef(F(101), CXString(u"red"));
  ValueDictionaryEntry changed(red);
  changed.SetDisplayString(u"Red");
  dictionary.ChangeNonKeyValuesInEntry(red, changed);
  EXPECT_EQ(dictionary.GetValueEntryRef(V(5750)).GetDisplayString(), CXString(u"Red"));
  EXPECT_EQ(dictionary.GetValueEntryRefs(F(101)).front()->GetDisplayString(), CXString(u"Red"));
  EXPECT_EQ(&dictionary.GetValueEntryRef(F(101), CXString(u"red")), &red);
}

TEST_F(ValueDictionaryTest, ReIndexingMovesAValueToItsNewKeysInPlace) {
  ValueDictionaryEntry const& letter = dictionary.GetValueEntryRef(F(162), CXString(u"na-letter"));
  // Counting builds the feature index, as the lookup above built the keyword index, so the
  // re-indexing has existing keys to move in both.
  EXPECT_EQ(dictionary.NumberOfEntries(F(162)), 2u);
  ValueDictionaryEntry renamed(V(6101), FeatureIdList(F(162)), AttributeValue::AVTE_OPTION, CXString(u"na-legal"));
  EXPECT_EQ(&dictionary.ReplaceEntryAndReIndex(letter, renamed), &letter);
  EXPECT_THROW(dictionary.GetValueEntryRef(F(162), CXString(u"na-letter")), ExceptionUnknownKeyRequest);
  EXPECT_EQ(&dictionary.GetValueEntryRef(F(162), CXString(u"na-legal")), &letter);
  // Still 2: the value was moved to its new keyword and not entered a second time.
  EXPECT_EQ(dictionary.NumberOfEntries(F(162)), 2u);

  // A new keyword that another value of the feature holds: refused, nothing changes.
  ValueDictionaryEntry clash(V(6101), FeatureIdList(F(162)), AttributeValue::AVTE_OPTION, CXString(u"iso-a4"));
  EXPECT_THROW(dictionary.ReplaceEntryAndReIndex(letter, clash), ExceptionDuplicateDictionaryIndexEntry);
  // `letter` refers to the stored entry itself, so this reads what the dictionary holds after the
  // refusal: the name from the first, successful change.
  EXPECT_EQ(letter.GetValueName(), CXString(u"na-legal"));
  EXPECT_EQ(&dictionary.GetValueEntryRef(F(162), CXString(u"na-legal")), &letter);
  EXPECT_EQ(dictionary.GetValueEntryRef(F(162), CXString(u"iso-a4")).GetValueEnum(), V(6100));
  EXPECT_EQ(dictionary.NumberOfEntries(F(162)), 2u);
}

TEST_F(ValueDictionaryTest, AValueSharedWithAFeatureIsFoundUnderItWhenEverTheIndexesAreBuilt) {
  for (bool indexesFirst : {false, true}) {
    SCOPED_TRACE(indexesFirst);
    // A local dictionary gives each pass a start without lazy indexes. In the first pass they are
    // built after the sharing, from the entry's extended feature list; in the second they already
    // exist and the call must add the new feature to them.
    ValueDictionary values(FixtureValueTables());
    if (indexesFirst) {
      EXPECT_FALSE(values.Exists(F(140), CXString(u"red")));
      EXPECT_FALSE(values.AnyExist(F(140)));
    }
    ValueDictionaryEntry const& red = values.GetValueEntryRef(V(5750));
    ValueDictionaryEntry shared(red);
    shared.AddAssociatedFeature(FeatureId(F(140)));
    values.ReplaceEntryAndIndexForNewAssociatedFeature(red, shared, FeatureId(F(140)));
    EXPECT_EQ(&values.GetValueEntryRef(F(140), CXString(u"red")), &red);
    EXPECT_EQ(values.NumberOfEntries(F(140)), 1u);
    EXPECT_EQ(red.GetAssociatedFeatures().GetNumberOfFeatures(), 2u);
  }
}

TEST_F(ValueDictionaryTest, SharingAKeywordTheFeatureAlreadyOwnsChangesNothing) {
  EXPECT_TRUE(dictionary.Exists(F(102), CXString(u"red")));
  EXPECT_EQ(dictionary.NumberOfEntries(F(102)), 1u);
  // Value 5750 is "red" of feature 101, while feature 102 has its own "red", 5800. Sharing the
  // first with 102 would give one key two values.
  ValueDictionaryEntry const& red101 = dictionary.GetValueEntryRef(V(5750));
  ValueDictionaryEntry shared(red101);
  shared.AddAssociatedFeature(FeatureId(F(102)));
  EXPECT_THROW(dictionary.ReplaceEntryAndIndexForNewAssociatedFeature(red101, shared, FeatureId(F(102))),
               ExceptionDuplicateDictionaryIndexEntry);
  EXPECT_EQ(red101.GetAssociatedFeatures(), FeatureIdList(F(101)));
  EXPECT_EQ(dictionary.GetValueEntryRef(F(102), CXString(u"red")).GetValueEnum(), V(5800));
  EXPECT_EQ(dictionary.NumberOfEntries(F(102)), 1u);
  // The entry is still re-indexable under its own keys afterwards.
  ValueDictionaryEntry same(red101);
  // Replacing an entry by an equal copy meets the entry's own keys, which must not count as
  // duplicates.
  EXPECT_NO_THROW(dictionary.ReplaceEntryAndReIndex(red101, same));
}
