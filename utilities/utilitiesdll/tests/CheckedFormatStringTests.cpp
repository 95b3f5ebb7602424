// CheckedFormatString: a format from outside is used only when its conversions fit the arguments.
#include "CheckedFormatString.h"

#include <gtest/gtest.h>

#include <string>

#include "tlmwin/unicode.h"

namespace {

std::string Utf8(CXString const& s) { return tlm::platform::Utf16ToUtf8(std::u16string_view(s, s.GetLength())); }

}  // namespace

TEST(CheckedFormatString, UsesOnlyFormatsWhoseConversionsFitTheArguments) {
  using TalmoUtilities::CheckedFormatString;
  CXString a(u"210"), b(u"297");
  struct Case {
    char16_t const* format;
    char const* expected;  // null: the format is not used
  } twoTexts[] = {
      {u"%s x %s mm", "210 x 297 mm"},
      {u"%s by %s", "210 by 297"},
      {u"100%% %s", "100% 210"},  // "%%" takes no argument
      {u"only %s", "only 210"},  // fewer conversions than arguments
      {u"plain", "plain"},
      {u"", ""},
      {u"%s x %s x %s", nullptr},  // one more than given
      {u"%d x %s", nullptr},       // an integer where a text stands
      {u"%S x %s", nullptr},       // a narrow text
      {u"%ls %p", nullptr},
      {u"%n", nullptr},  // the grammar refuses it
      {u"%s %f", nullptr},
      {u"%I64d", nullptr},
      {u"%99999999s", nullptr},  // longer than any display text
  };
  for (Case const& c : twoTexts) {
    SCOPED_TRACE(Utf8(CXString(c.format)));
    CXString out(u"untouched");
    EXPECT_EQ(CheckedFormatString(out, CXString(c.format), {a, b}), c.expected != nullptr);
    EXPECT_EQ(Utf8(out), c.expected ? c.expected : "untouched");
  }
  Case twoIntegers[] = {
      {u"Light (%d-%d g)", "Light (56-84 g)"},
      {u"%ld to %u", "56 to 84"},
      {u"%d %d %d", nullptr},
      {u"%s-%d", nullptr},
      {u"%lld", nullptr},
  };
  for (Case const& c : twoIntegers) {
    SCOPED_TRACE(Utf8(CXString(c.format)));
    CXString out(u"untouched");
    EXPECT_EQ(CheckedFormatString(out, CXString(c.format), {56, 84}), c.expected != nullptr);
    EXPECT_EQ(Utf8(out), c.expected ? c.expected : "untouched");
  }
}
