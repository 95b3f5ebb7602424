// The predefined sizes that Ghostscript also knows, checked against the page size Ghostscript
// sets up for its paper-size name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "../../../../communications/commdll/tests/SnmpdPeer.h"
#include "PageSizeDictionary.h"
#include "TempRoot.h"

namespace {

// Ghostscript's page size in millimetres, smaller side first; false when it gives none.
bool GhostscriptSides(std::string const& paper, double& smaller, double& larger) {
  // Prints the page array, such as [612 792], and quits. Error output is dropped, so the parser
  // below sees standard output alone.
  std::string answer = tlm::testing::Run("gs -q -dNODISPLAY -dSAFER -sPAPERSIZE=" + paper +
                                         " -c 'currentpagedevice /PageSize get == quit' 2>/dev/null");
  double a = 0, b = 0;
  // Both numbers have to be read. An empty or different answer returns false and leaves the
  // caller's two results untouched.
  if (std::sscanf(answer.c_str(), "[%lf %lf]", &a, &b) != 2) return false;
  // The numbers are points, 72 to an inch of 25.4 mm, so [612 792] gives 215.9 and 279.4 mm.
  // Taking min and max makes the result independent of the order of the two numbers.
  smaller = std::min(a, b) * 25.4 / 72;
  larger = std::max(a, b) * 25.4 / 72;
  return true;
}

}  // namespace

TEST(PageSizeGhostscript, SizesBothDefineAlikeAgreeWithinHalfAMillimetre) {
  if (tlm::testing::Run("command -v gs").empty()) GTEST_SKIP() << "Ghostscript is not installed";
  tlm::testing::TempRoot root;
  PageSizeDictionary dictionary(nullptr);
  struct Case {
    char const* ghostscript;
    LONG value;
  } cases[] = {
      {"letter", 6430}, {"legal", 6432}, {"11x17", 6431}, {"a3", 6435},  {"a4", 6436},  {"a5", 6437},
      {"jisb4", 6438},  {"jisb5", 6439}, {"c4", 6444},    {"c5", 6443},  {"c6", 6445},  {"halfletter", 6433},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.ghostscript);
    double smaller = 0, larger = 0;
    ASSERT_TRUE(GhostscriptSides(c.ghostscript, smaller, larger));
    PageSizeDictionaryEntry const& entry =
        dictionary.GetPageSizeEntryRef(ValueId(static_cast<DataModelIds::tagValueEnum>(c.value)));
    ASSERT_EQ(entry.GetValueEnum(), c.value);
    // One point is about 0.35 mm, so the tolerance covers sizes given in whole points: 595 points
    // are 209.9 mm, against 210 mm for A4.
    EXPECT_NEAR(entry.GetWidth().GetDoubleValue(Dimension::MMs), smaller, 0.5);
    EXPECT_NEAR(entry.GetLength().GetDoubleValue(Dimension::MMs), larger, 0.5);
  }
}
