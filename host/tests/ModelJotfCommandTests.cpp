// tlmhost model jotf on a printer of a sample model: the job ticket of the factory settings in
// each form, checked by xmllint; an imported job ticket listed with its passcode hidden; a
// ticket that is no file or no XML refused; and the hiding of secret elements on its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "JobTicketSecrets.h"
#include "SamplePrinterTest.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::TlmhostRun;

constexpr char const* kPrinter = tlm::testing::kSamplePrinter;

class ModelJotfCommand : public tlm::testing::SamplePrinterTest {
 protected:
  static bool XmllintAccepts(std::string const& xml) { return tlm::testing::XmllintAccepts(xml); }
};

// Turns the PJL form back into XML that xmllint can read. The prefix "@PJL ZVTK " is 10 characters
// long, hence substr(10). A line without it fails the test and is left out of the result. getline
// removes only the LF, so a CR before it stays and the LF is put back.
std::string WithoutPjlPrefixes(std::string const& pjl) {
  std::istringstream lines(pjl);
  std::string xml;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(line.rfind("@PJL ZVTK ", 0), 0u) << line;
    if (line.rfind("@PJL ZVTK ", 0) == 0) xml += line.substr(10) + "\n";
  }
  return xml;
}

TEST_F(ModelJotfCommand, WritesTheJobTicketOfTheCurrentSettingsInEachForm) {
  // xmllint may not be installed. The text checks run either way; only the XmllintAccepts checks
  // depend on it.
  const bool xmllint = tlm::testing::RunTool({"xmllint", "--version"}).has_value();
  TlmhostRun formatted = Tlmhost({"model", "jotf", kPrinter});
  ASSERT_EQ(formatted.exitCode, 0) << formatted.err;
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
  // same idiom is used for prefixes throughout these tests.
  EXPECT_EQ(formatted.out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE jotf SYSTEM "
                                "\"jotf-v02072.dtd\">\r\n<jotf version=\"1.0\" cpss-version=\"2.07\" xml:lang=\"en-US\">",
                                0),
            0u)
      << formatted.out;
  // The job's settings in the order of their names, each on a line of its own, indented.
  EXPECT_NE(formatted.out.find("\r\n\t<job-template-attributes>\r\n\t\t<color-adjustment-set syntax=\"keyword\">"
                               "automatic</color-adjustment-set>\r\n\t\t<color-effects-type syntax=\"keyword\">color"
                               "</color-effects-type>\r\n\t\t<copies syntax=\"integer\">1</copies>\r\n"),
            std::string::npos)
      << formatted.out;
  TlmhostRun unformatted = Tlmhost({"model", "jotf", kPrinter, "--unformatted"});
  ASSERT_EQ(unformatted.exitCode, 0) << unformatted.err;
  // The same settings in the same order as above, now with no line break or tab between the
  // elements.
  EXPECT_NE(unformatted.out.find("<job-template-attributes><color-adjustment-set syntax=\"keyword\">automatic"
                                 "</color-adjustment-set><color-effects-type syntax=\"keyword\">color</color-effects-type>"
                                 "<copies syntax=\"integer\">1</copies>"),
            std::string::npos)
      << unformatted.out;
  TlmhostRun pjl = Tlmhost({"model", "jotf", kPrinter, "--pjl"});
  ASSERT_EQ(pjl.exitCode, 0) << pjl.err;
  if (xmllint) {
    EXPECT_TRUE(XmllintAccepts(formatted.out)) << formatted.out;
    EXPECT_TRUE(XmllintAccepts(unformatted.out)) << unformatted.out;
    EXPECT_TRUE(XmllintAccepts(WithoutPjlPrefixes(pjl.out))) << pjl.out;
  }
}

// The PJL form goes into a print stream as it stands: every line, the last included, is a
// prefixed comment that ends in CR LF, formatted or not.
TEST_F(ModelJotfCommand, EveryLineOfThePjlFormIsAPrefixedCommentEndingInCrLf) {
  // The last switch of each set labels the failures: "--pjl" for the formatted run,
  // "--unformatted" for the other.
  for (std::vector<std::string> const& switches :
       {std::vector<std::string>{"--pjl"}, std::vector<std::string>{"--pjl", "--unformatted"}}) {
    std::vector<std::string> args = {"model", "jotf", kPrinter};
    args.insert(args.end(), switches.begin(), switches.end());
    TlmhostRun run = Tlmhost(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_FALSE(run.out.empty());
    // Checked apart from the loop, which also accepts a last line without an LF and so would not
    // notice that it is missing.
    EXPECT_EQ(run.out.back(), '\n') << switches.back();
    std::size_t lines = 0;
    // Splits at each LF and leaves the CR on the line so that it can be checked. For "ab\r\n" the
    // LF is at 3, the line is "ab\r", and start becomes 4, the size, which ends the loop. Without
    // a final LF the rest is taken as one line and start jumps to the size.
    for (std::size_t start = 0; start < run.out.size(); ++lines) {
      std::size_t const end = run.out.find('\n', start);
      std::string const line = run.out.substr(start, end == std::string::npos ? std::string::npos : end - start);
      EXPECT_EQ(line.rfind("@PJL ZVTK ", 0), 0u) << switches.back() << " line " << lines << ": " << line;
      // The empty check comes first because back() on an empty string is undefined.
      EXPECT_TRUE(!line.empty() && line.back() == '\r') << switches.back() << " line " << lines << ": " << line;
      start = end == std::string::npos ? run.out.size() : end + 1;
    }
    EXPECT_GT(lines, 0u);
  }
}

TEST_F(ModelJotfCommand, AnImportedTicketIsListedWithItsPasscodeHidden) {
  // The ticket carries one secret and one ordinary setting, so the listing has to hide the first
  // and still show the second.
  fs::path const ticket = Write("ticket.xml",
                                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<jotf version=\"1.0\">"
                                "<jotf-operation-attributes><job-password syntax=\"octetString\">736573616D65"
                                "</job-password></jotf-operation-attributes><job-template-attributes>"
                                "<copies syntax=\"integer\">3</copies></job-template-attributes></jotf>");
  TlmhostRun run = Tlmhost({"model", "jotf", kPrinter, "--import", ticket.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("copies\tAVTE_INTEGER\tspecified\t3\t\n"), std::string::npos) << run.out;
  // The passcode keeps its row, with its name, type and state; only the value gives way to
  // "(hidden)".
  EXPECT_NE(run.out.find("job-password\tAVTE_BYTES\tspecified\t(hidden)\t"), std::string::npos) << run.out;
  // Searches the whole output for the digits, so they may not turn up in another row or column
  // either.
  EXPECT_EQ(run.out.find("736573616D65"), std::string::npos) << run.out;
}

TEST_F(ModelJotfCommand, ATicketThatIsNoFileOrNoXmlIsRefused) {
  // This file can be read, but its two elements are never closed. It therefore gets past the
  // reading and fails in the parsing, which has a message of its own.
  fs::path const broken = Write("broken.xml", "<jotf><job-template-attributes>");
  // Three cases fail before any XML is parsed: a missing file, a device and a directory. /dev/zero
  // has no end, so it has to be refused for what it is and not read until it runs out.
  struct Case {
    std::string file;
    std::string err;
  } const cases[] = {
      {(m_root.Path() / "missing.xml").string(), "tlmhost model jotf: cannot read the job ticket "},
      {"/dev/zero", "tlmhost model jotf: cannot read the job ticket /dev/zero: is a device"},
      {m_root.Path().string(), "tlmhost model jotf: cannot read the job ticket "},
      {broken.string(), "tlmhost model jotf: the job ticket failed: "},
  };
  for (Case const& c : cases) {
    TlmhostRun run = Tlmhost({"model", "jotf", kPrinter, "--import", c.file});
    EXPECT_EQ(run.exitCode, 1) << c.file;
    EXPECT_EQ(run.out, "") << c.file;
    // Only the beginning is compared. For the missing file and the directory the expected text
    // stops before the path, which leaves the path and the reason open.
    EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
  }
}

// A value past the bound of every text, or one standing on an external entity, is refused with
// the element and its line; nothing is listed.
TEST_F(ModelJotfCommand, AValueTooLongOrOnAnExternalEntityIsRefusedWithItsElementAndLine) {
  struct Case {
    std::string ticket;
    std::string err;
  } const cases[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<jotf version=\"1.0\">\n<jotf-operation-attributes>\n"
       "<job-name syntax=\"name\">" + std::string(10u << 20, 'n') + "</job-name></jotf-operation-attributes></jotf>",
       "tlmhost model jotf: the job ticket failed: DOMEXCEPTION_DURING_NODE_CONVERSION: the value of job-name on line 4 is "
       "10485760 characters long; values hold at most 65536\n"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE jotf [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n<jotf>"
       "<jotf-operation-attributes><job-name syntax=\"name\">x&e;</job-name></jotf-operation-attributes></jotf>",
       "tlmhost model jotf: the job ticket failed: DOMEXCEPTION_DURING_NODE_CONVERSION: the value of job-name on line 3 "
       "refers to an external entity, which is never read\n"},
  };
  for (Case const& c : cases) {
    fs::path const ticket = Write("ticket.xml", c.ticket);
    TlmhostRun run = Tlmhost({"model", "jotf", kPrinter, "--import", ticket.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    // Compared whole, not by its beginning, so the element, line and length must match and nothing
    // may follow the message.
    EXPECT_EQ(run.err, c.err);
  }
}

// Calls the hiding directly, with no printer or ticket file. The inputs show that it works on
// plain text: two elements without a common root, and a line behind a PJL prefix, are handled like
// a whole document. Tags, attributes and the white space around an element come back unchanged,
// and an element closed in its own tag has no value to replace, so it stays as it is.
TEST(JobTicketSecrets, TheValuesOfSecretElementsAreHiddenAndNothingElse) {
  struct Case {
    char const* xml;
    char const* shown;
  } const cases[] = {
      {"<a><job-password syntax=\"octetString\">7365</job-password><copies syntax=\"integer\">2</copies></a>",
       "<a><job-password syntax=\"octetString\">(hidden)</job-password><copies syntax=\"integer\">2</copies></a>"},
      {"<job-accounting-user-passcode syntax=\"octetString\">01</job-accounting-user-passcode>"
       "<job-billing-passcode syntax=\"octetString\">02</job-billing-passcode>",
       "<job-accounting-user-passcode syntax=\"octetString\">(hidden)</job-accounting-user-passcode>"
       "<job-billing-passcode syntax=\"octetString\">(hidden)</job-billing-passcode>"},
      // a longer name that starts with a secret one, and an encryption setting, are no secrets
      {"<job-password-encryption syntax=\"keyword\">none</job-password-encryption>",
       "<job-password-encryption syntax=\"keyword\">none</job-password-encryption>"},
      {"<job-password syntax=\"octetString\"/>", "<job-password syntax=\"octetString\"/>"},
      {"@PJL ZVTK \t\t<job-password syntax=\"octetString\">41</job-password>\r\n",
       "@PJL ZVTK \t\t<job-password syntax=\"octetString\">(hidden)</job-password>\r\n"},
  };
  for (Case const& c : cases) EXPECT_EQ(tlm::host::HideJobTicketSecrets(c.xml), c.shown);
}

}  // namespace
