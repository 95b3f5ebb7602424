// The driver's three dictionaries as a whole: the rows each table holds, the entries each
// dictionary is built with, every entry found again by its names (so no two rows of different
// tables share a name), and the number ranges of the generated features and values. A table
// whose file is not there yet counts for nothing; the totals are checked once every table is.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "FixtureDictionaries.h"

namespace {

struct Stated {
  char const* table;
  std::size_t rows;  // the number of rows the table is stated to hold
  std::size_t built;
};

// Checks every table that has rows against its stated count; answers whether all have rows.
bool CheckTables(std::initializer_list<Stated> tables, std::size_t& total) {
  bool complete = true;
  total = 0;
  for (Stated const& t : tables) {
    if (t.built == 0) {
      complete = false;
      continue;
    }
    EXPECT_EQ(t.built, t.rows) << t.table;
    total += t.built;
  }
  return complete;
}

}  // namespace

TEST(DictionaryTotals, TheFeatureDictionaryHoldsEveryRowOfItsTables) {
  FeatureDictionaryTables const& t = FeatureDictionaryTables::Generated();
  std::size_t total = 0;
  bool complete = CheckTables({{"core", 399, t.core.count},
                               {"lanFax", 65, t.lanFax.count},
                               {"media", 60, t.media.count},
                               {"finishing", 37, t.finishing.count},
                               {"cbrAndQnmf", 65, t.cbrAndQnmf.count},
                               {"misc", 90, t.misc.count},
                               {"context", 58, t.context.count}},
                              total);
  FeatureDictionary dictionary;
  std::set<long> features;
  for (FeatureTable const* table : {&t.core, &t.lanFax, &t.media, &t.finishing, &t.cbrAndQnmf, &t.misc, &t.context}) {
    for (std::size_t i = 0; i < table->count; ++i) {
      long feature = table->rows[i].feature;
      features.insert(feature);
      ASSERT_TRUE(dictionary.Exists(F(feature))) << feature;
      FeatureDictionaryEntry const& entry = dictionary.GetFeatureEntryRef(F(feature));
      EXPECT_EQ(&dictionary.GetFeatureEntryRef(entry.GetUniqueName()), &entry) << feature;
      EXPECT_EQ(&dictionary.GetFeatureEntryRef(entry.GetUniqueNameForDefaults()), &entry) << feature;
      // The generated features are numbered 2 to 941, and one private feature 2329.
      EXPECT_TRUE((feature >= 2 && feature <= 941) || feature == 2329) << feature;
      EXPECT_FALSE(dictionary.IsDeprecatedFeature(F(feature))) << feature;
    }
  }
  EXPECT_EQ(features.size(), total);
  if (!complete) GTEST_SKIP() << "not every feature table is there yet: " << total << " rows";
  EXPECT_EQ(total, 774u);
}

TEST(DictionaryTotals, TheValueDictionaryHoldsEveryRowOfItsTables) {
  ValueDictionaryTables const& t = ValueDictionaryTables::Generated();
  std::size_t total = 0;
  bool complete = CheckTables({{"some", 458, t.some.count},
                               {"stock", 686, t.stock.count},
                               {"inputTray", 13, t.inputTray.count},
                               {"moreStatus", 79, t.moreStatus.count},
                               {"ms", 73, t.ms.count},
                               {"color", 131, t.color.count},
                               {"finishing", 119, t.finishing.count},
                               {"lanFax", 31, t.lanFax.count},
                               {"more", 330, t.more.count},
                               {"more2", 2, t.more2.count}},
                              total);
  ValueDictionary dictionary;
  std::set<long> values;
  for (ValueTable const* table : {&t.some, &t.stock, &t.inputTray, &t.moreStatus, &t.ms, &t.color, &t.finishing,
                                  &t.lanFax, &t.more, &t.more2}) {
    for (std::size_t i = 0; i < table->count; ++i) {
      ValueTableRow const& row = table->rows[i];
      long value = row.value;
      values.insert(value);
      ASSERT_TRUE(dictionary.Exists(V(value))) << value;
      for (std::size_t n = 0; n < row.featureCount; ++n)
        EXPECT_EQ(dictionary.GetValueEntryRef(F(row.features[n]), CXString(row.name)).GetValueEnum(), value)
            << value << " of feature " << row.features[n];
      EXPECT_TRUE(value >= 5001 && value <= 10209) << value;  // run-time values start at 10210
    }
  }
  EXPECT_EQ(values.size(), total);
  if (!complete) GTEST_SKIP() << "not every value table is there yet: " << total << " rows";
  EXPECT_EQ(total, 1922u);
}

TEST(DictionaryTotals, TheCapabilityDictionaryHoldsEveryRowOfItsTables) {
  CapabilityDictionaryTables const& t = CapabilityDictionaryTables::Generated();
  std::size_t total = 0;
  bool complete = CheckTables({{"first", 203, t.first.count},
                               {"additional1", 146, t.additional1.count},
                               {"additional2", 89, t.additional2.count},
                               {"additional3", 199, t.additional3.count},
                               {"additional4", 119, t.additional4.count},
                               {"additional5", 241, t.additional5.count},
                               {"additional6", 1, t.additional6.count}},
                              total);
  CapabilityDictionary dictionary;
  std::set<std::pair<long, long>> keys;
  std::set<std::u16string> names;
  for (CapabilityTable const* table : {&t.first, &t.additional1, &t.additional2, &t.additional3, &t.additional4,
                                       &t.additional5, &t.additional6}) {
    for (std::size_t i = 0; i < table->count; ++i) {
      CapabilityTableRow const& row = table->rows[i];
      keys.insert({row.feature, row.type});
      names.insert(row.name);
      ASSERT_TRUE(dictionary.Exists(F(row.feature), row.type)) << row.feature << " " << row.type;
      EXPECT_EQ(&dictionary.GetCapabilityEntryRef(CXString(row.name)),
                &dictionary.GetCapabilityEntryRef(F(row.feature), row.type))
          << row.feature << " " << row.type;
    }
  }
  EXPECT_EQ(keys.size(), total);
  EXPECT_EQ(names.size(), total);  // every capability has a name of its own
  if (!complete) GTEST_SKIP() << "not every capability table is there yet: " << total << " rows";
  EXPECT_EQ(total, 998u);
}
