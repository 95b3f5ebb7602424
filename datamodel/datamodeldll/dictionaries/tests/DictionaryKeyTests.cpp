// The key rules of the dictionary indexes: the number-and-text keys, the feature name keys with
// their "-default" form, and the debug texts of keys.
#include <gtest/gtest.h>

#include "CapabilityDictionaryIndexes.h"
#include "FeatureDictionaryIndexes.h"
#include "FixtureDictionaries.h"
#include "PageSizeDimensionIndex.h"
#include "ValueDictionaryIndexes.h"

TEST(DictionaryKeys, NumberAndTextKeysPadEachNumberToFiveDigits) {
  ValueNameIndex values;
  CapabilityEnumAndTypeIndex capabilities;
  struct Case {
    CXString key;
    char16_t const* expected;
  } cases[] = {
      {values.MakeKeyValue(F(45), u"collated"), u"00045collated"},
      {values.MakeKeyValue(F(178), u"3"), u"001783"},
      {values.MakeKeyValue(F(7), u"letter"), u"00007letter"},
      {values.MakeKeyValue(F(123456), u"x"), u"123456x"},  // six digits are written in full
      {capabilities.MakeKeyValue(F(43), DataModelIds::CAPTYPE_INT_RANGE), u"0004324002"},
      {capabilities.MakeKeyValue(F(7), DataModelIds::CAPTYPE_SUPPORTED_VALUES), u"0000724005"},
      {capabilities.MakeKeyValue(F(2364), DataModelIds::CAPTYPE_SUPPORTED_CHARS), u"0236424006"},
      // As "%.5d" writes them: the sign before the padded digits, every digit of the extremes,
      // a keyword up to its first NUL.
      {values.MakeKeyValue(F(-3), u"x"), u"-00003x"},
      {values.MakeKeyValue(F(0), u""), u"00000"},
      {values.MakeKeyValue(F(2147483647), u"m"), u"2147483647m"},
      {values.MakeKeyValue(F(-2147483647 - 1), u"n"), u"-2147483648n"},
      {values.MakeKeyValue(F(12), CXString(u"ab\0cd", 5)), u"00012ab"},
      {capabilities.MakeKeyValue(F(-41), static_cast<DataModelIds::CapabilityTypeEnum>(-7)), u"-00041-00007"},
  };
  for (Case const& c : cases) EXPECT_EQ(c.key, CXString(c.expected));
}

TEST(DictionaryKeys, DebugTextsShowNumbersAndTextsAsTheyAre) {
  EXPECT_EQ(FeatureEnumIndex().GetKeyNameForDebugDisplay(F(941)), CXString(u"941"));
  EXPECT_EQ(ValueEnumIndex().GetKeyNameForDebugDisplay(V(10210)), CXString(u"10210"));
  EXPECT_EQ(ValueFeatureEnumIndex().GetKeyNameForDebugDisplay(F(1)), CXString(u"1"));
  EXPECT_EQ(CapabilityEnumIndex().GetKeyNameForDebugDisplay(F(43)), CXString(u"43"));
  EXPECT_EQ(ValueNameIndex().GetKeyNameForDebugDisplay(CXString(u"00045collated")), CXString(u"00045collated"));
  EXPECT_EQ(CapabilityNameIndex().GetKeyNameForDebugDisplay(CXString(u"Copies-Supported")),
            CXString(u"Copies-Supported"));
}

TEST(DictionaryKeys, AFeatureWithADefaultNameHasTwoNameKeys) {
  ThreadFixtureDictionaries fixture;
  FeatureNameIndex names;
  struct Case {
    long feature;
    char16_t const* key0;
    char16_t const* key1;  // null: one key only
  } cases[] = {
      {45, u"sheet-collate", u"sheet-collate-default"},
      {6, u"tlmd-ms-collation", nullptr},
      // An item of a list feature is keyed by the list's name, never by the item's.
      {609, u"context-based-restrictions", nullptr},
      {636, u"job-print-with-saved-jobs", u"job-print-with-saved-jobs-default"},
  };
  for (Case const& c : cases) {
    FeatureDictionaryEntry const& entry = fixture.Features().GetFeatureEntryRef(F(c.feature));
    bool more = false;
    EXPECT_EQ(names.GetKeyFromEntry(entry, 0, more), CXString(c.key0));
    EXPECT_EQ(more, c.key1 != nullptr);
    if (c.key1) {
      EXPECT_EQ(names.GetKeyFromEntry(entry, 1, more), CXString(c.key1));
      EXPECT_FALSE(more);
    }
  }
}

TEST(DictionaryKeys, AValueHasOneNameKeyAndOneFeatureKeyPerOwningFeature) {
  ThreadFixtureDictionaries fixture;
  ValueDictionaryEntry const& color = fixture.Values().GetValueEntryRef(V(5970));
  ValueNameIndex names;
  ValueFeatureEnumIndex features;
  char16_t const* expectedNames[] = {u"00115color", u"00009color", u"00600color"};
  long expectedFeatures[] = {115, 9, 600};
  bool more = true;
  for (unsigned int n = 0; more; ++n) {
    ASSERT_LT(n, 3u);
    EXPECT_EQ(names.GetKeyFromEntry(color, n, more), CXString(expectedNames[n]));
    EXPECT_EQ(more, n < 2);
    EXPECT_EQ(features.GetKeyFromEntry(color, n, more), F(expectedFeatures[n]));
  }
  EXPECT_EQ(features.GetKeyFromEntryForFeature(color, FeatureId(F(162))), F(162));
}

TEST(DictionaryKeys, TheDimensionKeyHoldsBothSidesInWholeMillimetres) {
  PageSizeDimensionIndex index;
  auto mm = [](double value) { return Dimension(Number(value), Dimension::MMs); };
  struct Case {
    double width, length;
    int expected;
  } cases[] = {
      {210, 297, 19529938},
      {297, 210, 19529938},  // whichever side is the width
      {215.9, 279.4, 18350296},
      {216.2, 279.3, 18350296},  // the same sides once rounded
      {100, 100, 6619236},
      {0, 0, 65536},
      {0.5, 0.49, 65536 + 65536 + 0},  // a half rounds up: long side 1, short side 0
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(index.CreateUniqueIdFromWidthAndLength(mm(c.width), mm(c.length)), c.expected);
  }
  // Other units convert first: 8.5 by 11 inches is 216 by 279 mm.
  EXPECT_EQ(index.CreateUniqueIdFromWidthAndLength(Dimension(Number(8.5), Dimension::Inches), Dimension(Number(11.0), Dimension::Inches)),
            18350296);
  EXPECT_EQ(index.GetKeyNameForDebugDisplay(65536), CXString(u"65536"));
}
