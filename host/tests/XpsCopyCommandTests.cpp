// tlmhost xps copy: a two-document, three-page package with its shared resources copied through
// the copying stage with one ticket edit per scope (the written package listed with unzip, its
// tickets checked by xmllint, every page still reached from the sequence), and what it refuses.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "SamplePrinterTest.h"

namespace tlm::testing {
namespace {

namespace fs = std::filesystem;

// Packages are made and inspected with the external zip and unzip tools, so the copy is checked
// from outside tlmhost. Everything is written under m_root.
class XpsCopyCommand : public SamplePrinterTest {
 protected:
  fs::path Zipped(std::string const& fixture, std::string const& name) {
    const fs::path out = m_root.Path() / name;
    // After the script, "sh" fills $0, the fixture folder is $1 and the output file is $2. Passing
    // them as arguments keeps a name such as "two documents.xps" in one piece, and the cd makes
    // entry names relative to the package root. Because of that cd the output path has to be
    // absolute. EXPECT is used since a fatal ASSERT can't stand in a function that returns a
    // value.
    EXPECT_TRUE(RunTool({"sh", "-c", "cd \"$1\" && exec zip -qrX \"$2\" .", "sh",
                         (fs::path(TLM_XPS_FIXTURES) / fixture).string(), out.string()}));
    return out;
  }
  static std::string Entry(fs::path const& package, std::string const& name) {
    // No result from the tool and an empty entry both come back as an empty string, so callers
    // have to check the content.
    auto text = RunTool({"unzip", "-p", package.string(), name});
    return text ? *text : std::string();
  }
};

TEST_F(XpsCopyCommand, OneTicketEditPerScope) {
  const fs::path in = Zipped("shared", "two documents.xps");
  const fs::path out = m_root.Path() / "copied package.xps";
  const TlmhostRun run = Tlmhost({"xps", "copy", in.string(), out.string(), "job:JobCopiesAllDocuments=Two",
                                  "document:DocumentCollate=Uncollated", "page:PageOrientation=Landscape"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "");

  auto listing = RunTool({"unzip", "-l", out.string()});
  ASSERT_TRUE(listing);
  std::vector<std::string> tickets = {"Documents/1/Pages/1_PT_p_j.xml", "Documents/1/Doc_PT_d.xml",
                                      "Metadata/Job_PT_d.xml", "Documents/1/Pages/1_PT_p.xml",
                                      "Documents/2/Pages/PT3_p"};
  // The leading space and the newline pin the whole name: without the newline,
  // "Documents/2/Pages/PT3_p" would also match an entry named "PT3_p.xml".
  for (auto const& name : tickets) EXPECT_NE(listing->find(" " + name + "\n"), std::string::npos) << name << *listing;
  // Only the start of this name is fixed, so the rest is read from the listing up to the end of
  // its line. The search is case-sensitive and can't stop at "Metadata/Job_PT_d.xml".
  const std::size_t made = listing->find("METADATA/Page_2_PT_");
  ASSERT_NE(made, std::string::npos) << *listing;  // page 2 came without a ticket
  tickets.push_back(listing->substr(made, listing->find('\n', made) - made));
  for (auto const& name : tickets) {
    const std::string xml = Entry(out, name);
    EXPECT_TRUE(XmllintAccepts(xml)) << name << ":\n" << xml;
  }
  // Resources are carried whole, each once.
  for (const char* resource : {"Resources/font.odttf", "Resources/picture.png"}) {
    std::ifstream source(fs::path(TLM_XPS_FIXTURES) / "shared" / resource, std::ios::binary);
    EXPECT_EQ(Entry(out, resource), std::string(std::istreambuf_iterator<char>(source), {})) << resource;
  }
  EXPECT_NE(Entry(out, "Documents/1/Pages/_rels/2.fpage.rels").find("/Resources/font.odttf"), std::string::npos);

  // The pipeline's reader finds every page from the sequence, each with the edits of its levels.
  const TlmhostRun read = Tlmhost({"xps", "tickets", kPrinter, out.string()});
  ASSERT_EQ(read.exitCode, 0) << read.err;
  const std::vector<std::string> lines = Lines(read.out);
  ASSERT_EQ(lines.size(), 6u * 7u) << read.out;
  std::string order;
  for (std::size_t i = 0; i < lines.size(); i += 7) order += lines[i].substr(0, lines[i].find('\t')) + " ";
  EXPECT_EQ(order, "job document page page document page ");
  // Page 2 of the first document had no ticket, so its line also shows that the newly made ticket
  // is reachable from the page.
  for (const char* page : {"/Documents/1/Pages/1.fpage", "/Documents/1/Pages/2.fpage", "/Documents/2/Pages/1.fpage"}) {
    const std::string line = std::string("page\t") + page + "\torientation\tLandscape\tpage";
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << read.out;
  }
}

TEST_F(XpsCopyCommand, WhatItCannotCopyOrWriteIsRefusedWithNothingWritten) {
  const fs::path in = Zipped("shared", "in.xps");
  const fs::path text = Write("not a package.xps", "plain text");
  fs::create_directories(m_root.Path() / "folder.xps");
  const fs::path fifo = m_root.Path() / "fifo.xps";
  // Opening a FIFO for writing normally blocks until a reader comes, and there is none here, so
  // the refusal has to come without such an open.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path out = m_root.Path() / "out.xps";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* says;
  };
  // Exit code 1 goes with files that can't be read or written, 2 with a wrong command line.
  const Case cases[] = {
      {{"xps", "copy", text.string(), out.string()}, 1, "The data is invalid"},
      {{"xps", "copy", (m_root.Path() / "missing.xps").string(), out.string()}, 1, "missing.xps"},
      {{"xps", "copy", in.string(), (m_root.Path() / "folder.xps").string()}, 1, "cannot write"},
      {{"xps", "copy", in.string(), fifo.string()}, 1, "cannot write"},
      {{"xps", "copy", in.string()}, 2, "xps copy IN.xps OUT.xps"},
      {{"xps", "copy", in.string(), out.string(), "sheet:PageOrientation=Landscape"}, 2, "unknown scope"},
      {{"xps", "copy", in.string(), out.string(), "page:PageOrientation"}, 2, "SCOPE:FEATURE=OPTION"},
      // A name that is no keyword could write markup into the ticket's attribute.
      {{"xps", "copy", in.string(), out.string(), "page:Page\"Orientation=x"}, 2, "keyword names"},
      {{"xps", "copy", in.string(), out.string(), "page:PageOrientation=<x/>"}, 2, "keyword names"},
      {{"xps", "copy", in.string(), out.string(), "--page", "1"}, 2, "unknown option"},
  };
  for (Case const& c : cases) {
    const TlmhostRun run = Tlmhost(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back() << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.args.back();
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // The cases share this path, so it is checked after each one; a file left behind would fail
    // the later cases too.
    EXPECT_FALSE(fs::exists(out)) << c.args.back();
  }
  // A copy that replaced its target by renaming would leave a regular file here.
  EXPECT_TRUE(fs::is_fifo(fifo));
}

}  // namespace
}  // namespace tlm::testing
