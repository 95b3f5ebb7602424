// tlmhost job print with the job identification asked for: the line naming the user, time and
// document reaches the rendering side, and its measurement in the job's parameters gives the
// width Ghostscript gives the same line in the face fontconfig picks for the printer's language.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "ByteBuffer.h"
#include "ClientJobDataReaderWriter.h"
#include "SamplePrinterTest.h"
#include "tlmwin/spooler.h"
#include "tlmwin/unicode.h"

namespace tlm::testing {
namespace {

class JobIdentificationText : public SamplePrinterTest {
 protected:
  /// The measurement block the job's parameters carry as item 43; empty when there is none.
  static std::vector<DWORD> Block(std::string const& printer, DWORD job) {
    std::u16string name = tlm::platform::Utf8ToUtf16(printer);
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.data(), &handle, nullptr)) return {};
    std::vector<DWORD> block;
    {
      ClientJobDataReaderWriter const list(handle, job);
      ByteBuffer bytes;
      if (list.GetByteBufferFromParameterList(43, bytes) && bytes.size() % 4 == 0) {
        block.resize(bytes.size() / 4);
        std::memcpy(block.data(), bytes.data(), bytes.size());
      }
    }
    ClosePrinter(handle);
    return block;
  }
};

TEST_F(JobIdentificationText, TheLineAndItsWidthReachTheRenderingSideOnEachLanguage) {
  ASSERT_EQ(Tlmhost({"printer", "add", "PS", "--model", "Talmo Model 24"}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"printer", "add", "HP", "--model", kPrinter}).exitCode, 0);
  ASSERT_EQ(Tlmhost({"printer", "data", "set", "HP", "xPDL", "hpgl2", "--key", "PrinterDriverData"}).exitCode, 0);
  struct Case {
    char const* printer;
    char const* face;
    bool perCharacter;  // PCL XL adds each character's advance
  } const cases[] = {{"PS", "Helvetica", false}, {"HP", "Arial", false}, {kPrinter, "Arial", true}};
  std::regex const line("User ID: [^,]+, Date/Time: [0-3][0-9]/[01][0-9]/20[0-9][0-9] [01][0-9]:[0-5][0-9] [AP]M, "
                        "Document Name: Report \\(7\\) of 2027");
  for (Case const& c : cases) {
    SCOPED_TRACE(c.printer);
    // Without the identification asked for, no line.
    TlmhostRun plain = Tlmhost({"job", "print", c.printer, "--document", "Report (7) of 2027"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    std::string job = tlm::testing::PrintedJob(plain.out);
    EXPECT_EQ(Tlmhost({"job", "items", c.printer, job}).out.find("\n42\t"), std::string::npos);
    EXPECT_TRUE(Block(c.printer, static_cast<DWORD>(std::stoul(job))).empty());

    ASSERT_EQ(Tlmhost({"devmode", "settings", c.printer, "tlmd-job-identification=print-id-all-pages", "--default"})
                  .exitCode,
              0);
    TlmhostRun const printed = Tlmhost({"job", "print", c.printer, "--document", "Report (7) of 2027"});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    job = tlm::testing::PrintedJob(printed.out);
    std::string text;
    for (std::string const& item : Lines(Tlmhost({"job", "items", c.printer, job}).out))
      if (item.rfind("42\t", 0) == 0) text = item.substr(item.find('\t', 3) + 1);
    EXPECT_TRUE(std::regex_match(text, line)) << text;

    std::vector<DWORD> const block = Block(c.printer, static_cast<DWORD>(std::stoul(job)));
    ASSERT_EQ(block.size(), 5u + (c.perCharacter ? text.size() : 0u));
    std::optional<double> const expected = tlm::testing::GhostscriptTextWidth(m_root.Path(), c.face, text, 9, 600);
    ASSERT_TRUE(expected.has_value()) << "Ghostscript could not measure the line";
    EXPECT_LE(std::fabs(static_cast<double>(block[0]) - *expected), 1.0) << "ours " << block[0] << ", gs " << *expected;
    EXPECT_EQ(block[3], 600u);  // the resolution of the job's settings
    EXPECT_EQ(block[4], 600u);
  }
}

}  // namespace
}  // namespace tlm::testing
