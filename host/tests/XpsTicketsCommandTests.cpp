// tlmhost xps tickets on a printer of the sample model: a two-document package zipped from its
// fixture folder, what the reader answers per job, document and page with the ticket it came
// from, and packages that are no package or leave it refused with nothing listed.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "SamplePrinterTest.h"

namespace tlm::testing {
namespace {

namespace fs = std::filesystem;

class XpsTicketsCommand : public SamplePrinterTest {
 protected:
  // The fixture folder zipped into the root, as an application writes a package.
  fs::path Zipped(std::string const& fixture, std::string const& name) {
    const fs::path out = m_root.Path() / name;
    EXPECT_TRUE(RunTool({"sh", "-c", "cd \"$1\" && exec zip -qrX \"$2\" .", "sh",
                         (fs::path(TLM_XPS_FIXTURES) / fixture).string(), out.string()}));
    return out;
  }
};

TEST_F(XpsTicketsCommand, EveryLevelOfATwoDocumentPackage) {
  const fs::path package = Zipped("twodocs", "two documents.xps");
  auto listed = RunTool({"unzip", "-l", package.string()});
  ASSERT_TRUE(listed);
  EXPECT_NE(listed->find("Documents/2/FixedDocument.fdoc"), std::string::npos);

  const TlmhostRun run = Tlmhost({"xps", "tickets", kPrinter, package.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  EXPECT_EQ(lines.size(), 6u * 7u);  // a job, two documents and three pages, seven questions each
  const std::vector<std::string> expected = {
      // The job's own ticket answers duplex at every level below it.
      "job\t/FixedDocumentSequence.fdseq\tduplex\tTwoSidedLongEdge\tjob",
      "page\t/Documents/2/Pages/1.fpage\tduplex\tTwoSidedLongEdge\tjob",
      // The empty default ticket leaves the default answers.
      "job\t/FixedDocumentSequence.fdseq\torientation\tPortrait\tnone",
      "job\t/FixedDocumentSequence.fdseq\tmedia size\t215900x279400\tnone",
      "document\t/Documents/1/FixedDocument.fdoc\torientation\tLandscape\tdocument",
      // A page without a ticket starts from its document's; one with a ticket of its own uses it.
      "page\t/Documents/1/Pages/1.fpage\torientation\tLandscape\tpage",
      "page\t/Documents/1/Pages/2.fpage\torientation\tReversePortrait\tpage",
      // The second document has no ticket: it and its page start again from the job's.
      "document\t/Documents/2/FixedDocument.fdoc\torientation\tPortrait\tnone",
      "page\t/Documents/2/Pages/1.fpage\torientation\tPortrait\tnone",
      "page\t/Documents/2/Pages/1.fpage\tpages per side\t1\tnone",
  };
  for (std::string const& line : expected)
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << run.out;
  // Levels in job order.
  std::string order;
  for (std::size_t i = 0; i < lines.size(); i += 7) order += lines[i].substr(0, lines[i].find('\t')) + " ";
  EXPECT_EQ(order, "job document page page document page ");
}

TEST_F(XpsTicketsCommand, WhatIsNoPackageIsRefusedWithNothingListed) {
  const fs::path text = Write("not a package.xps", "plain text");
  fs::create_directories(m_root.Path() / "folder.xps");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* says;
  };
  const Case cases[] = {
      {{"xps", "tickets", kPrinter, text.string()}, 1, "The data is invalid"},
      {{"xps", "tickets", kPrinter, (m_root.Path() / "missing.xps").string()}, 1, "missing.xps"},
      {{"xps", "tickets", kPrinter, (m_root.Path() / "folder.xps").string()}, 1, "not a file"},
      {{"xps", "tickets", "No Such Printer", text.string()}, 1, "No Such Printer"},
      {{"xps", "tickets", kPrinter}, 2, "xps tickets PRINTER FILE.xps"},
      {{"xps", "tickets", kPrinter, text.string(), "--page", "1"}, 2, "unknown option"},
  };
  for (Case const& c : cases) {
    const TlmhostRun run = Tlmhost(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back() << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.args.back();
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
}

// A print-ticket relationship that names a part which is no print ticket (the sequence itself, a
// document), or a ticket that does not load (its entities expand past the bound): both commands
// fail naming the part whose ticket it is, list nothing and write nothing.
TEST_F(XpsTicketsCommand, ATicketRelationshipToAnotherPartIsAFailureNamingIt) {
  struct Case {
    const char* rels;
    const char* target;
    const char* part;
  } cases[] = {
      {"_rels/FixedDocumentSequence.fdseq.rels", "/FixedDocumentSequence.fdseq", "/FixedDocumentSequence.fdseq"},
      {"Documents/1/Pages/_rels/2.fpage.rels", "/Documents/1/FixedDocument.fdoc", "/Documents/1/Pages/2.fpage"},
      {"Documents/1/_rels/FixedDocument.fdoc.rels", "/Metadata/Bomb_PT.xml", "/Documents/1/FixedDocument.fdoc"},
  };
  std::string bomb = "<!DOCTYPE psf:PrintTicket [<!ENTITY e \"" + std::string(100 * 1024, 'x') +
                     "\">]><psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/"
                     "printschemaframework\" version=\"1\"><psf:Property name=\"JobName\"><psf:Value>";
  for (int i = 0; i < 1000; ++i) bomb += "&e;";
  bomb += "</psf:Value></psf:Property></psf:PrintTicket>";
  int n = 0;
  for (Case const& c : cases) {
    const fs::path folder = m_root.Path() / ("package " + std::to_string(n));
    fs::copy(fs::path(TLM_XPS_FIXTURES) / "twodocs", folder, fs::copy_options::recursive);
    std::ofstream(folder / "Metadata" / "Bomb_PT.xml") << bomb;
    std::ofstream(folder / c.rels, std::ios::trunc)
        << "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
           "Id=\"R1\" Type=\"http://schemas.microsoft.com/xps/2005/06/printticket\" Target=\""
        << c.target << "\"/></Relationships>";
    const fs::path package = m_root.Path() / ("case " + std::to_string(n) + ".xps");
    const fs::path out = m_root.Path() / ("out " + std::to_string(n++) + ".xps");
    ASSERT_TRUE(RunTool({"sh", "-c", "cd \"$1\" && exec zip -qrX \"$2\" .", "sh", folder.string(), package.string()}));
    for (auto const& args : {std::vector<std::string>{"xps", "tickets", kPrinter, package.string()},
                             std::vector<std::string>{"xps", "copy", package.string(), out.string()}}) {
      const TlmhostRun run = Tlmhost(args);
      EXPECT_EQ(run.exitCode, 1) << args[1] << " " << c.part << ": " << run.err;
      EXPECT_EQ(run.out, "") << args[1] << " " << c.part;
      EXPECT_NE(run.err.find(std::string("print ticket of the part '") + c.part + "'"), std::string::npos)
          << args[1] << ": " << run.err;
    }
    EXPECT_FALSE(fs::exists(out)) << c.part;
  }
}

}  // namespace
}  // namespace tlm::testing
