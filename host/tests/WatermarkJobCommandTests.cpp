// tlmhost watermark job: the start of a document on PostScript, HP-GL/2 and PCL XL printers, with
// no watermark chosen and with one chosen in the user's kept DEVMODE (the user's watermarks listed
// by the plug-in's model, the choice by devmode settings), the rendering side's rotation answer
// reaching the macro's flags, and wrong use refused with nothing on standard output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SamplePrinterTest.h"
#include "tlmwin/SystemRoot.h"

namespace tlm::testing {
namespace {

class WatermarkJobCommand : public SamplePrinterTest {
 protected:
  void AddPrinters() {
    ASSERT_EQ(Tlmhost({"printer", "add", "PS", "--model", "Talmo Model 24"}).exitCode, 0);
    // The package has no HP-GL/2 model: a PCL XL model whose driver data says HP-GL/2.
    ASSERT_EQ(Tlmhost({"printer", "add", "HP", "--model", kPrinter}).exitCode, 0);
    ASSERT_EQ(Tlmhost({"printer", "data", "set", "HP", "xPDL", "hpgl2", "--key", "PrinterDriverData"}).exitCode, 0);
  }
  /// The line of `lines` that starts with `start`; empty when none does.
  static std::string Line(std::vector<std::string> const& lines, std::string const& start) {
    for (std::string const& line : lines)
      if (line.rfind(start, 0) == 0) return line;
    return {};
  }
};

TEST_F(WatermarkJobCommand, SendsTheChosenWatermarksMacroOnEachLanguage) {
  AddPrinters();
  struct Case {
    char const* printer;
    char const* language;
    bool postScript;
  } const cases[] = {{"PS", "PostScript", true}, {"HP", "HP-GL/2", false}, {kPrinter, "PCL XL", false}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.printer);
    TlmhostRun none = Tlmhost({"watermark", "job", c.printer});
    ASSERT_EQ(none.exitCode, 0) << none.err;
    EXPECT_EQ(none.out, "no watermark for this job\n");

    // The plug-in's model lists the user's watermarks; choosing one keeps it in the user's DEVMODE.
    std::vector<std::string> const capabilities =
        Lines(Tlmhost({"model", "settings", c.printer, "--plugin", "--capabilities"}).out);
    EXPECT_EQ(Line(capabilities, "tlmd-watermark-supported\t"), "tlmd-watermark-supported\tAVTE_LISTOFVALUES\tspecified\t0,1,2,3\t");
    ASSERT_EQ(Tlmhost({"devmode", "settings", c.printer, "tlmd-watermark=2"}).exitCode, 0);
    std::vector<std::string> const settings = Lines(Tlmhost({"devmode", "settings", c.printer}).out);
    EXPECT_EQ(Line(settings, "tlmd-watermark\t"), "tlmd-watermark\tAVTE_OPTION\tspecified\t2\t");
    EXPECT_EQ(Line(settings, "tlmd-watermark-type\t"), "tlmd-watermark-type\tAVTE_OPTION\tspecified\twm-type-text\t");

    TlmhostRun job = Tlmhost({"watermark", "job", c.printer});
    ASSERT_EQ(job.exitCode, 0) << job.err;
    std::vector<std::string> const lines = Lines(job.out);
    ASSERT_EQ(lines.size(), 7u) << job.out;
    EXPECT_EQ(lines[0], std::string("watermark 2 for ") + c.language);
    EXPECT_EQ(lines[1], "rendering side: answer to 0xF4357633\t0");
    unsigned size = 0, flags = 0;
    ASSERT_EQ(std::sscanf(lines[2].c_str(), "rendering side: macro\t%u bytes, flags 0x%x", &size, &flags), 2) << lines[2];
    EXPECT_GT(size, 32u);
    EXPECT_EQ(flags & 0x4u, c.postScript ? 0x4u : 0u) << "the PostScript flag";
    EXPECT_EQ(flags & 0x2u, 0x2u) << "blended, as the DEVMODE has it";
    unsigned offset = 0, length = 0;
    ASSERT_EQ(std::sscanf(lines[5].c_str(), "definition\t%u\t%u", &offset, &length), 2) << lines[5];
    EXPECT_EQ(offset + length, size) << "the definition ends the block";
    EXPECT_EQ(lines[6], "flag 0x40000\tclear");
  }
}

// A rendering side that turns pages by 180 degrees itself answers 1, and the macro carries 0x40000.
TEST_F(WatermarkJobCommand, TheRenderingSidesRotationAnswerReachesTheFlags) {
  AddPrinters();
  ASSERT_EQ(Tlmhost({"devmode", "settings", "PS", "tlmd-watermark=1"}).exitCode, 0);
  tlm::platform::HostProfile::Set("rendering", "rotates_180", "1");
  TlmhostRun job = Tlmhost({"watermark", "job", "PS"});
  tlm::platform::HostProfile::Set("rendering", "rotates_180", "0");
  ASSERT_EQ(job.exitCode, 0) << job.err;
  std::vector<std::string> const lines = Lines(job.out);
  ASSERT_EQ(lines.size(), 7u) << job.out;
  EXPECT_EQ(lines[1], "rendering side: answer to 0xF4357633\t1");
  EXPECT_EQ(lines[6], "flag 0x40000\tset");
}

TEST_F(WatermarkJobCommand, WrongUseIsRefusedWithNothingOnStandardOutput) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  } const cases[] = {
      {{"watermark", "job"}, 2},
      {{"watermark", "job", "PS", "HP"}, 2},
      {{"watermark", "job", kPrinter, "--devmode"}, 2},
      {{"watermark", "job", kPrinter, "--devmode", ""}, 2},
      {{"watermark", "job", kPrinter, "--unknown"}, 2},
      {{"watermark", "job", "No Such Printer"}, 1},
      {{"watermark", "job", kPrinter, "--devmode", (m_root.Path() / "missing.bin").string()}, 1},
  };
  for (Case const& c : cases) {
    TlmhostRun run = Tlmhost(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back() << ": " << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_FALSE(run.err.empty());
  }
}

}  // namespace
}  // namespace tlm::testing
