// The LAN-fax table of the value dictionary as built from the driver's data.
#include <algorithm>

#include "GeneratedDictionaries.h"

namespace {

using LanFaxValueTable = GeneratedDictionariesTest;

}  // namespace

TEST_F(LanFaxValueTable, HoldsItsRowsInTheOrderTheyAreAdded) {
  ValueTable const& lanFax = ValueTables().lanFax;
  ASSERT_EQ(lanFax.count, 31u);
  ExpectEveryRowFound(Values(), lanFax);
  EXPECT_EQ(RowValues(lanFax, 0, 5), (std::vector<long>{8210, 8211, 8221, 8220, 8222}));
}

TEST_F(LanFaxValueTable, EachFeatureOwnsItsValues) {
  ExpectValueCounts(Values(), {{334, 2}, {337, 3}, {335, 3}, {336, 3}, {347, 8}, {348, 4}, {341, 2}, {392, 6}});
  std::vector<long> speeds;
  for (ValueDictionaryEntry const* entry : Values().GetValueEntryRefs(F(347))) speeds.push_back(entry->GetValueEnum());
  std::sort(speeds.begin(), speeds.end());
  EXPECT_EQ(speeds, (std::vector<long>{8100, 8102, 8105, 8106, 8107, 8108, 8109, 9805}));
  ExpectNoValues(Values(), {8101, 8103, 8104, 9804});
  ExpectKeywordLookups(Values(), {
                                     {337, u"never", 8220},
                                     {337, u"after-all-recipients", 8221},
                                     {392, u"other", 8255},
                                     {392, u"active-directory", 8252},
                                     {348, u"fine", 8111},
                                     {348, u"ultra-fine", 8113},
                                     {335, u"lanfax-recipientinfo-custom", 8362},
                                     {336, u"lanfax-senderinfo-custom", 8372},
                                     {347, u"super-g3", 9805},
                                     {341, u"lanfax-send-at", 8231},
                                 });
}
