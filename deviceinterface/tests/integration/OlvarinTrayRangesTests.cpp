// The Olvarin tray rows' custom-size ranges and the finishing rows' two-sided ranges over the
// landed media handler: each row's bounds, as its row file builds them (units included), take the
// sizes on their bounds and refuse those just outside, with sides compared in whole millimetres
// rounded halves upward.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../datamodel/datamodeldll/handlers/tests/media/MediaModel.h"
#include "ConstraintRows.h"
#include "Dimension.h"
#include "PageSizeDictionary.h"
#include "ValSet.h"

namespace {

using namespace media_tests;

Dimension Mm(double mm) { return Dimension(Number(mm), Dimension::MMs); }

/// The size-range condition of an Olvarin row, by its label and set.
constraintrows::ConditionRecord const& RangeOf(std::string const& label, char const* set = "olvarin") {
  for (constraintrows::RowRecord const& row : constraintrows::RowSet(set)) {
    if (label != row.label) continue;
    for (constraintrows::ConditionRecord const& condition : row.trigger)
      if (condition.kind == constraintrows::ConditionKind::SizeRange) return condition;
  }
  throw std::logic_error("no size range in " + std::string(set) + "#" + label);
}

class RangeModel : public MediaModel {
 public:
  RangeModel() : MediaModel(Device{}) { Populate(); }
  FeatureIdWithContext Option() { return Path({kMediaCol, kSizeOption}); }
  /// A form of the user's of these sides, offered with letter and A4.
  LONG Form(double width, double length) {
    CXString name(u"x");
    LONG const form =
        Application().AddNewMsForm(Mm(width), Mm(length), V(7491), true, 0, name).GetValueId().GetValueEnum();
    m_offered.push_back(form);
    std::vector<ValueId> values;
    for (LONG size : m_offered) values.push_back(V(size));
    Model().GetCapabilitiesIntegrator().SetSupportedValues(Option(), values, false);
    return form;
  }
  /// Whether the size fits the row's range in either orientation, as its condition asks the handler.
  bool Fits(std::string const& label, LONG size, char const* rowSet = "olvarin") {
    constraintrows::ConditionRecord const& range = RangeOf(label, rowSet);
    auto const unit = static_cast<Dimension::UnitsEnum>(range.unit);
    auto at = [&](int i) { return Dimension(Number(range.bounds[i]), unit); };
    ValSet set;
    Media().GetSupportedMediaSizesInRange(Option(), set, at(0), at(1), at(2), at(3));
    for (ValSetIterator it = set.GetIterator(); it.MoreValues();)
      if (it.GetItemThenIncrement().GetValueEnum() == size) return true;
    return false;
  }

 private:
  std::vector<LONG> m_offered{kLetter, kA4};
};

TEST(OlvarinTrayRanges, SizesOnTheBoundsFitAndSizesJustOutsideDoNot) {
  struct Case {
    char const* row;
    double width, length;
    bool fits;
  } const cases[] = {
      // QKAY's tray 6 with the oversized feeder: 182..488 by 182..330.2 mm, the last bound in
      // tenths of a millimetre; 330.4 mm comes to 330 as 330.2 does, 331 mm does not.
      {"Y10", 330.4, 400, true},
      {"Y10", 331, 400, false},
      {"Y10", 400, 330.4, true},
      // QKBF's tray 1 with the envelope tray: 98..162 by 148..241 mm.
      {"F5", 104.8, 241.3, true},
      {"F5", 104.8, 241.6, false},
      // QKBD's trays 1 and 2: 182..432 by 140..297 mm, either orientation.
      {"D7", 140, 182, true},
      {"D7", 182, 140, true},
      {"D7", 139, 182, false},
      // QKAZ's trays 1 to 4: 182..432 by 148..297 mm.
      {"T5", 297, 432, true},
      {"T5", 432, 297, true},
      {"T5", 300, 432, false},
      // QKBG: 200 by 300 mm fits trays 1 and 2; 150 by 100 mm fits no tray's range.
      {"G6", 200, 300, true},
      {"G6", 150, 100, false},
      {"G8", 150, 100, true},
      // QKAY: 120 by 160 mm is outside trays 1 to 4's range and inside tray 5's.
      {"Y8", 120, 160, false},
      {"Y9", 120, 160, true},
  };
  for (Case const& c : cases) {
    RangeModel model;
    LONG const form = model.Form(c.width, c.length);
    EXPECT_EQ(model.Fits(c.row, form), c.fits) << c.row << " " << c.width << " x " << c.length;
  }
}

// The one bound in tenths of a millimetre keeps its unit: 3302 tenths, not 330.2 millimetres read
// as a whole number of millimetres.
TEST(OlvarinTrayRanges, QkayRow10KeepsItsBoundInTenthsOfAMillimetre) {
  constraintrows::ConditionRecord const& range = RangeOf("Y10");
  EXPECT_EQ(range.unit, static_cast<int>(Dimension::TenthsOfMMs));
  EXPECT_EQ(range.bounds[3], 3302);
  EXPECT_EQ(RangeOf("Y9").unit, static_cast<int>(Dimension::MMs));
}

// The finishing set's eight two-sided ranges (rows 48, 49, 52 to 54 and 56 to 58): the sides on
// each bound fit, in either orientation, and a side just outside does not. 88.9 and 139.7 mm are
// tenths of a millimetre and count as 89 and 140: 88.6 and 139.5 mm still fit, 88.4 and 139.4 mm
// do not.
TEST(OlvarinTrayRanges, TheFinishingRangesTakeTheSizesOnTheirBoundsAndRefuseThoseJustOutside) {
  struct Case {
    char const* row;
    double width, length;
    bool fits;
  } const cases[] = {
      // QKBC: 127..432 by 88.9..297 mm, sides and covers alike.
      {"F48", 88.9, 127, true},   {"F48", 297, 432, true},  {"F48", 432, 297, true},  {"F48", 88.6, 200, true},
      {"F48", 88.4, 200, false},  {"F48", 298, 432, false}, {"F48", 126, 126, false}, {"F49", 88.9, 127, true},
      {"F49", 88.4, 200, false},  {"F49", 297, 433, false},
      // QKAY: 139.7..330 by 182..488 mm; 297 by 420 mm lies inside.
      {"F52", 182, 139.7, true},  {"F52", 200, 139.5, true}, {"F52", 200, 139.4, false}, {"F52", 330, 488, true},
      {"F52", 297, 420, true},    {"F52", 331, 489, false},  {"F52", 181, 181, false}, {"F52", 182, 182, true},
      // QKBF: 140..432 by 128..297 mm, the job's and the covers' sizes.
      {"F53", 128, 140, true},    {"F53", 297, 432, true},  {"F53", 127, 140, false},  {"F53", 297, 433, false},
      // QKBA and any other id: 148..432 by 139.7..297 mm; A6 (105 by 148) lies outside.
      {"F54", 139.7, 148, true},  {"F54", 139.4, 148, false}, {"F54", 297, 432, true}, {"F54", 105, 148, false},
      {"F56", 139.5, 148, true},  {"F56", 139.4, 148, false}, {"F56", 298, 432, false},
      // QKAX, QKBD and QKBG: 140..483 by 128..320 mm.
      {"F57", 128, 140, true},    {"F57", 320, 483, true},  {"F57", 483, 320, true},   {"F57", 321, 483, false},
      {"F57", 127.4, 140, false}, {"F58", 320, 483, true},  {"F58", 320, 484, false},
  };
  for (Case const& c : cases) {
    RangeModel model;
    LONG const form = model.Form(c.width, c.length);
    EXPECT_EQ(model.Fits(c.row, form, "olvarin2"), c.fits) << c.row << " " << c.width << " x " << c.length;
  }
  // The bounds that are no whole number of millimetres keep their unit.
  EXPECT_EQ(RangeOf("F48", "olvarin2").unit, static_cast<int>(Dimension::TenthsOfMMs));
  EXPECT_EQ(RangeOf("F48", "olvarin2").bounds[2], 889);
  EXPECT_EQ(RangeOf("F52", "olvarin2").bounds[0], 1397);
  EXPECT_EQ(RangeOf("F56", "olvarin2").bounds[2], 1397);
  EXPECT_EQ(RangeOf("F57", "olvarin2").unit, static_cast<int>(Dimension::MMs));
}

}  // namespace
