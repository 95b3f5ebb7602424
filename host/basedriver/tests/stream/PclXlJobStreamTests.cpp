// PclXlJobStream: one job's PCL XL parts made by one writer are the bytes of the parts made each
// on its own, page after page, also when a page's settings differ from the one before (a page
// exception: its media type, size, sides or colour); the whole job reads back as a PCL XL job
// with each page's own media type.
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
