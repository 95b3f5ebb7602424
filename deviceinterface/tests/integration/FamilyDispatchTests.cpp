// Which family's constraint integration a device gets, by controller family; the Quellis
// product's own set follows whatever the family (the listing's tests show it).
#include <gtest/gtest.h>

#include "DeviceInterfaceTestAccess.h"

TEST(FamilyDispatch, TheFamilyChoosesTheConstraintSet) {
  using Access = DeviceInterfaceTestAccess;
  struct Case {
    int family;
    Access::Integration expected;
    char const* why;
  };
  Case const cases[] = {
      {8430, Access::Pendra(), "Pendra"},
      {8431, Access::Cavrel(), "Cavrel"},
      {8432, Access::Morvane(), "Morvane"},
      {8433, Access::Olvarin(), "Olvarin: its constraint set directly"},
      {8434, Access::Sorvik(), "Sorvik"},
      {5001, nullptr, "no family: no family constraint set"},
      {8435, nullptr, "an unknown family"},
  };
  for (Case const& c : cases) EXPECT_TRUE(Access::Select(c.family) == c.expected) << c.why;
}
