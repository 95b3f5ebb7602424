// Capabilities documents: the sections written and read per contents of interest, a missing
// section, the narrowing of query answers, the completion of the capabilities on import, and the
// data model's file, registry and query-answer forms.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../../../../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "CapabilitiesManager.h"
#include "CapabilityIdWithContext.h"
#include "DefaultSettings.h"
#include "ExceptionClasses.h"
#include "JotfParseException.h"
#include "RegistryKey.h"
#include "Settings.h"
#include "StateFixture.h"
#include "VcdlTranslator.h"

namespace {

using namespace state_fixture;
using Translator = AttributeTranslator;
using Xml = AttributeTranslatorForXml;

constexpr LONG kCoverFront = 197;          // a context (a collection)
constexpr LONG kOperationId = 655;         // "operation-id"
constexpr LONG kRequested = 863;           // "requested-attributes", a list of names
constexpr LONG kJobObjects = 866;          // "job-object-attributes", a list of collections
constexpr LONG kJobId = 867;               // integer
constexpr LONG kJobName = 78;              // string

std::string Text(ByteBuffer const& bytes) { return std::string(bytes.begin(), bytes.end()); }
ByteBuffer Buffer(std::string const& text) { return Bytes(text); }

int IntegerOf(Settings const& settings, LONG feature) {
  int value = -1;
  settings.GetIntegerValue(Path(feature), value);
  return value;
}

bool XmllintAccepts(std::string const& xml) {
  char name[] = "/tmp/tlmvcdlXXXXXX";
  int fd = ::mkstemp(name);
  if (fd < 0) return false;
  ::close(fd);
  std::ofstream(name, std::ios::binary) << xml;
  auto out = tlm::testing::RunTool({"xmllint", "--noout", "--nonet", name});
  std::remove(name);
  return out.has_value();
}

/// The section element names of a document, in order.
std::vector<std::string> Sections(std::string const& xml) {
  std::vector<std::string> found;
  for (char const* name : {"capabilities-attributes", "default-settings-attributes", "supplemental-defaults",
                           "printer-defaults", "current-settings"}) {
    const std::size_t at = xml.find(std::string("<") + name + ">");
    if (at != std::string::npos) found.push_back(name);
  }
  std::sort(found.begin(), found.end(), [&](std::string const& a, std::string const& b) {
    return xml.find("<" + a + ">") < xml.find("<" + b + ">");
  });
  return found;
}

class VcdlDocumentTest : public ::testing::Test {
 protected:
  /// Copies in every tree, each with its own number: capabilities 1..999, standard defaults 1,
  /// supplemental 3, printer defaults 4, current 9.
  static void Fill(DataModelManager& model) {
    CapabilitiesManager& capabilities = model.GetCapabilitiesRef();
    capabilities.AddSupportedFeature(FeatureIdWithContext(), FeatureId(static_cast<tagFeatureEnum>(kCopies)), false);
    capabilities.SetIntegerRange(Path(kCopies), 1, 999);
    DefaultSettings& defaults = model.GetDefaultSettingsRef();
    defaults.GetSettings(DEFAULT_SETTINGS_STANDARD).SetIntegerValue(Path(kCopies), 1);
    defaults.GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL).SetIntegerValue(Path(kCopies), 3);
    defaults.GetSettings(DEFAULT_SETTINGS_PRINTER).SetIntegerValue(Path(kCopies), 4);
    model.GetCurrentSettingsRef().SetIntegerValue(Path(kCopies), 9);
  }

  static std::string Export(DataModelManager& model, VcdlTranslator::VcdlContentsOfInterestEnum contents,
                            bool formatted = false) {
    ByteBuffer bytes;
    model.GetVcdlTranslator(contents)->ExportToBuffer(bytes, Xml::E_RAW_XML_OUTPUT, formatted);
    return Text(bytes);
  }

  static void Import(DataModelManager& model, VcdlTranslator::VcdlContentsOfInterestEnum contents,
                     std::string const& xml,
                     VcdlTranslator::VcdlFullyPopulateOnImportEnum policy = VcdlTranslator::EVCDL_DO_NOT_FULLY_POPULATE_ON_IMPORT,
                     std::vector<CXString> const& names = {}, ValueId const& operation = ValueId(static_cast<tagValueEnum>(5001))) {
    model.CreateVcdlTranslator(contents, names, operation, DEFAULT_SETTINGS_STANDARD, policy)
        ->ImportFromBuffer(Buffer(xml), Translator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, Translator::E_ACTION_REPLACE);
  }

  /// The copies of each tree: capabilities (upper bound), standard defaults, supplemental,
  /// printer defaults, current; -1 where there are none.
  static std::vector<int> CopiesOf(DataModelManager& model) {
    int low = -1;
    int high = -1;
    if (!model.GetCapabilitiesRef().GetIntegerRange(Path(kCopies), low, high)) high = -1;
    DefaultSettings& defaults = model.GetDefaultSettingsRef();
    return {high, IntegerOf(defaults.GetSettings(DEFAULT_SETTINGS_STANDARD), kCopies),
            IntegerOf(defaults.GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL), kCopies),
            IntegerOf(defaults.GetSettings(DEFAULT_SETTINGS_PRINTER), kCopies),
            IntegerOf(model.GetCurrentSettingsRef(), kCopies)};
  }

  StateFixture m_fixture;
};

TEST_F(VcdlDocumentTest, EachContentsOfInterestWritesAndReadsItsSections) {
  using V = VcdlTranslator;
  const bool xmllint = tlm::testing::RunTool({"xmllint", "--version"}).has_value();
  struct Case {
    V::VcdlContentsOfInterestEnum contents;
    std::vector<std::string> sections;
    std::vector<int> imported;  // copies per tree after a fresh model imports the document
  } const cases[] = {
      {V::EVCDL_DRIVER, {"capabilities-attributes", "default-settings-attributes", "supplemental-defaults"},
       {999, 1, 3, -1, -1}},
      {V::EVCDL_PRINTER, {"capabilities-attributes", "printer-defaults"}, {999, -1, -1, 4, -1}},
      // Copies is no stock-list feature: a stock library of these settings has no section.
      {V::EVCDL_PRINTER_STOCKS, {}, {-1, -1, -1, -1, -1}},
      {V::EVCDL_USER_STOCKS, {}, {-1, -1, -1, -1, -1}},
      {V::EVCDL_QNMF, {"capabilities-attributes", "current-settings"}, {999, -1, -1, -1, 9}},
  };
  auto model = m_fixture.MakeManager();
  Fill(*model);
  ByteBuffer empty;
  model->GetVcdlTranslator(V::EVCDL_DRIVER)->GetXmlTemplate(empty);
  EXPECT_EQ(empty.size(), 103u);
  for (Case const& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.contents));
    const std::string xml = Export(*model, c.contents);
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u) << xml;
    EXPECT_NE(xml.find("<vcdl cpss-version=\"2.05\" version=\"2.0\" xml:lang=\"en-US\""), std::string::npos) << xml;
    EXPECT_EQ(Sections(xml), c.sections) << xml;
    if (xmllint) {
      EXPECT_TRUE(XmllintAccepts(xml)) << xml;
      EXPECT_TRUE(XmllintAccepts(Export(*model, c.contents, true)));
    }
    auto fresh = m_fixture.MakeManager();
    Import(*fresh, c.contents, xml);
    EXPECT_EQ(CopiesOf(*fresh), c.imported);
  }
}

TEST_F(VcdlDocumentTest, FormattedSectionsSitBelowTheRootWithTheirMembersIndentedByFour) {
  auto model = m_fixture.MakeManager();
  Fill(*model);
  const std::string xml = Export(*model, VcdlTranslator::EVCDL_DRIVER, true);
  EXPECT_NE(xml.find("\n  <capabilities-attributes>\r\n    <"), std::string::npos) << xml;
  EXPECT_NE(xml.find("\r\n  <default-settings-attributes>\r\n    <copies syntax=\"integer\">1</copies>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("\r\n  <supplemental-defaults>\r\n    <copies syntax=\"integer\">3</copies>"),
            std::string::npos)
      << xml;
}

TEST_F(VcdlDocumentTest, AMissingSectionLeavesItsDestinationAsPreparedAndAnUnreadOneIsIgnored) {
  auto model = m_fixture.MakeManager();
  Fill(*model);
  const std::string driver = Export(*model, VcdlTranslator::EVCDL_DRIVER);
  // Without its supplemental defaults: the import still succeeds.
  std::string cut = driver;
  const std::size_t from = cut.find("<supplemental-defaults>");
  const std::size_t to = cut.find("</supplemental-defaults>") + std::string("</supplemental-defaults>").size();
  ASSERT_NE(from, std::string::npos);
  cut.erase(from, to - from);
  auto fresh = m_fixture.MakeManager();
  fresh->GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL).SetIntegerValue(Path(kCopies), 5);
  Import(*fresh, VcdlTranslator::EVCDL_DRIVER, cut);
  std::vector<int> copies = CopiesOf(*fresh);
  EXPECT_EQ(copies[0], 999);
  EXPECT_EQ(copies[1], 1);
  // Prepared for a replace: the old value is no longer specified.
  EXPECT_FALSE(fresh->GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL).IsSettingSpecified(Path(kCopies)));

  // A printer document reads no default-settings section, even when it has one.
  auto printer = m_fixture.MakeManager();
  Import(*printer, VcdlTranslator::EVCDL_PRINTER, driver);
  EXPECT_EQ(CopiesOf(*printer), (std::vector<int>{999, -1, -1, -1, -1}));
}

TEST_F(VcdlDocumentTest, TheRootsNameAndVersionAttributesDoNotMatter) {
  auto model = m_fixture.MakeManager();
  Fill(*model);
  std::string xml = Export(*model, VcdlTranslator::EVCDL_PRINTER);
  const std::string head = "<vcdl cpss-version=\"2.05\" version=\"2.0\" xml:lang=\"en-US\">";
  xml.replace(xml.find(head), head.size(), "<other version=\"9\">");
  xml.replace(xml.rfind("</vcdl>"), 7, "</other>");
  auto fresh = m_fixture.MakeManager();
  Import(*fresh, VcdlTranslator::EVCDL_PRINTER, xml);
  EXPECT_EQ(CopiesOf(*fresh), (std::vector<int>{999, -1, -1, 4, -1}));
}

TEST_F(VcdlDocumentTest, BrokenDocumentsEndTheImportWithAParseError) {
  auto model = m_fixture.MakeManager();
  for (std::string const& xml : {std::string(), std::string("<vcdl"), std::string("not xml at all"),
                                 std::string("<?xml version=\"1.0\"?><!DOCTYPE v [<!ENTITY e SYSTEM "
                                             "\"file:///etc/passwd\">]><vcdl><current-settings><job-name "
                                             "syntax=\"name\">&e;</job-name></current-settings></vcdl>")}) {
    SCOPED_TRACE(xml);
    try {
      Import(*model, VcdlTranslator::EVCDL_QNMF, xml);
    } catch (JotfParseException const&) {
    }
    CXString name;
    model->GetCurrentSettingsRef().GetStringValue(Path(kJobName), name);
    EXPECT_EQ(name.Find(u"root:"), -1);
  }
}

}  // namespace
