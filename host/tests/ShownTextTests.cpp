// The checks of text tlmhost takes in and the escapes of text it shows.
#include "ShownText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using tlm::host::HoldsControl;
using tlm::host::InvalidUtf8At;
using tlm::host::ShownText;

TEST(ShownText, Utf8IsCheckedWhole) {
  struct Case {
    std::string text;
    std::optional<std::size_t> bad;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"plain", std::nullopt},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x96\xA8", std::nullopt},  // é € and a printer, 2 to 4 bytes
      {"a\xFF", 1},                                        // no lead byte
      {"\x80", 0},                                         // a continuation alone
      {"\xC0\xAF", 0},                                     // an overlong '/'
      {"\xE0\x80\xAF", 0},                                 // an overlong three-byte form
      {"ab\xED\xA0\x80", 2},                               // a surrogate
      {"\xF4\x90\x80\x80", 0},                             // past U+10FFFF
      {"\xE2\x82", 0},                                     // cut short
      {"x\xE2\x28\xA1", 1},                                // a continuation missing
  };
  for (const Case& c : cases) EXPECT_EQ(InvalidUtf8At(c.text), c.bad) << c.text;
}

TEST(ShownText, ControlsAreEscapedAndRefusedInNames) {
  struct Case {
    std::string text, shown;
    bool control;
  };
  const Case cases[] = {
      {"plain é", "plain é", false},
      {"a\tb\nc\rd\\e", "a\\tb\\nc\\rd\\\\e", true},
      {"\x1b[31m\x07\x7f", "\\x1B[31m\\x07\\x7F", true},
      {"\xC2\x85\xC2\x9B", "\\u0085\\u009B", true},                            // C1 controls
      {"abc\xE2\x80\xAEgnp", "abc\\u202Egnp", true},                          // right-to-left override
      {"\xE2\x81\xA6x\xE2\x81\xA9", "\\u2066x\\u2069", true},                 // isolates
      // the other bidirectional controls, and the format characters that show as nothing
      {"l\xE2\x80\x8Er\xE2\x80\x8F", "l\\u200Er\\u200F", true},                // left-to-right, right-to-left marks
      {"a\xD8\x9C", "a\\u061C", true},                                     // Arabic letter mark
      {"z\xE2\x80\x8Bw\xE2\x80\x8C\xE2\x80\x8D", "z\\u200Bw\\u200C\\u200D", true},  // zero-width space, (non-)joiner
      {"\xEF\xBB\xBF" "bom", "\\uFEFFbom", true},                              // a byte-order mark in front
      {"mid\xEF\xBB\xBF", "mid\\uFEFF", true},                              // and anywhere
      {"\xE2\x81\xA0\xE2\x81\xA4\xE2\x81\xAF", "\\u2060\\u2064\\u206F", true},  // word joiner, invisible plus, last
      {"soft\xC2\xADhy\xE1\xA0\x8E", "soft\\u00ADhy\\u180E", true},            // soft hyphen, Mongolian separator
      {"tag\xF3\xA0\x80\x81\xF3\xA0\x81\xBF", "tag\\U000E0001\\U000E007F", true},  // tags past U+FFFF
      {"\xF0\x9D\x85\xB3", "\\U0001D173", true},                           // a musical format control
      // marks, spaces and selectors that show stay
      {"\xE2\x80\xAF\xE2\x80\x8A\xE2\x80\x90", "\xE2\x80\xAF\xE2\x80\x8A\xE2\x80\x90", false},  // spaces, hyphen
      {"\xE2\x9D\xA4\xEF\xB8\x8F\xD8\x80", "\xE2\x9D\xA4\xEF\xB8\x8F\xD8\x80", false},  // emoji selector, Arabic sign
      {"\xF0\x9F\x96\xA8\xF3\xA0\x84\x80", "\xF0\x9F\x96\xA8\xF3\xA0\x84\x80", false},  // past U+FFFF
      {"bad\xFF", "bad\\xFF", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownText(c.text), c.shown) << c.text;
    EXPECT_EQ(HoldsControl(c.text), c.control) << c.text;
  }
  EXPECT_FALSE(HoldsControl("back\\slash"));
  EXPECT_TRUE(HoldsControl("tab\t"));
  EXPECT_EQ(ShownText("HKCU\\x\t", false), "HKCU\\x\\t");
}

}  // namespace
