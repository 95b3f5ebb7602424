// The table of Windows DEVMODE, base-driver and configuration values of the value dictionary as
// built from the driver's data.
#include <algorithm>

#include "GeneratedDictionaries.h"

namespace {

using MsValueTable = GeneratedDictionariesTest;

}  // namespace

TEST_F(MsValueTable, HoldsTheDevModeRowsThenTheConfigurationRows) {
  ValueTable const& ms = ValueTables().ms;
  ASSERT_EQ(ms.count, 73u);
  EXPECT_EQ(ms.rows[0].value, 5010);
  EXPECT_EQ(ms.rows[45].value, 5242);  // the last DEVMODE value, of the halftone
  EXPECT_EQ(ms.rows[46].value, 10105);
  EXPECT_EQ(ms.rows[72].value, 10191);
  ExpectEveryRowFound(Values(), ms);
}

TEST_F(MsValueTable, TheOrientationsBelongAlsoToFeature2256) {
  EXPECT_EQ(Owners(Values(), 5010), (std::vector<long>{3, 2256}));
  ExpectValueCounts(Values(), {{3, 3}, {2256, 3}});
  std::vector<long> values;
  for (ValueDictionaryEntry const* entry : Values().GetValueEntryRefs(F(2256))) values.push_back(entry->GetValueEnum());
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<long>{5010, 5011, 5012}));
  ExpectKeywordLookups(
      Values(), {{3, u"ms-portrait", 5010}, {2256, u"ms-portrait", 5010}, {2256, u"ms-rotated-landscape", 5012}});
}

TEST_F(MsValueTable, RepeatedKeywordsAreSeparateValuesPerFeature) {
  ExpectKeywordLookups(Values(), {
                                     {23, u"ms-off", 5150},
                                     {23, u"ms-on", 5151},
                                     {26, u"ms-off", 5180},
                                     {26, u"ms-on", 5181},
                                     {27, u"ms-off", 5190},
                                     {27, u"ms-on", 5191},
                                     {28, u"ms-off", 5200},
                                     {28, u"ms-on", 5201},
                                     {30, u"ms-off", 5220},
                                     {30, u"ms-on", 5221},
                                     {11, u"ms-bitmap", 5050},
                                     {29, u"ms-bitmap", 5212},
                                     {32, u"ms-bitmap", 5251},
                                     {11, u"ms-outline", 5052},
                                     {29, u"ms-outline", 5211},
                                     {15, u"ms-none", 5070},
                                     {32, u"ms-none", 5252},
                                     {21, u"ms-normal", 5120},
                                     {33, u"ms-normal", 5240},
                                     {16, u"ms-saturation", 5093},
                                     {924, u"tlmd-config-sixteen-up", 10145},
                                     {932, u"tlmd-config-secure-print-only-enabled", 10191},
                                     {919, u"tlmd-config-two-sided-when-allowed", 10108},
                                 });
  ExpectValueCounts(Values(), {{11, 4}, {15, 4}, {16, 4}, {21, 2}, {23, 2}, {24, 4}, {25, 3}, {29, 4}, {32, 3}, {33, 3},
                               {919, 4}, {920, 2}, {921, 4}, {922, 4}, {923, 5}, {924, 6}, {932, 2}});
  // The integer DEVMODE features own no values.
  EXPECT_FALSE(Values().AnyExist(F(4)));
  EXPECT_FALSE(Values().AnyExist(F(5)));
}
