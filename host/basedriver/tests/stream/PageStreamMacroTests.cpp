// PageStreamMacro::Parse: a macro block the plug-in sent read into its three parts, and blocks
// whose sizes or offsets do not fit refused rather than read past their end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PageStream.h"

namespace {

/// A block: the header words (size taken from the bytes when 0), then `body`.
std::vector<BYTE> Block(std::vector<DWORD> words, std::string const& body) {
  words.resize(8, 0);
  std::vector<BYTE> bytes(32 + body.size());
  if (words[0] == 0) words[0] = static_cast<DWORD>(bytes.size());
  std::memcpy(bytes.data(), words.data(), 32);
  std::memcpy(bytes.data() + 32, body.data(), body.size());
  return bytes;
}

TEST(PageStreamMacro, ReadsThePartsWhereTheHeaderPutsThem) {
  // invocation "CALL" at 32, no removal, definition "DEFINE" at 36, as the generator stores them.
  auto const macro = PageStreamMacro::Parse(Block({0, 0x24, 32, 4, 0, 0, 36, 6}, "CALLDEFINE"));
  ASSERT_TRUE(macro.has_value());
  EXPECT_EQ(macro->flags, 0x24u);
  EXPECT_EQ(macro->invocation, "CALL");
  EXPECT_EQ(macro->removal, "");
  EXPECT_EQ(macro->definition, "DEFINE");
}

TEST(PageStreamMacro, RefusesBlocksWhosePartsLieOutsideThem) {
  struct Case {
    char const* what;
    std::vector<BYTE> block;
  } const cases[] = {
      {"empty", {}},
      {"a header cut short", std::vector<BYTE>(31, 0)},
      {"a size larger than the block", Block({64, 0, 32, 4}, "CALL")},
      {"a size smaller than the block", Block({33, 0, 32, 4}, "CALL")},
      {"a part running past the end", Block({0, 0, 32, 5}, "CALL")},
      {"a part starting past the end", Block({0, 0, 40, 1}, "CALL")},
      {"a part inside the header", Block({0, 0, 4, 4}, "CALL")},
      {"a length that wraps the offset", Block({0, 0, 33, 0xFFFFFFFFu}, "CALL")},
  };
  for (Case const& c : cases) EXPECT_FALSE(PageStreamMacro::Parse(c.block).has_value()) << c.what;
}

}  // namespace
