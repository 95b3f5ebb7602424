// tlmhost ticket features and ticket normalize on small tickets in a folder with spaces: the
// feature lines with values and parameter references resolved, queries, the private prefix
// renamed in the written file (checked by xmllint), the read file left byte for byte, and the
// inputs and outputs that are refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "TempRoot.h"
#include "TlmhostRun.h"

namespace {

namespace fs = std::filesystem;
using tlm::testing::Lines;
using tlm::testing::ReadWholeFile;
using tlm::testing::RunTlmhost;

// Small tickets are written to a folder under the fixture's root, tlmhost is run on them as a
// child process, and its exit code, output and written files are checked. Ticket() supplies the
// valid input, and its contents fix the expected lines and counts in the tests, so a change to it
// must be carried through to them. Written tickets are examined with outside tools, xmllint and
// sha256sum, so the checks do not rest on tlmhost's own reading of its output.
constexpr char kFramework[] = "http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
// In the tickets this namespace is bound to ns0001, and the commands are expected to present it as
// tlmk. The renaming therefore goes by the namespace, not by the prefix the file happens to use.
constexpr char kPrivate[] = "http://www.talmo.com/enterprise/print/driver/native/printSchemaPrivateKeywords/2006/11";

// Returns attributes with no space before or after them, so callers supply the separators. The
// argument changes only the declared prefix; elements written with psf: need the default.
std::string Declarations(std::string const& framework = "psf") {
  return "xmlns:" + framework + "=\"" + kFramework +
         "\" xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";
}

// A ticket with a value, a resolved and an unresolved parameter reference, a private feature
// under ns0001 with a private QName value, and a name that holds a tab.
std::string Ticket() {
  // The ParameterInit for psk:Height stands after the feature that refers to it, so resolving the
  // reference means looking ahead in the document. The tab is written as a character reference
  // because an XML parser turns a literal tab in an attribute into a space.
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<psf:PrintTicket ") + Declarations() +
         " xmlns:ns0001=\"" + kPrivate +
         "\" version=\"1\">\n"
         "  <psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:ISOA4\">"
         "<psf:ScoredProperty name=\"psk:MediaSizeWidth\"><psf:Value xsi:type=\"xsd:integer\">210000</psf:Value></psf:ScoredProperty>"
         "<psf:ScoredProperty name=\"psk:MediaSizeHeight\"><psf:ParameterRef name=\"psk:Height\"/></psf:ScoredProperty>"
         "<psf:ScoredProperty name=\"psk:MediaSizeDepth\"><psf:ParameterRef name=\"psk:Missing\"/></psf:ScoredProperty>"
         "</psf:Option></psf:Feature>\n"
         "  <psf:Feature name=\"ns0001:Stapling\"><psf:Option name=\"ns0001:TopLeft\">"
         "<psf:ScoredProperty name=\"ns0001:Corner\"><psf:Value xsi:type=\"xsd:QName\">ns0001:Upper</psf:Value></psf:ScoredProperty>"
         "</psf:Option></psf:Feature>\n"
         "  <psf:Feature name=\"My&#9;Form\"><psf:Option name=\"psk:Custom\"/></psf:Feature>\n"
         "  <psf:ParameterInit name=\"psk:Height\"><psf:Value xsi:type=\"xsd:integer\">297000</psf:Value></psf:ParameterInit>\n"
         "</psf:PrintTicket>\n";
}

class TicketCommand : public testing::Test {
 protected:
  // Write and the output paths need this folder to exist, and its name makes each path an argument
  // with spaces in it.
  void SetUp() override {
    dir_ = root_.Path() / "tickets with spaces";
    fs::create_directories(dir_);
  }
  // An existing file of the same name is replaced. Binary mode keeps the bytes as given, and the
  // stream is closed before the path is returned.
  fs::path Write(std::string const& name, std::string const& text) {
    fs::path file = dir_ / name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  std::string Sha256(fs::path const& file) {
    auto out = tlm::testing::RunTool({"sha256sum", file.string()});
    EXPECT_TRUE(out);
    // sha256sum prints 64 hex digits followed by the file name; only the digits are kept.
    return out ? out->substr(0, 64) : "";
  }
  std::string Xmllint(fs::path const& file, std::string const& xpath) {
    // ASSERT macros cannot be used in a function that returns a value, so a failed run is recorded
    // by EXPECT and the function goes on to return an empty string.
    auto out = tlm::testing::RunTool({"xmllint", "--nonet", "--xpath", xpath, file.string()});
    EXPECT_TRUE(out) << xpath;
    // One trailing newline is dropped so that answers such as "1" can be compared exactly.
    if (out && !out->empty() && out->back() == '\n') out->pop_back();
    return out.value_or("");
  }
  tlm::testing::TlmhostRun Run(std::vector<std::string> args) { return RunTlmhost(root_.Path(), std::move(args)); }

  tlm::testing::TempRoot root_;
  fs::path dir_;
};

TEST_F(TicketCommand, FeaturesListsResolvedValuesAndLeavesTheFileAsItWas) {
  const fs::path file = Write("ticket.xml", Ticket());
  const std::string before = Sha256(file);
  const auto run = Run({"ticket", "features", file.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // A literal value follows "=", a reference is shown as "->" with the parameter's name, then its
  // value or "(unset)". Thus psk:Height resolves to 297000, while psk:Missing has no
  // ParameterInit. The tab inside the third name is printed as a backslash and a t, so it cannot
  // be taken for a column separator.
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                "psk:PageMediaSize\tpsk:ISOA4\tpsk:MediaSizeWidth=210000\t"
                                "psk:MediaSizeHeight->psk:Height=297000\tpsk:MediaSizeDepth->psk:Missing (unset)",
                                // the private prefix as the provider sees it, the QName value kept
                                "tlmk:Stapling\ttlmk:TopLeft\ttlmk:Corner=ns0001:Upper",
                                "My\\tForm\tpsk:Custom",
                            }));
  EXPECT_EQ(Sha256(file), before);
}

TEST_F(TicketCommand, QueriesListTheNodesTheySelect) {
  const fs::path file = Write("ticket.xml", Ticket());
  // Each selected node gives its name, a tab and its value, in document order. Queries run on the
  // renamed document, so they must say tlmk: where the file says ns0001:. The text query gives
  // 297000 but not 210000, whose Value sits under a ScoredProperty. A query that selects nothing
  // succeeds with no output.
  struct Case {
    std::string query;
    std::vector<std::string> lines;
  } const cases[] = {
      {"//psf:Option/@name", {"name\tpsk:ISOA4", "name\ttlmk:TopLeft", "name\tpsk:Custom"}},
      {"//psf:Feature[@name='tlmk:Stapling']", {"psf:Feature\ttlmk:Stapling"}},
      {"//psf:ParameterInit/psf:Value/text()", {"#text\t297000"}},
      {"//psf:Nothing", {}},
  };
  for (auto const& c : cases) {
    const auto run = Run({"ticket", "features", file.string(), "--xpath", c.query});
    EXPECT_EQ(run.exitCode, 0) << c.query << run.err;
    EXPECT_EQ(Lines(run.out), c.lines) << c.query;
  }
}

TEST_F(TicketCommand, NormalizeWritesTheRenamedPrefixWithEveryQNameStillBound) {
  const fs::path file = Write("ticket.xml", Ticket());
  const std::string before = Sha256(file);
  const fs::path out = dir_ / "normal ticket.xml", again = dir_ / "again.xml";
  auto run = Run({"ticket", "normalize", file.string(), out.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(Sha256(file), before);
  EXPECT_EQ(Xmllint(out, "string(/*/namespace::tlmk)"), kPrivate);
  // The old declaration has to stay beside the new one: the value ns0001:Upper is element text,
  // which is not renamed, and would lose its binding without it.
  EXPECT_EQ(Xmllint(out, "string(/*/namespace::ns0001)"), kPrivate);
  EXPECT_EQ(Xmllint(out, "count(//*[@name='tlmk:Stapling'])"), "1");
  EXPECT_EQ(Xmllint(out, "count(//*[starts-with(@name,'ns0001:')])"), "0");
  // A second construction of the written file gives the same document (the loader puts the
  // declarations before the other attributes of the root, so it is compared canonically), and a
  // third gives the second byte for byte.
  run = Run({"ticket", "normalize", out.string(), again.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Canonical form puts namespace declarations and attributes in a fixed order, so a difference in
  // their order alone does not count.
  EXPECT_EQ(tlm::testing::RunTool({"xmllint", "--nonet", "--c14n", again.string()}),
            tlm::testing::RunTool({"xmllint", "--nonet", "--c14n", out.string()}));
  const fs::path third = dir_ / "third.xml";
  run = Run({"ticket", "normalize", again.string(), third.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadWholeFile(third), ReadWholeFile(again));
  // XPath counts the built-in xml prefix along with the six declared ones. A total still at 7
  // shows that normalizing a second time added no further prefix.
  EXPECT_EQ(Xmllint(again, "count(/*/namespace::*)"), "7");  // xml, psf, psk, xsi, xsd, ns0001, tlmk
}

TEST_F(TicketCommand, RefusesWhatIsNoTicketAndWritesNothing) {
  const fs::path fifo = dir_ / "fifo";
  // Opening a FIFO for reading normally blocks until a writer appears, and there is none here, so
  // the command has to refuse it without waiting. Mode 0600 keeps permissions from being the
  // reason.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A case gives either a path, used as it stands, or text, which is written to bad.xml. The
  // truncated case cuts the ticket at 300 bytes, inside the root's start tag. The entity case
  // names a local file, and the message must show that it was refused as an external entity.
  struct Case {
    const char* what;
    std::string text;  // the file's bytes; empty for a path given as it is
    std::string path;
    const char* says;
  } const cases[] = {
      {"missing", "", (dir_ / "missing.xml").string(), "cannot read"},
      {"folder", "", dir_.string(), "cannot read"},
      {"fifo", "", fifo.string(), "cannot read"},
      {"empty", "\x01", "", "is not well-formed"},
      {"truncated", Ticket().substr(0, 300), "", "is not well-formed"},
      {"other root", "<a/>", "", "is not a print ticket"},
      {"default framework namespace",
       std::string("<PrintTicket xmlns=\"") + kFramework + "\" version=\"1\"/>", "", "no prefix"},
      {"external entity",
       "<!DOCTYPE psf:PrintTicket [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><psf:PrintTicket " + Declarations() +
           "><psf:Feature name=\"&x;\"/></psf:PrintTicket>",
       "", "external entity"},
  };
  for (auto const& c : cases) {
    const std::string path = c.path.empty() ? Write("bad.xml", c.text).string() : c.path;
    const fs::path out = dir_ / "out.xml";
    // Both commands must refuse each input in the same way. out.xml is never created in a passing
    // run, so the check that it is absent holds for each case without any cleaning up.
    for (auto const& args : {std::vector<std::string>{"ticket", "features", path},
                             std::vector<std::string>{"ticket", "normalize", path, out.string()}}) {
      const auto run = Run(args);
      EXPECT_EQ(run.exitCode, 1) << c.what << " " << args[1] << ": " << run.out;
      EXPECT_EQ(run.out, "") << c.what;
      EXPECT_NE(run.err.find(c.says), std::string::npos) << c.what << ": " << run.err;
      EXPECT_FALSE(fs::exists(out)) << c.what;
    }
  }
}

TEST_F(TicketCommand, WrongUseAndUnwritableOutput) {
  const fs::path file = Write("ticket.xml", Ticket());
  // Code 2 stands for a wrong command line, 1 for a command that could not be carried out. Of the
  // two bad queries, the first lacks its closing parenthesis, while the second is valid XPath but
  // gives a number instead of nodes.
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  } const cases[] = {
      {{"ticket", "features"}, 2, "usage"},
      {{"ticket", "features", file.string(), "--xpath"}, 2, "needs a value"},
      {{"ticket", "features", file.string(), "--xpath", "count(//x"}, 1, "no XPath"},
      {{"ticket", "features", file.string(), "--xpath", "count(//*)"}, 1, "no XPath"},
      {{"ticket", "normalize", file.string()}, 2, "usage"},
      {{"ticket", "normalize", file.string(), dir_.string()}, 1, "cannot write"},
  };
  for (auto const& c : cases) {
    const auto run = Run(c.args);
    EXPECT_EQ(run.exitCode, c.code) << c.args.back() << run.err;
    EXPECT_EQ(run.out, "") << c.args.back();
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args.back() << ": " << run.err;
  }
  // The last case named this folder as the output file; it must still be a folder, not replaced by
  // the ticket.
  EXPECT_TRUE(fs::is_directory(dir_));
}

}  // namespace
