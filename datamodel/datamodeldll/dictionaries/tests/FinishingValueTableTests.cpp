// The finishing table of the value dictionary as built from the driver's data: the finishing
// operations, separator sheets, the printing-preferences choices, offset, booklet and coil punch.
#include <algorithm>
#include <numeric>

#include "ExceptionClasses.h"
#include "GeneratedDictionaries.h"

namespace {

using FinishingValueTable = GeneratedDictionariesTest;

}  // namespace

TEST_F(FinishingValueTable, HoldsItsRowsWithTheFinishingsSplitInTwo) {
  ValueTable const& finishing = ValueTables().finishing;
  ASSERT_EQ(finishing.count, 119u);
  ExpectEveryRowFound(Values(), finishing);
  EXPECT_EQ(RowValues(finishing, 35, 44), (std::vector<long>{6283, 6284, 6273, 6274, 6350, 6351, 6352, 6285, 6286}));
  // The finishings fill 6250 to 6294 without a gap.
  std::vector<long> finishings;
  for (ValueDictionaryEntry const* entry : Values().GetValueEntryRefs(F(144)))
    finishings.push_back(entry->GetValueEnum());
  std::sort(finishings.begin(), finishings.end());
  std::vector<long> block(45);
  std::iota(block.begin(), block.end(), 6250);
  EXPECT_EQ(finishings, block);
}

TEST_F(FinishingValueTable, EachChoiceFeatureOwnsItsValues) {
  ExpectValueCounts(Values(),
                    {{144, 45}, {145, 3},  {315, 4}, {314, 5}, {317, 4}, {318, 4}, {319, 4}, {320, 4}, {321, 4},
                     {322, 4},  {323, 10}, {324, 3}, {326, 2}, {327, 3}, {328, 3}, {802, 2}, {411, 1}, {410, 2},
                     {414, 2},  {459, 4},  {661, 2}, {758, 5}, {760, 1}, {770, 3}, {771, 2}, {761, 4}});
  EXPECT_EQ(Owners(Values(), 8035), (std::vector<long>{320, 321, 322}));
  EXPECT_EQ(Owners(Values(), 8048), (std::vector<long>{324, 323}));
  // Features of the family without values.
  for (long feature : {316, 325}) {
    EXPECT_FALSE(Values().AnyExist(F(feature))) << feature;
    EXPECT_THROW(Values().GetValueEntryRefs(F(feature)), ExceptionUnknownKeyRequest) << feature;
  }
  ExpectNoValues(Values(), {8051});
}

TEST_F(FinishingValueTable, RepeatedKeywordsAreSeparateValuesPerFeature) {
  ExpectKeywordLookups(Values(), {
                                     {314, u"tlmd-20", 8061},
                                     {317, u"tlmd-20", 8023},
                                     {314, u"tlmd-28", 8062},
                                     {319, u"tlmd-28", 8031},
                                     {144, u"1000", 6279},
                                     {323, u"1000", 8040},
                                     {144, u"1012", 6284},
                                     {323, u"1012", 8045},
                                     {320, u"tlmd-93", 8035},
                                     {321, u"tlmd-93", 8035},
                                     {322, u"tlmd-93", 8035},
                                     {324, u"tlmd-z-fold-on", 8048},
                                     {323, u"tlmd-z-fold-on", 8048},
                                     {144, u"2002", 0},
                                     {314, u"tlmd-2002", 8066},
                                     {145, u"none", 6351},
                                     {771, u"none", 9755},
                                     {144, u"3", 6250},
                                     {144, u"95", 6269},
                                     {144, u"1008", 6274},
                                     {144, u"256", 6290},
                                     {410, u"tlmd-110", 8059},
                                     {761, u"tlmd-256", 9728},
                                 });
}
