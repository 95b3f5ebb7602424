// Tests of the model identity a printer keeps in its printer data: the product unique id, the
// model id, the model version and the Sendara Driver check, each read by its validity rule.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "DriverTestPrinter.h"
#include "Printer.h"
#include "TempRoot.h"

namespace {

using tlm::testing::DriverTestPrinter;
using tlm::testing::TempRoot;
using tlm::testing::TestDriver;

class ModelIdentityTest : public ::testing::Test {
 protected:
  ModelIdentityTest() : m_printer(m_root, u"Identity", Driver()) {}

  static TestDriver Driver() {
    TestDriver driver;
    driver.name = u"Identity Driver";
    return driver;
  }

  // Stores `text` under `value`, or removes the value when there is none.
  void Store(char16_t const* value, std::optional<std::u16string> const& text) {
    DeletePrinterDataW(m_printer.Handle(), const_cast<LPWSTR>(value));
    if (text) m_printer.SetString(u"PrinterDriverData", value, *text);
  }

  TempRoot m_root;
  DriverTestPrinter m_printer;
};

struct TextCase {
  std::optional<std::u16string> stored;
  std::u16string expected;
};

TEST_F(ModelIdentityTest, ProductUniqueIdHasThreeOrFourCharacters) {
  TextCase const cases[] = {
      {std::nullopt, u""}, {u"", u""}, {u"QK", u""}, {u"QKA", u"QKA"}, {u"QKAV", u"QKAV"}, {u"QKAVX", u""},
      {std::u16string(60, u'Q'), u""},  // does not fit the 100-byte buffer
  };
  Printer printer(m_printer.Handle());
  for (TextCase const& c : cases) {
    Store(u"xProdUID", c.stored);
    EXPECT_EQ(CXString(c.expected.c_str()), printer.GetPrinterProductUniqueIdFromIniFile())
        << (c.stored ? c.stored->size() : 0);
  }
}

TEST_F(ModelIdentityTest, ModelIdHasTwoCharactersAndFitsItsBuffer) {
  TextCase const cases[] = {
      {std::nullopt, u""},
      {u"0", u""},
      {u"7", u""},
      {u"07", u"07"},
      {u"Talmo Model 31", u"Talmo Model 31"},
      {std::u16string(99, u'M'), std::u16string(99, u'M')},  // 200 bytes with the terminator
      {std::u16string(100, u'M'), u""},
  };
  Printer printer(m_printer.Handle());
  for (TextCase const& c : cases) {
    Store(u"xModelId", c.stored);
    EXPECT_EQ(CXString(c.expected.c_str()), printer.GetPrinterModelIdFromIniFile())
        << (c.stored ? c.stored->size() : 0);
  }
}

TEST_F(ModelIdentityTest, ModelVersionIsANumberOtherThanZeroElseOne) {
  struct {
    std::optional<std::u16string> stored;
    DWORD expected;
  } const cases[] = {
      {std::nullopt, 1}, {u"0", 1}, {u"abc", 1}, {u"", 1}, {u"3", 3}, {u" 12", 12}, {u"+5", 5}, {u"7b", 7},
      {std::u16string(50, u'9'), 1},  // does not fit the 100-byte buffer
  };
  Printer printer(m_printer.Handle());
  for (auto const& c : cases) {
    Store(u"xModelVersion", c.stored);
    EXPECT_EQ(c.expected, printer.GetPrinterModelVersion()) << (c.stored ? c.stored->size() : 0);
  }
}

TEST_F(ModelIdentityTest, SendaraDriverIsTheExactProductId) {
  Printer printer(m_printer.Handle());
  Store(u"xProdUID", u"QKAS");
  EXPECT_TRUE(printer.IsTalmoSendaraDriver());
  Store(u"xProdUID", u"qkas");
  EXPECT_FALSE(printer.IsTalmoSendaraDriver());
  Store(u"xProdUID", std::nullopt);
  EXPECT_FALSE(printer.IsTalmoSendaraDriver());
  // Without a handle nothing is read.
  Printer none;
  EXPECT_TRUE(none.GetPrinterModelIdFromIniFile().IsEmpty());
  EXPECT_EQ(1u, none.GetPrinterModelVersion());
}

}  // namespace
