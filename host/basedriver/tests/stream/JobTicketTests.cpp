// JobTicket: the provider's answer goes into the stream only when it is wholly comment lines of
// the printer's language, so no byte of a ticket can leave its comment (end PJL, start a
// PostScript operator, or end the job with a universal exit).
#include <gtest/gtest.h>

#include <string>

#include "JobTicket.h"

namespace {

using JobTicket::Form;
using namespace std::string_literals;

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

}  // namespace
