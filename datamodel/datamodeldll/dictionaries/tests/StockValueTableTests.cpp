// The stock table of the value dictionary as built from the driver's data: media sizes, media
// colour, type and properties, and the values of the eight media and tray features.
#include <algorithm>

#include "GeneratedDictionaries.h"

namespace {

// The eight media and tray features, in the order every one of their values lists them.
constexpr long kMediaAndTrayFeatures[] = {162, 163, 177, 573, 191, 193, 803, 710};
// The four media-size features.
constexpr long kSizeFeatures[] = {168, 732, 747, 374};

using StockValueTable = GeneratedDictionariesTest;

// Collects the numbers of a feature's values in ascending order, so that two features, or a
// feature and a range of table rows, can be compared as sets whatever order the dictionary lists
// them in.
std::vector<long> SortedValuesOf(ValueDictionary const& values, long feature) {
  std::vector<long> numbers;
  for (ValueDictionaryEntry const* entry : values.GetValueEntryRefs(F(feature)))
    numbers.push_back(entry->GetValueEnum());
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

}  // namespace

TEST_F(StockValueTable, HoldsItsGroupsInTheOrderTheyAreAdded) {
  ValueTable const& stock = ValueTables().stock;
  // The test stops on a wrong count because the rows below are read by index up to 685. The five
  // groups add up to it: 93 + 133 + 73 + 226 + 161 = 686.
  ASSERT_EQ(stock.count, 686u);
  // The first and last row of each group: sizes (93), colour, type and properties (133), sources
  // and trays (73), size-and-finish names (226), type, size and stock names (161).
  struct Case {
    // The entries come in pairs, the first and last row of one group, and each pair starts one row
    // after the one before it ends: 0 to 92, 93 to 225, 226 to 298, 299 to 524, 525 to 685. A row
    // added or lost inside a group shifts the pairs after it.
    std::size_t row;
    long value;
  } cases[] = {{0, 6430},   {92, 9686},  {93, 6775},  {225, 8711}, {226, 7147},
               {298, 8905}, {299, 8906}, {524, 9131}, {525, 9132}, {685, 9286}};
  for (Case const& c : cases) EXPECT_EQ(stock.rows[c.row].value, c.value) << c.row;
  // "custom" is the last size although its number is lower than the three before it.
  EXPECT_EQ(RowValues(stock, 87, 91), (std::vector<long>{6730, 6731, 6732, 6517}));
  // "device-default-color" opens the colours, "use-ready" closes them.
  EXPECT_EQ(RowValues(stock, 93, 95), (std::vector<long>{6775, 6750}));
  // Rows 93 to 115 are 23 rows, which agrees with the 23 values expected of feature 174 further
  // down.
  EXPECT_EQ(stock.rows[115].value, 6776);
  // Numbers that run against the order of adding.
  EXPECT_EQ(RowValues(stock, 226, 230), (std::vector<long>{7147, 7148, 7149, 7120}));
  // Gives a pointer to the row that holds a value. Both pointers of a comparison lie in the same
  // array, so the smaller one is the row added earlier.
  auto at = [&](long value) {
    return std::find_if(stock.rows, stock.rows + stock.count, [&](ValueTableRow const& r) { return r.value == value; });
  };
  // In both pairs the higher number comes first, so sorting the table by number would break these
  // checks.
  EXPECT_LT(at(9242), at(9241));  // "stationery-pre-punched" before "stationery-pre-printed"
  EXPECT_LT(at(7165), at(7162));  // "automatic" before "high-capacity-feeder"
}

TEST_F(StockValueTable, EveryRowIsFoundByNumberAndByKeywordUnderEachOwner) {
  ExpectEveryRowFound(Values(), ValueTables().stock);
  // Two rows carry integers, every other row an option.
  std::size_t integers = 0;
  // The syntax is read from the built dictionary's entry, not from the table row, so the count
  // covers what a lookup answers.
  for (std::size_t i = 0; i < ValueTables().stock.count; ++i)
    if (Values().GetValueEntryRef(V(ValueTables().stock.rows[i].value)).GetSyntax() == AttributeValue::AVTE_INTEGER)
      ++integers;
  EXPECT_EQ(integers, 2u);
  EXPECT_EQ(Values().GetValueEntryRef(V(6921)).GetSyntax(), AttributeValue::AVTE_INTEGER);
}

TEST_F(StockValueTable, MediaSizesAreOneValueUnderTheFourSizeFeatures) {
  // Feature 168 serves as the reference for the other three; its comparison with itself passes as
  // a matter of course, but its count and keywords are checked like theirs.
  for (long feature : kSizeFeatures) {
    SCOPED_TRACE(feature);
    // The size group has 93 rows, but two of them, 9685 and 9686, belong to feature 751, which
    // leaves 91 for each size feature.
    EXPECT_EQ(Values().NumberOfEntries(F(feature)), 91u);
    EXPECT_EQ(SortedValuesOf(Values(), feature), SortedValuesOf(Values(), 168));
    ExpectKeywordLookups(Values(), {{feature, u"iso-a4", 6436}, {feature, u"custom", 6517}});
  }
  // The owners are compared in the order the value lists them, which is not ascending: 374 comes
  // last.
  EXPECT_EQ(Owners(Values(), 6436), (std::vector<long>{168, 732, 747, 374}));
  // An expected 0 stands for a keyword the feature does not have. The keyword must match character
  // for character, so "12x17_99" is found and "12x17.99" is not.
  ExpectKeywordLookups(Values(), {
                                     {162, u"iso-a4", 9170},  // a keyword is looked up per feature
                                     {168, u"taiwan-16K-194x267", 6486},
                                     {168, u"taiwan-16k-194x267", 0},  // case matters
                                     {168, u"prc-8k-270x390", 6485},
                                     {168, u"12x17_99", 6515},
                                     {168, u"12x17.99", 0},
                                     {168, u"TalmoCustom", 6730},
                                     {168, u"Mixed_Sizes", 6732},
                                     {751, u"honor-last-output-size-true", 9685},
                                     {751, u"honor-last-output-size-false", 9686},
                                 });
  ExpectValueCounts(Values(), {{751, 2}});
  // These numbers lie between those of the sizes but belong to no value, so the numbering has gaps
  // that code must not count through.
  ExpectNoValues(Values(), {6465, 6498});
}

TEST_F(StockValueTable, MediaColourTypeAndPropertiesHaveTheirOwnValues) {
  // Features that share values repeat the same count. Taking 175 with 859, 444 with 180 and 181,
  // 483 with 539, and 575 with 579 and 591 as one set each, 23 + 81 + 3 + 2 + 2 + 3 + 6 + 4 + 2 +
  // 5 + 2 gives the 133 rows of this group.
  ExpectValueCounts(Values(), {{174, 23}, {175, 81}, {859, 81}, {184, 3}, {185, 2}, {178, 2}, {443, 3}, {444, 6},
                               {180, 6}, {181, 6}, {182, 4}, {183, 2}, {483, 5}, {539, 5}, {575, 2}, {579, 2},
                               {591, 2}});
  // Equal counts of 81 would not prove that the values are the same ones, so the numbers
  // themselves are compared.
  EXPECT_EQ(SortedValuesOf(Values(), 859), SortedValuesOf(Values(), 175));
  // The same keyword may stand for different values: "other" is 6762 under 174 but 6809 under 175
  // and 859, and "none" is 6911 under 185 but 6930 under the three features that share it.
  ExpectKeywordLookups(Values(), {
                                     {174, u"other", 6762},
                                     {175, u"other", 6809},
                                     {859, u"other", 6809},
                                     {174, u"custom7", 6770},
                                     {175, u"custom7", 6846},
                                     {174, u"use-ready", 6776},
                                     {175, u"use-ready", 6884},
                                     {185, u"none", 6911},
                                     {444, u"none", 6930},
                                     {180, u"none", 6930},
                                     {181, u"none", 6930},
                                     {178, u"3", 6921},
                                     {184, u"letter-head", 6892},
                                     {175, u"stationery-letterhead", 6821},
                                     {175, u"cardstock", 6822},
                                     {175, u"tlmd-ordered-stock", 6865},
                                     {175, u"fabric-transfer", 10150},
                                     {183, u"y-grain", 7050},
                                     {539, u"weight-custom", 8514},
                                     {591, u"named-paper-user", 8711},
                                 });
  // One entry carries all its owners, so a change to value 6930 reaches the three features at
  // once.
  EXPECT_EQ(Owners(Values(), 6930), (std::vector<long>{444, 180, 181}));
  EXPECT_EQ(Owners(Values(), 8710), (std::vector<long>{575, 579, 591}));
  ExpectNoValues(Values(), {6763, 6771, 6772, 6773, 6811, 6815, 6819, 6847, 6848, 6849});
}

TEST_F(StockValueTable, TheEightMediaAndTrayFeaturesShareTheSame460Values) {
  // The end row is not included: rows 226 to 685 are the last three groups, 73 + 226 + 161 = 460
  // values.
  std::vector<long> expected = RowValues(ValueTables().stock, 226, 686);
  // The table is not in number order, while SortedValuesOf answers sorted numbers, so the expected
  // ones must be sorted too.
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(expected.size(), 460u);
  for (long feature : kMediaAndTrayFeatures) {
    SCOPED_TRACE(feature);
    EXPECT_EQ(SortedValuesOf(Values(), feature), expected);
    ExpectKeywordLookups(Values(),
                         {{feature, u"tray-3", 7155}, {feature, u"iso-a4-white", 8906}, {feature, u"iso-a4", 9170}});
  }
  // This comparison is not sorted, so the order in which a value lists its owners counts as well.
  EXPECT_EQ(Owners(Values(), 7155),
            std::vector<long>(std::begin(kMediaAndTrayFeatures), std::end(kMediaAndTrayFeatures)));
}

TEST_F(StockValueTable, SourcesAndTraysAreKeywordsOfTheirOwn) {
  // The keywords "20" to "40" have consecutive numbers at their ends: 7126 + (40 - 20) = 7146.
  // Elsewhere a number cannot be worked out from a name: "tlmd-tray1-feed2" is 9454, above the
  // 9451 of "tlmd-tray2-feed1". "auto" and "automatic" are two separate values.
  ExpectKeywordLookups(Values(), {
                                     {193, u"top", 7147},
                                     {191, u"20", 7126},
                                     {191, u"40", 7146},
                                     {191, u"7", 0},  // the numbers jump from 6 to 20
                                     {191, u"19", 0},
                                     {193, u"auto", 7148},
                                     {193, u"automatic", 7165},
                                     {162, u"tlmd-tray1-feed2", 9454},
                                     {162, u"tlmd-tray2-feed1", 9451},
                                     {162, u"tlmd-tray4-insert-b", 9465},
                                     {710, u"tlmd-inserter-b", 9489},
                                     {710, u"post-fuser-inserter", 8260},
                                     {710, u"default", 8905},
                                 });
  EXPECT_EQ(Values().GetValueEntryRef(V(7126)).GetSyntax(), AttributeValue::AVTE_OPTION);  // a keyword, not a number
  ExpectNoValues(Values(), {7152, 9472, 9479});
}

TEST_F(StockValueTable, SizeAndFinishNamesExistOnlyForTheirFinishes) {
  // Not every size has every finish, so a name put together from a valid size and a valid finish
  // may answer 0, as "iso-b4-transparent" does. Spelling is matched as stored:
  // "isa-a2xsynchro-white" is found and "iso-a2xsynchro-white" is not. "na-number-10-envelope" is
  // 8936 as a media name and 6441 as a size.
  ExpectKeywordLookups(Values(), {
                                     {193, u"iso-a4-white", 8906},
                                     {191, u"iso-a4-white", 8906},
                                     {162, u"iso-a4-transparent", 8908},
                                     {162, u"iso-a4-translucent", 8959},  // not numbered with its size
                                     {162, u"iso-b4-transparent", 0},
                                     {162, u"iso-b5-translucent", 0},
                                     {162, u"na-legal-transparent", 0},
                                     {162, u"iso-a0-colored", 0},
                                     {162, u"iso-b4-envelope", 8926},
                                     {162, u"is-designated-long-envelope", 8932},
                                     {162, u"iso-designated-long-envelope", 0},
                                     {162, u"isa-a2xsynchro-white", 9114},
                                     {162, u"iso-a2xsynchro-white", 0},
                                     {162, u"na-number-10-envelope", 8936},
                                     {732, u"na-number-10-envelope", 6441},
                                     {162, u"a-white", 8997},
                                     {162, u"e-translucent", 9011},
                                     {162, u"auto-synchro-translucent", 9131},
                                 });
}

TEST_F(StockValueTable, TypeSizeAndStockNamesCompleteTheMediaFeatures) {
  // Media names and media types share keywords but not values: "cardstock" is 9234 under 162, 193
  // and 710, and 6822 under 175. The number 9287 of "use-ready" is higher than that of the table's
  // last row, 9286, so the last row does not hold the highest number.
  ExpectKeywordLookups(Values(), {
                                     {162, u"cardstock", 9234},
                                     {193, u"cardstock", 9234},
                                     {710, u"cardstock", 9234},
                                     {175, u"cardstock", 6822},
                                     {162, u"plain", 9132},
                                     {162, u"manual", 9163},
                                     {162, u"a", 9217},
                                     {803, u"e", 9221},
                                     {162, u"arch-e", 9226},
                                     {162, u"stationery-pre-punched", 9242},
                                     {162, u"stationery-pre-printed", 9241},
                                     {162, u"stationery-recycled", 9259},
                                     {162, u"fabric-transfer", 10158},
                                     {162, u"use-ready", 9287},
                                     {162, u"lightweight-cardstock-side2", 9286},
                                 });
  // These three numbers fall between values of this group and must stay without an entry.
  ExpectNoValues(Values(), {9254, 9255, 9256});
}
