// Test helpers over the dictionaries built from the driver's own generated tables: one value and
// one capability dictionary per test suite, and table-driven checks of lookups and counts.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "FixtureDictionaries.h"

/// A suite whose tests read the dictionaries of the generated tables. They are built once per
/// suite, on the thread that runs it, and only read (their lazy indexes aside).
class GeneratedDictionariesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_values = std::make_unique<ValueDictionary>();
    s_capabilities = std::make_unique<CapabilityDictionary>();
  }
  static void TearDownTestSuite() {
    s_capabilities.reset();
    s_values.reset();
  }

  static ValueDictionary const& Values() { return *s_values; }
  static CapabilityDictionary const& Capabilities() { return *s_capabilities; }
  static ValueDictionaryTables const& ValueTables() { return ValueDictionaryTables::Generated(); }
  static CapabilityDictionaryTables const& CapabilityTables() { return CapabilityDictionaryTables::Generated(); }

 private:
  static inline std::unique_ptr<ValueDictionary> s_values;
  static inline std::unique_ptr<CapabilityDictionary> s_capabilities;
};

/// A keyword looked up under a feature, and the value it names (0: none).
struct KeywordCase {
  long feature;
  char16_t const* name;
  long value;
};

inline void ExpectKeywordLookups(ValueDictionary const& values, std::initializer_list<KeywordCase> cases) {
  for (KeywordCase const& c : cases) {
    SCOPED_TRACE(testing::Message() << "feature " << c.feature << ", value " << c.value);
    EXPECT_EQ(values.Exists(F(c.feature), CXString(c.name)), c.value != 0);
    if (c.value) {
      EXPECT_EQ(values.GetValueEntryRef(F(c.feature), CXString(c.name)).GetValueEnum(), V(c.value));
      EXPECT_EQ(values.GetValueEntryRef(V(c.value)).GetValueName(), CXString(c.name));
    }
  }
}

/// How many values a feature owns.
struct FeatureCount {
  long feature;
  unsigned int count;
};

inline void ExpectValueCounts(ValueDictionary const& values, std::initializer_list<FeatureCount> cases) {
  for (FeatureCount const& c : cases) {
    SCOPED_TRACE(testing::Message() << "feature " << c.feature);
    EXPECT_EQ(values.NumberOfEntries(F(c.feature)), c.count);
  }
}

/// Value enums that name no value.
inline void ExpectNoValues(ValueDictionary const& values, std::initializer_list<long> numbers) {
  for (long number : numbers) EXPECT_FALSE(values.Exists(V(number))) << number;
}

/// The owning features of a value, in order.
inline std::vector<long> Owners(ValueDictionary const& values, long value) {
  FeatureIdList const& list = values.GetValueEntryRef(V(value)).GetAssociatedFeatures();
  std::vector<long> owners;
  for (unsigned int i = 0; i < list.GetNumberOfFeatures(); ++i) owners.push_back(list.GetFeature(i).GetFeatureEnum());
  return owners;
}

/// The value enums of rows [from, to) of a table, in the order they are added.
inline std::vector<long> RowValues(ValueTable const& table, std::size_t from, std::size_t to) {
  std::vector<long> numbers;
  for (std::size_t i = from; i < to && i < table.count; ++i) numbers.push_back(table.rows[i].value);
  return numbers;
}

/// Every row of the table is stored as written, and its keyword finds it under each of its
/// owning features: the lazily built indexes take every key of the table.
inline void ExpectEveryRowFound(ValueDictionary const& values, ValueTable const& table) {
  for (std::size_t i = 0; i < table.count; ++i) {
    ValueTableRow const& row = table.rows[i];
    SCOPED_TRACE(testing::Message() << "value " << row.value);
    ASSERT_TRUE(values.Exists(V(row.value)));
    ValueDictionaryEntry const& entry = values.GetValueEntryRef(V(row.value));
    EXPECT_EQ(entry.GetValueName(), CXString(row.name));
    EXPECT_EQ(entry.GetDisplayString(), CXString(row.name));
    EXPECT_EQ(entry.GetSyntax(), row.syntax);
    EXPECT_EQ(Owners(values, row.value), std::vector<long>(row.features, row.features + row.featureCount));
    for (std::size_t f = 0; f < row.featureCount; ++f)
      EXPECT_EQ(&values.GetValueEntryRef(F(row.features[f]), CXString(row.name)), &entry) << row.features[f];
  }
}
