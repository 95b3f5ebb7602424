// CbrTranslator: the restrictions document's frame around the restrictions tree, empty values,
// and an import that reads only the root's direct attribute elements.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "../../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "CbrTranslator.h"
#include "JotfParseException.h"
#include "ListOfAttributes.h"
#include "TranslatorModel.h"

namespace {

using namespace translator_model;

constexpr LONG kCopies = 43, kJobName = 78, kMediaCol = 210;

// As the serializer writes the template back: its namespace declaration first.
constexpr char kRoot[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<GetPrintContextBasedRestrictionsResponse "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" cpss-version=\"2.06\" version=\"2.0\" xml:lang=\"en-US\"";
const std::string kHead = std::string(kRoot) + ">";
constexpr char kTail[] = "</GetPrintContextBasedRestrictionsResponse>";

struct Fixture {
  Fixture()
      : model(SETTINGS_CBRS),
        translator(model.Filter(FPE_ALL_FEATURES), model.creator, model.policies, model.upgrades, model.settings) {}
  std::string Export(bool formatted = false) {
    ByteBuffer out;
    translator.ExportToBuffer(out, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, formatted);
    return std::string(out.begin(), out.end());
  }
  void Import(std::string const& text) {
    ByteBuffer bytes;
    bytes.assign(text.begin(), text.end());
    translator.ImportFromBuffer(bytes, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                AttributeTranslator::E_ACTION_REPLACE);
  }
  Model model;
  CbrTranslator translator;
};

bool XmllintAccepts(std::string const& xml) {
  char name[] = "/tmp/tlmcbrXXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return false;
  ::close(fd);
  std::ofstream(name, std::ios::binary) << xml;
  auto out = tlm::testing::RunTool({"xmllint", "--noout", "--nonet", name});
  std::remove(name);
  return out.has_value();
}

TEST(CbrTranslatorTest, TheRootHoldsTheAttributeElementsAndNothingElse) {
  const bool xmllint = tlm::testing::RunTool({"xmllint", "--version"}).has_value();
  {
    Fixture empty;
    EXPECT_EQ(empty.Export(), std::string(kRoot) + "/>");
    const std::string formatted = empty.Export(true);
    EXPECT_EQ(formatted.rfind(kHead, 0), 0u) << formatted;
    if (xmllint) {
      EXPECT_TRUE(XmllintAccepts(formatted)) << formatted;
    }
  }
  Fixture cbr;
  cbr.model.settings.SetIntegerValue(Path({kCopies}), 4);
  cbr.model.settings.SetAttributeValue(Path({kMediaCol}), std::make_unique<ListOfAttributes>());
  cbr.model.settings.SetStringValue(Path({kJobName}), CXString(u""));
  const std::string xml = cbr.Export();
  // The empty collection stays (an element without children); the empty string does not.
  EXPECT_EQ(xml, kHead + "<copies syntax=\"integer\">4</copies><media-col syntax=\"collection\"/>" + kTail);
  EXPECT_EQ(cbr.translator.GetKindOfDriverData(), DriverVersionAttributes::E_CBR_DRIVER_DATA);
  if (xmllint) {
    EXPECT_TRUE(XmllintAccepts(xml)) << xml;
    EXPECT_TRUE(XmllintAccepts(cbr.Export(true)));
  }
}

TEST(CbrTranslatorTest, AnImportReadsOnlyTheRootsDirectAttributeElements) {
  Fixture cbr;
  cbr.Import(kHead +
             "<copies syntax=\"integer\">7</copies><wrapper><job-name syntax=\"name\">lost</job-name></wrapper>" +
             kTail);
  int copies = 0;
  EXPECT_TRUE(cbr.model.settings.GetIntegerValue(Path({kCopies}), copies));
  EXPECT_EQ(copies, 7);
  EXPECT_EQ(cbr.model.settings.GetRootList()->FindAttribute(F(kJobName)), nullptr);
  EXPECT_EQ(cbr.Export(), kHead + "<copies syntax=\"integer\">7</copies>" + kTail);
}

}  // namespace

// The restrictions document's values are the whole text of their elements: a comment, a
// processing instruction, a CDATA section or an internal entity in a period's bound or a user's
// name reads as the text around it; an external entity is refused, never read or cut short.
TEST(CbrTranslatorTest, PeriodBoundsAndNamesAreTheWholeTextOfTheirElements) {
  constexpr LONG kRestrictions = 609, kContext = 610, kUserName = 611, kTimes = 614, kPeriods = 616;
  struct Case {
    char const* lower;
    char const* user;
    char const* read;  // "lower-upper user", or "refused"
  } const cases[] = {
      {"32400", "bob", "32400-61200 'bob'"},
      {"<!-- c -->32400", "<!-- c -->bob", "32400-61200 'bob'"},
      {"324<?pi x?>00", "b<?pi x?>ob", "32400-61200 'bob'"},
      {"<![CDATA[32400]]>", "<![CDATA[b]]>ob", "32400-61200 'bob'"},
      {"&nine;", "&bob;", "32400-61200 'bob'"},
      {"\n 32400 <!-- c -->\n", "\n bob \n", "32400-61200 'bob'"},
      {"&ext;", "bob", "refused"},
      {"32400", "b&ext;", "refused"},
  };
  for (Case const& c : cases) {
    const std::string document =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE GetPrintContextBasedRestrictionsResponse "
                    "[<!ENTITY nine \"32400\"><!ENTITY bob \"bob\"><!ENTITY ext SYSTEM \"/etc/passwd\">]>\n"
                    "<GetPrintContextBasedRestrictionsResponse cpss-version=\"2.06\" version=\"2.0\">"
                    "<context-based-restrictions syntax=\"1setOf\"><value syntax=\"collection\"><context "
                    "syntax=\"collection\"><user-name syntax=\"name\">") +
        c.user +
        "</user-name><job-creation-times syntax=\"1setOf\"><value syntax=\"collection\"><day-time-periods "
        "syntax=\"1setOf\"><value syntax=\"rangeOfInteger\"><lower-bound syntax=\"integer\">" +
        c.lower +
        "</lower-bound><upper-bound syntax=\"integer\">61200</upper-bound></value></day-time-periods></value>"
        "</job-creation-times></context></value></context-based-restrictions>"
        "</GetPrintContextBasedRestrictionsResponse>";
    Fixture f;
    std::string read;
    try {
      f.Import(document);
      int low = 0, high = 0;
      CXString user;
      const bool range = f.model.settings.GetRangeValue(Path({kRestrictions, -1, kContext, kTimes, -1, kPeriods, -1}),
                                                        low, high) == Settings::SETTING_SPECIFIED;
      const bool name = f.model.settings.GetStringValue(Path({kRestrictions, -1, kContext, kUserName}), user) ==
                        Settings::SETTING_SPECIFIED;
      read = (range ? std::to_string(low) + "-" + std::to_string(high) : "unset") + " " +
             (name ? "'" + Utf8(user) + "'" : "unset");
    } catch (JotfParseException const& e) {
      read = e.GetCode() == JotfParseException::DOMEXCEPTION_DURING_NODE_CONVERSION ? "refused" : "failed";
    }
    EXPECT_EQ(read, c.read) << c.lower << " / " << c.user;
  }
}
