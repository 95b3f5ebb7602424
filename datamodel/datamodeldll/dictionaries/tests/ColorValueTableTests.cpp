// The colour table of the value dictionary as built from the driver's data: highlight colour,
// colour mode, overprint, trapping, colour correction, emulation, profiles and rendering intents.
#include "GeneratedDictionaries.h"

namespace {

// The sixteen features of colour correction, in the order each of their values lists them.
constexpr long kCorrectionFeatures[] = {123, 124, 125, 129, 130, 131, 694, 693, 293, 294, 295, 126, 127, 128, 673, 143};

using ColorValueTable = GeneratedDictionariesTest;

}  // namespace

TEST_F(ColorValueTable, HoldsItsRowsInTheOrderTheyAreAdded) {
  ValueTable const& color = ValueTables().color;
  ASSERT_EQ(color.count, 131u);
  ExpectEveryRowFound(Values(), color);
  // Colour correction opens with numbers out of order, and so does emulation.
  std::size_t correction = 14 + 14 + 6 + 4 + 2 + 2 + 3 + 2;
  EXPECT_EQ(RowValues(color, correction, correction + 13),
            (std::vector<long>{6010, 6011, 6012, 6013, 6020, 6014, 6019, 6015, 6016, 6017, 6018, 6041, 6042}));
  EXPECT_EQ(RowValues(color, correction + 13, correction + 15), (std::vector<long>{6044, 6043}));
  std::size_t emulation = correction + 60;
  EXPECT_EQ(RowValues(color, emulation, emulation + 7), (std::vector<long>{6110, 6111, 6112, 6115, 6116, 6114, 6113}));
}

TEST_F(ColorValueTable, EachGroupOfFeaturesOwnsItsValues) {
  ExpectValueCounts(
      Values(), {{101, 14}, {102, 14}, {103, 6}, {104, 4}, {115, 2}, {9, 2},   {600, 2}, {116, 2}, {117, 3}, {717, 2},
                 {132, 7},  {133, 1},  {134, 1}, {135, 6}, {136, 6}, {137, 6}, {718, 2}, {725, 2}, {726, 2}, {727, 4}});
  for (long feature : kCorrectionFeatures) {
    SCOPED_TRACE(feature);
    EXPECT_EQ(Values().NumberOfEntries(F(feature)), 60u);
    ExpectKeywordLookups(Values(), {{feature, u"tlmd-custom-vcd-1", 6021}, {feature, u"tlmd-custom-vcd-20", 6040}});
  }
  EXPECT_EQ(Owners(Values(), 6040), std::vector<long>(std::begin(kCorrectionFeatures), std::end(kCorrectionFeatures)));
  EXPECT_EQ(Owners(Values(), 5970), (std::vector<long>{115, 9, 600}));
  EXPECT_EQ(Owners(Values(), 6160), (std::vector<long>{133, 134}));
  EXPECT_EQ(Owners(Values(), 6200), (std::vector<long>{135, 136, 137}));
  ExpectNoValues(Values(), {6045, 6059, 6082, 6084});
}

TEST_F(ColorValueTable, KeywordsAreStoredExactlyAndLookedUpPerFeature) {
  ExpectKeywordLookups(Values(), {
                                     {123, u"Adobe RGB", 6020},
                                     {123, u"adobe rgb", 0},
                                     {123, u"Adobe-RGB", 0},
                                     {123, u"Swop Plus CMYK", 6062},
                                     {123, u"Japan Color 2001 (Type1:Art) CMYK", 6070},
                                     {143, u"Japan Color 2001 (Type4:Uncoated) CMYK", 6073},
                                     {115, u"color", 5970},
                                     {9, u"color", 5970},
                                     {600, u"color", 5970},
                                     {134, u"system-specified", 6160},
                                     // One keyword, a value per group of features.
                                     {101, u"red", 5750},
                                     {102, u"red", 5800},
                                     {101, u"other", 5762},
                                     {102, u"other", 5812},
                                     {101, u"use-ready", 5763},
                                     {102, u"use-ready", 5813},
                                     {104, u"use-ready", 5900},
                                     {103, u"monochrome-grayscale", 5855},
                                     {115, u"monochrome-grayscale", 5971},
                                     {123, u"monochrome-grayscale", 6018},
                                     {717, u"none", 9620},
                                     {123, u"none", 6017},
                                     {132, u"none", 6110},
                                     {123, u"automatic", 6019},
                                     {135, u"automatic", 6205},
                                     {123, u"swop", 6061},
                                     {132, u"swop", 6111},
                                     {123, u"euroscale", 6075},
                                     {132, u"euroscale", 6112},
                                     {123, u"japan-color", 6076},
                                     {132, u"japan-color", 6113},
                                     {727, u"monochrome", 9648},
                                 });
}
