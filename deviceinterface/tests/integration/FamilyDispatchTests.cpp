// Which family's constraint integration a device gets, by controller family and product unique id.
#include <gtest/gtest.h>

#include "DeviceInterfaceTestAccess.h"

TEST(FamilyDispatch, TheFamilyOrTheQuellisProductChoosesTheConstraintSet) {
  using Access = DeviceInterfaceTestAccess;
  struct Case {
    int family;
    char16_t const* product;
    Access::Integration expected;
    char const* why;
  };
  Case const cases[] = {
      {8430, u"QKBN", Access::Pendra(), "Pendra"},
      {8431, u"QKAE", Access::Cavrel(), "Cavrel"},
      {8432, u"QKBP", Access::Morvane(), "Morvane"},
      {8433, u"QKBD", Access::Olvarin(), "Olvarin: its constraint set directly"},
      {8434, u"QKAV", Access::Sorvik(), "Sorvik"},
      {8434, u"QLIS", Access::Sorvik(), "a family in the table wins over the Quellis product"},
      {5001, u"QLIS", Access::Quellis(), "Quellis outside the table"},
      {8435, u"QLIS", Access::Quellis(), "Quellis with an unknown family"},
      {5001, u"qlis", nullptr, "the product id is compared exactly"},
      {5001, u"", nullptr, "no product data: no family constraint set"},
      {8435, u"QKAV", nullptr, "an unknown family"},
  };
  for (Case const& c : cases) EXPECT_TRUE(Access::Select(c.family, c.product) == c.expected) << c.why;
}
