// JobTicket: the provider's answer goes into the stream only when it is wholly comment lines of
// the printer's language, so no byte of a ticket can leave its comment (end PJL, start a
// PostScript operator, or end the job with a universal exit).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JobTicket.h"
#include "PostScriptPageStream.h"

namespace {

using JobTicket::Form;
using namespace std::string_literals;

// The passcode item as the plug-in hands it, or as a damaged or hostile list holds it: read up
// to its end, never beyond its bytes nor beyond the longest passcode a job takes.
TEST(JobTicket, APasscodeItemIsReadToItsEndAndNoFurther) {
  auto units = [](std::u16string const& text, bool ended) {
    std::vector<BYTE> bytes;
    for (char16_t unit : text) bytes.insert(bytes.end(), {static_cast<BYTE>(unit & 0xFF), static_cast<BYTE>(unit >> 8)});
    if (ended) bytes.insert(bytes.end(), {0, 0});
    return bytes;
  };
  std::vector<BYTE> odd = units(u"4711", false);
  odd.push_back('9');
  struct Case {
    char const* what;
    std::vector<BYTE> bytes;
    std::u16string passcode;
  } const cases[] = {
      {"ended", units(u"931761928402", true), u"931761928402"},
      {"not ended", units(u"4711", false), u"4711"},
      {"a half unit at the end", odd, u"4711"},
      {"an end in the middle", units(std::u16string(u"12\0" u"34", 5), true), u"12"},
      {"empty", {}, u""},
      {"only its end", units(u"", true), u""},
      {"beyond the longest", units(std::u16string(300, u'7'), true), std::u16string(257, u'7')},
  };
  for (Case const& c : cases)
    EXPECT_EQ(JobTicket::PasscodeOfItem(c.bytes.data(), c.bytes.size()), c.passcode) << c.what;
  EXPECT_EQ(JobTicket::PasscodeOfItem(nullptr, 8), u"");
}

TEST(JobTicket, OnlyWholeCommentLinesOfTheLanguageAreTaken) {
  struct Case {
    char const* what;
    Form form;
    std::string ticket;
    bool taken;
  } const cases[] = {
      {"PJL lines", Form::kPjl, "@PJL ZVTK <jotf>\r\n@PJL ZVTK\r\n@PJL ZVTK </jotf>\r\n", true},
      {"no ticket", Form::kPjl, "", true},
      {"a last line without its end", Form::kPjl, "@PJL ZVTK <jotf>\r\n@PJL ZVTK </jotf>", false},
      {"a line of another command", Form::kPjl, "@PJL ZVTK <jotf>\r\n@PJL SET QTY=9\r\n", false},
      {"a universal exit inside a line", Form::kPjl, "@PJL ZVTK <a>\x1b%-12345X</a>\r\n", false},
      {"a bare line feed", Form::kPjl, "@PJL ZVTK <a>\n</a>\r\n", false},
      {"a bare carriage return", Form::kPjl, "@PJL ZVTK <a>\r</a>\r\n", false},
      {"a NUL", Form::kPjl, "@PJL ZVTK <a>\0</a>\r\n"s, false},
      {"PostScript comments", Form::kPostScript, "%TLMbegin: 001.0300\n%TLM <jotf/>\n%TLMend\n", true},
      {"PostScript code after the comments", Form::kPostScript, "%TLMbegin: 001.0300\nerasepage\n", false},
      {"a carriage return ending a comment early", Form::kPostScript, "%TLM <a>\rerasepage</a>\n", false},
      {"a form feed", Form::kPostScript, "%TLM <a>\x0c</a>\n", false},
      {"PJL lines in PostScript", Form::kPostScript, "@PJL ZVTK <jotf/>\n", false},
  };
  for (Case const& c : cases) EXPECT_EQ(JobTicket::IsCommentLines(c.ticket, c.form), c.taken) << c.what;
}

// The provider's special-page lines reach a page request only when every line is whole and of
// their form: a value that could leave the request's string or dictionary takes all of them back.
TEST(JobTicket, SpecialPagesAreTakenOnlyAsWholeLinesOfTheirForm) {
  struct Case {
    char const* what;
    std::string lines;
    std::size_t taken;
  } const cases[] = {
      {"a cover and an exception", "1 1 one-sided -\n2 3 - stationery\n", 2},
      {"both covers, the back one at the last page", "1 1 one-sided -\nlast last one-sided cardstock\n", 2},
      {"the last page as the first alone", "last 3 one-sided -\n", 0},
      {"the last page as the last alone", "3 last one-sided -\n", 0},
      {"the last page named otherwise", "LAST LAST one-sided -\n", 0},
      {"none", "", 0},
      {"the last line without its end", "1 1 one-sided -", 0},
      {"a page 0", "0 1 one-sided -\n", 0},
      {"a range that ends before it begins", "3 2 one-sided -\n", 0},
      {"a page past the largest", "1 4294967296 one-sided -\n", 0},
      {"a sign", "+1 2 one-sided -\n", 0},
      {"sides no request takes", "1 1 two-sided -\n", 0},
      {"a media type that closes the string", "1 1 - a)erasepage(\n", 0},
      {"a media type with a space", "1 1 - plain paper\n", 0},
      {"a fifth word", "1 1 one-sided - erasepage\n", 0},
      {"a word missing", "1 1 one-sided\n", 0},
      {"a NUL", "1 1 one-sided -\0\n"s, 0},
      {"one bad line among good ones", "1 1 one-sided -\n2 2 one-sided (x)\n", 0},
      {"more lines than any job has", [] {
         std::string many;
         for (int i = 1; i <= 1025; ++i) many += std::to_string(i) + " " + std::to_string(i) + " one-sided -\n";
         return many;
       }(), 0},
  };
  for (Case const& c : cases) EXPECT_EQ(JobTicket::ParseSpecialPages(c.lines).size(), c.taken) << c.what;

  std::vector<JobTicket::SpecialPages> const pages =
      JobTicket::ParseSpecialPages("1 1 one-sided -\n4 9 two-sided-short-edge stationery\n7 7 - -\n");
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(PostScriptPageStream::SpecialPagesRequest(pages[0]), "<< /Duplex false /Tumble false >> setpagedevice\n");
  EXPECT_EQ(pages[1].first, 4u);
  EXPECT_EQ(pages[1].last, 9u);
  EXPECT_EQ(PostScriptPageStream::SpecialPagesRequest(pages[1]),
            "<< /Duplex true /Tumble true /MediaType (stationery) >> setpagedevice\n");
  EXPECT_EQ(PostScriptPageStream::SpecialPagesRequest(pages[2]), "<< >> setpagedevice\n");
  for (JobTicket::SpecialPages const& range : pages) EXPECT_FALSE(range.lastPage);

  std::vector<JobTicket::SpecialPages> const back = JobTicket::ParseSpecialPages("last last one-sided cardstock\n");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_TRUE(back[0].lastPage);
  EXPECT_EQ(back[0].first, 0u);
  EXPECT_EQ(PostScriptPageStream::SpecialPagesRequest(back[0]),
            "<< /Duplex false /Tumble false /MediaType (cardstock) >> setpagedevice\n");
}

// One answer of the provider gives a PostScript job its ticket and its special pages: the comment
// lines up to and with "%TLMend", then the page lines; each part is taken only whole and of its
// own form, and an answer that never ends its comments gives neither.
TEST(JobTicket, APostScriptStartIsSplitAtTheTicketsLastLine) {
  std::string const ticket = "%TLMbegin: 001.0300\n%TLM <jotf/>\n%TLMend\n";
  struct Case {
    char const* what;
    std::string answer;
    std::string ticket;
    std::size_t pages;
  } const cases[] = {
      {"a ticket and a cover", ticket + "1 1 one-sided -\n", ticket, 1},
      {"a ticket alone", ticket, ticket, 0},
      {"no end of the ticket", "%TLMbegin: 001.0300\n%TLM <jotf/>\n1 1 one-sided -\n", "", 0},
      {"an end inside a comment line", "%TLMbegin: 001.0300\n%TLM %TLMend\n1 1 one-sided -\n", "", 0},
      {"a ticket line that leaves its comment", "%TLMbegin: 001.0300\nshowpage\n%TLMend\n1 1 one-sided -\n", "", 1},
      {"pages of no form after the ticket", ticket + "1 1 one-sided (x)\n", ticket, 0},
      {"PostScript after the ticket", ticket + "erasepage\n", ticket, 0},
      {"an end line without its line end", "%TLMbegin: 001.0300\n%TLMend", "", 0},
      {"nothing", "", "", 0},
  };
  for (Case const& c : cases) {
    JobTicket::PostScriptStart const start = JobTicket::SplitPostScriptStart(c.answer);
    EXPECT_EQ(start.ticket, c.ticket) << c.what;
    EXPECT_EQ(start.specialPages.size(), c.pages) << c.what;
  }
}

}  // namespace
