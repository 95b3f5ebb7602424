// IdentificationText: the line's text and time on a 12-hour clock, the resolutions the option
// names, and its width in the 9-point face measured as Ghostscript measures the same face.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "../../../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "IdentificationText.h"
#include "TempRoot.h"
#include "tlmwin/gdi.h"
#include "tlmwin/unicode.h"

namespace {

std::string Narrow(CXString const& text) { return tlm::platform::Utf16ToUtf8(std::u16string(text)); }

SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour, WORD minute) {
  SYSTEMTIME time{};
  time.wYear = year;
  time.wMonth = month;
  time.wDay = day;
  time.wHour = hour;
  time.wMinute = minute;
  return time;
}

TEST(IdentificationText, NamesTheUserTheTimeOnATwelveHourClockAndTheDocument) {
  struct Case {
    SYSTEMTIME time;
    char const* shown;
  } const cases[] = {
      {Time(2027, 1, 2, 0, 5), "02/01/2027 12:05 AM"},  // midnight's hour is 12
      {Time(2027, 1, 2, 11, 59), "02/01/2027 11:59 AM"},
      {Time(2027, 1, 2, 12, 0), "02/01/2027 12:00 PM"},  // noon
      {Time(2027, 12, 31, 23, 7), "31/12/2027 11:07 PM"},
      {Time(999, 3, 4, 13, 0), "04/03/999 01:00 PM"},  // the year unpadded
  };
  for (Case const& c : cases) EXPECT_EQ(Narrow(IdentificationText::DateTime(c.time)), c.shown);
  EXPECT_EQ(Narrow(IdentificationText::Text(CXString(u"alice"), Time(2027, 1, 2, 17, 7), CXString(u"a \"b\" c"))),
            "User ID: alice, Date/Time: 02/01/2027 05:07 PM, Document Name: a \"b\" c");
  // A document or user holding a conversion is text, never a format.
  EXPECT_EQ(Narrow(IdentificationText::Text(CXString(u"%s"), Time(2027, 1, 2, 9, 0), CXString(u"%n%d"))),
            "User ID: %s, Date/Time: 02/01/2027 09:00 AM, Document Name: %n%d");
}

TEST(IdentificationText, ResolutionsOfTheOption) {
  struct Case {
    LONG option;
    DWORD x, y;
  } const cases[] = {{5020, 200, 200},   {5021, 300, 300},   {5022, 400, 400}, {5025, 1200, 600},
                     {5026, 1200, 1200}, {5027, 1800, 1800}, {5028, 2400, 2400}, {5023, 600, 600},
                     {0, 600, 600}};
  for (Case const& c : cases) {
    DWORD x = 0, y = 0;
    IdentificationText::Resolution(c.option, x, y);
    EXPECT_EQ(x, c.x) << c.option;
    EXPECT_EQ(y, c.y) << c.option;
  }
}

// The face fontconfig gives for "Helvetica" (PostScript printers) and for "Arial" (the others):
// the line's width measured on a 600 dpi context lies within one device unit of Ghostscript's
// stringwidth of the same text in that face's file; the PCL XL block adds a width per character.
TEST(IdentificationText, WidthIsGhostscriptsStringwidthOfTheFace) {
  tlm::testing::TempRoot root;
  constexpr int kDpi = 600;
  HDC const dc = tlm::platform::CreateResolutionDC(kDpi, kDpi);
  ASSERT_NE(dc, nullptr);
  CXString const text = IdentificationText::Text(CXString(u"alice"), Time(2027, 1, 2, 17, 7),
                                                 CXString(u"Quarterly report (draft) 2027.txt"));
  for (bool const postScript : {true, false}) {
    std::string const face = Narrow(IdentificationText::Face(postScript));
    SCOPED_TRACE(face);
    std::optional<double> const expected =
        tlm::testing::GhostscriptTextWidth(root.Path(), face, Narrow(text), IdentificationText::kPoints, kDpi);
    ASSERT_TRUE(expected.has_value()) << "fc-match and Ghostscript could not measure in " << face;

    std::vector<DWORD> block;
    ASSERT_TRUE(IdentificationText::Measure(dc, text, postScript, false, 5026, block));
    ASSERT_EQ(block.size(), 5u);
    EXPECT_LE(std::fabs(static_cast<double>(block[0]) - *expected), 1.0) << "ours " << block[0] << ", gs " << *expected;
    EXPECT_GT(block[1], 0u);
    EXPECT_GT(block[2], 0u);
    EXPECT_EQ(block[3], 1200u);
    EXPECT_EQ(block[4], 1200u);

    std::vector<DWORD> pclXl;
    ASSERT_TRUE(IdentificationText::Measure(dc, text, postScript, true, 0, pclXl));
    ASSERT_EQ(pclXl.size(), 5u + static_cast<std::size_t>(text.GetLength()));
    EXPECT_EQ(pclXl[0], block[0]);
    DWORD sum = 0;
    for (std::size_t i = 5; i < pclXl.size(); ++i) sum += pclXl[i];
    EXPECT_NEAR(static_cast<double>(sum), static_cast<double>(block[0]), static_cast<double>(text.GetLength()))
        << "the characters' advances add up to the line";
  }
  DeleteDC(dc);
}

}  // namespace
