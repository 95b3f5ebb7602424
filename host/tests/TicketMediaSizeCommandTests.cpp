// tlmhost ticket media-size on a printer of the sample model: custom sizes written into the
// ticket through the driver's forms list, a form it does not offer and wrong use refused with
// nothing written.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SamplePrinterTest.h"

namespace tlm::testing {
namespace {

namespace fs = std::filesystem;

class TicketMediaSizeCommand : public SamplePrinterTest {};

TEST_F(TicketMediaSizeCommand, RefusedWithNothingWritten) {
  const fs::path ticket = Write("ticket.xml",
                                "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/"
                                "printschemaframework\" version=\"1\"/>");
  const std::string out = (m_root.Path() / "out.xml").string();
  const std::string in = ticket.string();
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* says;
  };
  const Case cases[] = {
      {{in, out, "--form", "Nonesuch"}, 1, "offers no form 'Nonesuch'"},
      {{in, out}, 2, "give --form or --custom"},
      {{in, out, "--form", "A4", "--custom", "1", "1"}, 2, "give --form or --custom"},
      {{in, out, "--custom", "210"}, 2, "needs a width and a length"},
      {{in, out, "--custom", "210", "-5"}, 2, "in millimetres"},
      {{in, out, "--custom", "210.", "297"}, 2, "in millimetres"},
      {{in, out, "--custom", "99999", "297"}, 2, "in millimetres"},
      {{in, out, "--custom", "0", "297"}, 2, "in millimetres"},
      {{in, out, "--form", "A4", "--ps", "--ps"}, 2, "--ps is given twice"},
      {{in, out, "--form", ""}, 2, "--form needs a name"},
  };
  for (Case const& c : cases) {
    std::vector<std::string> args = {"ticket", "media-size", kPrinter};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const TlmhostRun run = Tlmhost(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(out));
  }
  const TlmhostRun unknown = Tlmhost({"ticket", "media-size", "No Such Printer", in, out, "--form", "A4"});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_NE(unknown.err.find("No Such Printer"), std::string::npos);
}

// With the plug-in's forms list a form by its product name and a PostScript custom size are
// written into the ticket.
TEST_F(TicketMediaSizeCommand, APrintersFormOrACustomSizeIsWritten) {
  const fs::path ticket = Write("ticket.xml",
                                "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/"
                                "printschemaframework\" version=\"1\"/>");
  for (std::vector<std::string> const& size :
       {std::vector<std::string>{"--custom", "215.9", "279.4", "--ps"},
        std::vector<std::string>{"--form", "a4 (210 x 297 mm)"}}) {
    const fs::path out = m_root.Path() / ("out " + size[1] + ".xml");
    std::vector<std::string> args = {"ticket", "media-size", kPrinter, ticket.string(), out.string()};
    args.insert(args.end(), size.begin(), size.end());
    const TlmhostRun run = Tlmhost(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::ifstream written(out);
    const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("PageMediaSize"), std::string::npos) << size[0] << ": " << text;
    if (size[0] == "--form") {
      EXPECT_NE(text.find("ISOA4"), std::string::npos) << text;
    }
  }
}

// A form is named as the forms database names it, or as the driver shows it; a database form
// the driver offers no record of stands for the record of its size.
TEST_F(TicketMediaSizeCommand, FormsAreTakenByTheirSpoolerNames) {
  const fs::path ticket = Write("ticket.xml",
                                "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/"
                                "printschemaframework\" xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/"
                                "printschemakeywords\" version=\"1\"/>");
  struct Case {
    const char* form;
    const char* option;
  } cases[] = {
      {"A4", "psk:ISOA4"},
      {"letter", "psk:NorthAmericaLetter"},
      {"Letter Small", "psk:NorthAmericaLetter"},  // the database's second form of Letter's size
      {"Envelope #10", "psk:NorthAmericaNumber10Envelope"},
      {"A4 (210 x 297 mm)", "psk:ISOA4"},
  };
  int n = 0;
  for (Case const& c : cases) {
    const fs::path out = m_root.Path() / ("out " + std::to_string(n++) + ".xml");
    const TlmhostRun run = Tlmhost({"ticket", "media-size", kPrinter, ticket.string(), out.string(), "--form", c.form});
    ASSERT_EQ(run.exitCode, 0) << c.form << ": " << run.err;
    auto option = RunTool({"xmllint", "--xpath",
                           "string(//*[local-name()='Feature'][@name='psk:PageMediaSize']/*[local-name()='Option']/@name)",
                           out.string()});
    ASSERT_TRUE(option) << c.form;
    EXPECT_EQ(Chomp(*option), c.option) << c.form;
  }
}

}  // namespace
}  // namespace tlm::testing
