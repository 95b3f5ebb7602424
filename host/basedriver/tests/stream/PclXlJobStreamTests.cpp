// PclXlJobStream: one job's PCL XL parts made by one writer are the bytes of the parts made each
// on its own and the known bytes of its pages, page after page, also when a page's settings
// differ from the one before (a page exception: its media type, size, sides or colour); the
// whole job reads back as a PCL XL job with each page's own media type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PclXlPageStream.h"
#include "PclXlStreamReader.h"

namespace {

using namespace tlm::testing::pclxlref;

// Media types of the DEVMODE: none, plain, transparency, glossy.
JobSettings PageSettings(DWORD mediaType, short paper, JobSides sides, bool colour) {
  JobSettings settings;
  settings.copies = 2;
  settings.collate = false;
  settings.mediaType = mediaType;
  settings.paper = paper;
  if (paper == 0) settings.paperWidth = 1234, settings.paperLength = 2345;
  settings.sides = sides;
  settings.colour = colour;
  return settings;
}

// Known bytes of three pages of the job below: page 1 on A4 by number, typed "Plain", one-sided;
// page 4 of a size of its own on two sides bound at the short edge, untyped; page 5, a colour one
// of its own size typed "Transparency".
struct KnownPage {
  std::size_t index;
  char const* hex;
} const kKnownPages[] = {
    {0, "c000f828c002f825c8c005506c61696ef827c000f83443c000f8036ac000f80963c8c010436f7572696572202020202020202020f8a8"
        "c50000c842f8a6c11501f8aa6fd32c012c01f84c6bc9c006500061006700650020003100f8aba8c10200f83144"},
    {3, "c000f828d5ee769b406fb71341f82fc000f830c000f835c001f83643c000f8036ac000f80963c8c010436f757269657220202020202020"
        "2020f8a8c50000c842f8a6c11501f8aa6fd32c012c01f84c6bc9c006500061006700650020003400f8aba8c10200f83144"},
    {4, "c000f828d5ee769b406fb71341f82fc000f830c8c00c5472616e73706172656e6379f827c000f83443c001f8036ac8c003000000f80b63"
        "c8c010436f7572696572202020202020202020f8a8c50000c842f8a6c11501f8aa6fd32c012c01f84c6bc9c006500061006700650020"
        "003500f8aba8c10200f83144"},
};

std::string Hex(std::string const& bytes) {
  static char const digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) hex += {digits[c >> 4], digits[c & 15]};
  return hex;
}

TEST(PclXlJobStream, OneWritersPartsAreThePartsMadeEachOnItsOwn) {
  std::vector<JobSettings> const pages = {
      PageSettings(1, 9, JobSides::kOneSided, false), PageSettings(3, 9, JobSides::kLongEdge, false),
      PageSettings(3, 1, JobSides::kLongEdge, true),  PageSettings(0, 0, JobSides::kShortEdge, false),
      PageSettings(2, 0, JobSides::kOneSided, true),  PageSettings(0, 9, JobSides::kOneSided, false),
      PageSettings(1, 5, JobSides::kOneSided, false),
  };
  char const* const types[] = {"", "Plain", "Transparency", "Glossy"};
  PclXlJobStream stream;
  std::string const opening = stream.Opening(pages[0], 600, PclXlClass{3, 0}, "@PJL COMMENT X\r\n");
  EXPECT_EQ(opening, PclXlPageStream::Opening(pages[0], 600, PclXlClass{3, 0}, "@PJL COMMENT X\r\n"));
  std::string job = opening;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    DWORD const page = static_cast<DWORD>(i + 1);
    JobSettings const& settings = pages[i];
    std::string const alone = PclXlPageStream::PageBegin(settings, page) +
                              PclXlPageStream::PageContent(settings, page, 300, 300, 100) +
                              PclXlPageStream::PageEnd(settings);
    // Every second page in one piece, the others part by part.
    std::string const made = i % 2 == 0 ? stream.Page(settings, page, 300, 300, 100)
                                        : stream.PageBegin(settings, page) +
                                              stream.PageContent(settings, page, 300, 300, 100) +
                                              stream.PageEnd(settings);
    EXPECT_EQ(made, alone);
    for (KnownPage const& known : kKnownPages) {
      if (known.index != i) continue;
      EXPECT_EQ(Hex(made), known.hex);
    }
    job += made;
  }
  std::string const closing = stream.Closing();
  EXPECT_EQ(closing, PclXlPageStream::Closing());
  job += closing;

  std::optional<tlm::testing::PclXlJob> const read = tlm::testing::PclXlStreamReader::Read(job);
  ASSERT_TRUE(read) << "the reader refused the job";
  std::vector<tlm::testing::PclXlOperator const*> const begun = read->All(kBeginPage);
  ASSERT_EQ(begun.size(), pages.size());
  EXPECT_EQ(read->All(kEndPage).size(), pages.size());
  EXPECT_EQ(read->All(kText).size(), pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(begun[i]->Array(kMediaType), types[pages[i].mediaType]);
    EXPECT_EQ(begun[i]->Has(kCustomMediaSize), pages[i].paper == 0);
    EXPECT_EQ(begun[i]->Has(kSimplexPageMode), pages[i].sides == JobSides::kOneSided);
  }
}

}  // namespace
