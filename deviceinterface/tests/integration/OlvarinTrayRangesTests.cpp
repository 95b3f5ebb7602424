// The Olvarin tray rows' custom-size ranges over the landed media handler: each row's bounds, as
// its row file builds them (units included), take the sizes on their bounds and refuse those just
// outside, with sides compared in whole millimetres rounded halves upward.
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

/// The size-range condition of an Olvarin row, by its label.
constraintrows::ConditionRecord const& RangeOf(std::string const& label) {
  for (constraintrows::RowRecord const& row : constraintrows::RowSet("olvarin")) {
    if (label != row.label) continue;
    for (constraintrows::ConditionRecord const& condition : row.trigger)
      if (condition.kind == constraintrows::ConditionKind::SizeRange) return condition;
  }
  throw std::logic_error("no size range in olvarin#" + label);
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
  bool Fits(std::string const& label, LONG size) {
    constraintrows::ConditionRecord const& range = RangeOf(label);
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

}  // namespace
