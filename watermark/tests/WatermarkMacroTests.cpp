// Watermark macros: the three parts per language as a table, the PCL XL stream read by the tests'
// reader, and a PostScript N-up job with another macro id rendered by Ghostscript.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "PclXlReader.h"
#include "TempRoot.h"
#include "UTF8Ini.h"
#include "WatermarkMacro.h"
#include "WatermarkStore.h"
#include "tlmwin/windows.h"

namespace {

// Wraps a small piece of already rendered output into a watermark macro and checks its invocation,
// removal and definition parts for PCL, PostScript and PCL XL. A test first stores watermark
// section 1, since the kind of watermark and its macro id shape the parts. Build then writes the
// rendered bytes, makes the macro, checks its layout, copies the parts out and frees it. Two
// positions that the copied parts do not hold stay in the fixture for later checks. The last test
// runs a PostScript definition through Ghostscript and looks at the pixels.
constexpr char16_t kWatermarks[] = u"C:\\wm\\TlmWmV5.ini";
constexpr char16_t kRendered[] = u"C:\\wm\\XWM1.tmp";

struct MacroFixture : ::testing::Test {
  MacroFixture() { std::filesystem::create_directories(tlm::platform::MapPath(u"C:\\wm")); }

  // A text watermark in section 1, with a macro id when one is given.
  void StoreText(int macroId) {
    // The old file goes first, because PartsPerLanguage stores watermarks in a loop and a macro id
    // of 777 would otherwise carry over into the next case without one.
    std::filesystem::remove(tlm::platform::MapPath(kWatermarks));
    UTF8Ini ini;
    ini.WritePrivateProfileStringW(u"General", u"NextID", u"2", kWatermarks);
    ini.WritePrivateProfileStringW(u"1", u"Text", u"DRAFT", kWatermarks);
    ini.WritePrivateProfileStringW(u"1", u"Version", u"4", kWatermarks);
    // Zero means that no id is stored; the parts are then expected to use 23456.
    if (macroId) xWmSetMacroId(kWatermarks, macroId);
  }
  // The macro of `rendered` as the file a drawing left behind.
  WatermarkMacroParts Build(std::string const& rendered, DWORD language, DWORD flags = 0) {
    // The unnamed stream is closed at the end of this statement, so the bytes are on file before
    // the macro is built. Binary mode keeps them unchanged.
    std::ofstream(tlm::platform::MapPath(kRendered), std::ios::binary) << rendered;
    PDLMACRO* macro = BuildWatermarkMacro(kRendered, kWatermarks, language, 1, flags, nullptr);
    // Checked before the null return, so the rendered file must be gone even when no macro is
    // made.
    EXPECT_FALSE(std::filesystem::exists(tlm::platform::MapPath(kRendered))) << "the rendered file is deleted";
    // A missing macro becomes a text in the invocation, so callers can compare it like any other
    // result.
    if (!macro) return {{"no macro"}, {}, {}};
    // The macro is one block: the header and the three parts add up to its size, with no padding
    // or terminators between them.
    EXPECT_EQ(macro->cbSize, sizeof(PDLMACRO) + macro->invocationLength + macro->removalLength + macro->definitionLength);
    // The offsets have to be taken before the cleanup call frees the macro.
    lastRemovalOffset = macro->removalOffset;
    lastInvocationEnd = macro->invocationOffset + macro->invocationLength;
    auto parts = WatermarkMacroPartsOf(macro);
    Gen5xGenerateWmPDLCleanup(macro);
    return parts;
  }

  tlm::testing::TempRoot root;
  // The removal offset starts at 1, so the check for 0 in the PostScript cases cannot pass on the
  // initial value.
  DWORD lastRemovalOffset = 1, lastInvocationEnd = 0;
};

std::string const kEsc = "\x1b";

TEST_F(MacroFixture, PartsPerLanguage) {
  // The definition is compared only at its start and end. For PCL, the rendered BODY lies between
  // the command that starts the macro (&f0X) and the one that ends it (&f1X).
  struct Case {
    char const* what;
    int macroId;
    DWORD language, flags;
    std::string invocation, removal, definitionStart, definitionEnd;
  } const cases[] = {
      {"PCL without a macro id selects, calls and deletes 23456", 0, 0x80, 0, kEsc + "&f23456Y" + kEsc + "&f3X",
       kEsc + "&f23456Y" + kEsc + "&f8X", kEsc + "&f23456Y" + kEsc + "&f0X" + kEsc + "*p0x0Y", "BODY" + kEsc + "&f1X"},
      {"PCL with macro id 777", 777, 0x80, 0, kEsc + "&f777Y" + kEsc + "&f3X", kEsc + "&f777Y" + kEsc + "&f8X",
       kEsc + "&f777Y" + kEsc + "&f0X", "BODY" + kEsc + "&f1X"},
      {"PostScript text: the name and a line feed, no removal", 0, 0x200, 0, "DoWatermark_23456\n", "",
       "\n%%Talmo Nup Watermark (Gen5)\n/TlmNupWmLHProc {gsave DoWatermark_23456 grestore }", "BODY} end put setglobal\n"},
      {"PostScript text with macro id 777 calls 777 from the N-up hook too", 777, 0x200, 0, "DoWatermark_777\n", "",
       "\n%%Talmo Nup Watermark (Gen5)\n/TlmNupWmLHProc {gsave DoWatermark_777 grestore }", "BODY} end put setglobal\n"},
      {"PostScript fax text", 0, 0x200, 0x4000, "DoLanFaxWatermark_23456\n", "",
       "\n%%Talmo Text Watermark (Gen5)\n/DoLanFaxWatermark_23456 30 dict\nbegin {\n", "BODY} end def\n"},
      {"no language: no macro", 0, 0x1, 0, "no macro", "", "", ""},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    StoreText(c.macroId);
    auto parts = Build("BODY", c.language, c.flags);
    EXPECT_EQ(parts.invocation, c.invocation);
    EXPECT_EQ(parts.removal, c.removal);
    EXPECT_EQ(parts.definition.rfind(c.definitionStart, 0), 0u) << parts.definition;
    // Guards the unsigned subtraction below, which would wrap around if the definition were
    // shorter than the expected end.
    ASSERT_GE(parts.definition.size(), c.definitionEnd.size());
    EXPECT_EQ(parts.definition.substr(parts.definition.size() - c.definitionEnd.size()), c.definitionEnd);
    if (c.language == 0x200) {
      // PostScript has no removal part and marks that with offset 0, unlike PCL XL, whose empty
      // removal part has a real offset.
      EXPECT_EQ(lastRemovalOffset, 0u);
      EXPECT_EQ(parts.definition.find("print"), std::string::npos) << "nothing is printed to the device's output";
      EXPECT_EQ(parts.definition.find("setrgbcolor"), std::string::npos) << "no frame around the page";
    }
  }
}

TEST_F(MacroFixture, BitmapPostScriptAndEmptyFiles) {
  UTF8Ini ini;
  ini.WritePrivateProfileStringW(u"1", u"BmpFile", u"C:\\wm\\a.bmp", kWatermarks);
  auto parts = Build("IMAGE", 0x200);
  // For a PostScript bitmap the drawing itself travels in the invocation, and the definition holds
  // only a comment line.
  EXPECT_EQ(parts.invocation, "\n%%TLM Bitmap Watermark (Gen5)\nIMAGE");
  EXPECT_EQ(parts.removal, "");
  EXPECT_EQ(parts.definition, "\n%%TLM Bitmap Watermark Initialization (Gen5)\n");
  EXPECT_EQ(Build("", 0x80).invocation, "no macro") << "an empty file gives no macro";
}

TEST_F(MacroFixture, PclXlStreamReadsWhole) {
  StoreText(777);
  // A rendered file of one PCL XL operator (PushGS), so that the definition reads as a stream.
  auto parts = Build("\x61", 0x40 | 0x2);
  EXPECT_EQ(lastRemovalOffset, lastInvocationEnd) << "the empty removal part sits at the end of the invocation";
  auto invocation = tlm::testing::PclXlReader::Read(std::vector<unsigned char>(parts.invocation.begin(), parts.invocation.end()));
  ASSERT_TRUE(invocation);
  // The count is asserted first because the lines below index up to element 5.
  ASSERT_EQ(invocation->size(), 6u);
  EXPECT_EQ((*invocation)[0], "PushGS");
  EXPECT_EQ((*invocation)[2], "SetROP ROP3=204");
  EXPECT_EQ((*invocation)[3].rfind("ExecStream StreamName=[u16:17:", 0), 0u) << (*invocation)[3];
  EXPECT_EQ((*invocation)[4], "PopGS");
  EXPECT_EQ((*invocation)[5], "SetClipToPage");
  std::string const header = ") HP-PCL XL;;;Comment Talmo watermark 2000-2010\n";
  // The one rendered byte must follow the header directly, and the byte 0x5d (EndStream) must
  // follow it.
  EXPECT_NE(parts.definition.find(header + "\x61" + "\x5d"), std::string::npos);
  EXPECT_EQ(parts.definition.back(), '\x5d');
  auto const open = parts.definition.find(header);
  // Cuts the definition two bytes before the header text, so that the operators read here end with
  // ReadStream.
  auto head = tlm::testing::PclXlReader::Read(std::vector<unsigned char>(parts.definition.begin(), parts.definition.begin() + static_cast<long>(open) - 2));
  ASSERT_TRUE(head);
  // The stream length counts the header and the rendered byte, 48 + 1 = 49, but not the closing
  // EndStream.
  EXPECT_EQ(head->back(), "ReadStream StreamDataLength=" + std::to_string(header.size() + 1));
}

// An N-up job of the kind the base driver writes: its physical page procedure calls the
// watermark's hook before the page is shown.
constexpr char kNupJob[] =
    "%!PS\n"
    "/nupv [612 792 1 1 2] def\n"
    "userdict /realshowpage /showpage load put\n"
    "userdict /nupshowpage { realshowpage } bind put\n"
    "userdict begin\n";

TEST_F(MacroFixture, NupJobWithAnotherMacroIdRendersWithoutUndefinedNames) {
  StoreText(777);
  // The watermark body: a black square in the page's corner.
  auto parts = Build("0 setgray 0 0 72 72 rectfill\n", 0x200);
  // The prolog leaves userdict open, so the definition is run inside it; "end" closes it before
  // the page is shown.
  std::string const job = std::string(kNupJob) + parts.definition + "end\nnupshowpage\n";
  std::filesystem::path const folder = root.Path();
  // At 9 dpi a page of 612 x 792 points is 76.5 x 99 pixels, hence 77 x 99. The job comes in on
  // standard input and the image leaves on standard output.
  auto out = tlm::testing::RunTool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r9",
                                    "-g77x99", "-sOutputFile=-", "-"},
                                   {}, job);
  ASSERT_TRUE(out) << "Ghostscript stopped on the job";
  // Ghostscript reports PostScript errors on standard output too, so they would show up in the
  // same text as the image.
  EXPECT_EQ(out->find("Error"), std::string::npos);
  // "P6", a comment, "77 99\n255\n", then red, green, blue a pixel; the square covers the bottom-left corner.
  std::string const header = "77 99\n255\n";
  std::size_t const start = out->find(header);
  ASSERT_NE(start, std::string::npos) << out->substr(0, 200);
  std::string const pixels = out->substr(start + header.size());
  ASSERT_EQ(pixels.size(), 77u * 99u * 3u);
  auto at = [&](int x, int y) { return pixels.substr((static_cast<std::size_t>(y) * 77 + x) * 3, 3); };
  // Row 0 is the top of the page. The 72 point square is 9 pixels wide and high, covering columns
  // 0 to 8 and rows 90 to 98, so (2, 96) lies inside it and (40, 40) on blank paper.
  EXPECT_EQ(at(2, 96), std::string(3, '\0')) << "the watermark is drawn on the N-up page";
  EXPECT_EQ(at(40, 40), std::string(3, '\xff'));
  int red = 0;
  // Counts pixels with strong red and weak green. White fails on green and black on red, so
  // neither the paper nor the square is counted.
  for (std::size_t i = 0; i + 2 < pixels.size(); i += 3)
    red += static_cast<unsigned char>(pixels[i]) > 200 && static_cast<unsigned char>(pixels[i + 1]) < 100;
  EXPECT_EQ(red, 0) << "no red frame around the page";
}

}  // namespace
