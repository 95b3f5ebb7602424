// Tests of CXString's string-resource forms: LoadStringW of texts of every length around the
// buffer steps, and Format and FormatMessageW with a format from a string resource.
#include <gtest/gtest.h>

#include <string>

#include "CXString.h"
#include "TempRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"

namespace {

// The resource test library of the platform layer: strings 300 to 305 are runs of one letter.
class CXStringResources : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(u"tlmresourcetestmod.dll");
    ASSERT_NE(module_, nullptr) << GetLastError();
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }
  tlm::testing::TempRoot root_;
  HMODULE module_ = nullptr;
};

}  // namespace

TEST_F(CXStringResources, LoadStringTakesTextsOfAnyLengthWhole) {
  // The stack buffer holds up to 254 characters; longer texts take blocks of 512, 768 ... less one.
  struct Case {
    UINT id;
    int length;
    WCHAR letter;
    int capacity;
  } cases[] = {
      {304, 254, u'e', 256}, {300, 255, u'a', 512}, {301, 256, u'b', 512},
      {302, 511, u'c', 767}, {305, 512, u'f', 767}, {303, 1000, u'd', 1023},
  };
  for (const Case& c : cases) {
    CXString text(u"previous");
    EXPECT_NE(text.LoadStringW(module_, c.id), 0) << c.id;
    EXPECT_EQ(text.GetLength(), c.length) << c.id;
    EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(text)), std::u16string(static_cast<std::size_t>(c.length), c.letter));
    EXPECT_EQ(text.GetAllocLength(), c.capacity) << c.id;
  }
}

TEST_F(CXStringResources, AMissingStringGivesTheEmptyString) {
  CXString text(u"previous");
  CXString shared = text;
  EXPECT_EQ(text.LoadStringW(module_, 3), 0);
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(shared, u"previous") << "a string that shared the block keeps its text";
  EXPECT_EQ(text.LoadStringW(nullptr, 1), 0) << "the program holds no string 1";
  EXPECT_NE(text.LoadStringW(module_, 1), 0);
  EXPECT_EQ(text, u"One");
}

TEST_F(CXStringResources, FormatTakesItsFormatFromAStringResource) {
  CXString text;
  text.Format(module_, 400, u"The report", 12);
  EXPECT_EQ(text, u"The report has 12 pages");
  text.Format(module_, 3, 1, 2);
  EXPECT_TRUE(text.IsEmpty()) << "a missing format formats nothing";
}

TEST_F(CXStringResources, FormatMessageTakesItsFormatFromAStringResource) {
  CXString text;
  text.FormatMessageW(module_, 401, u"Page 3", 7);
  EXPECT_EQ(text, u"Page 3 of 7");
  const char* thrown = nullptr;
  try {
    text.FormatMessageW(module_, 3);
  } catch (const char* message) {
    thrown = message;
  }
  ASSERT_NE(thrown, nullptr) << "an empty format is a failure of the message formatter";
  EXPECT_STREQ(thrown, "CXString::FormatMessage(HINSTANCE,UINT,...): Failed call to FormatMessage() API!\r\n");
  EXPECT_EQ(text, u"Page 3 of 7") << "the string is unchanged";
}
