// Fuzz target: the reader of WSD GetPrinterElements replies, for one and for several groups.
#include <cstddef>
#include <cstdint>

#include "WsdReplyParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char const* text = reinterpret_cast<char const*>(data);
  for (auto const& groups : {std::vector<int>{2}, std::vector<int>{2, 1, 3}, std::vector<int>{1, 4, 5}}) {
    WsdReplyParser parser(groups, "http://www.talmo.com/schemas/2008/cpss");
    if (parser.Parse(text, size) == WsdReplyParser::Outcome::Response) {
      auto response = parser.TakeResponse();
      if (auto const* status = response->GetPrinterStatusGroupData()) (void)status->GetPrinterStateReasons().size();
    }
  }
  return 0;
}
