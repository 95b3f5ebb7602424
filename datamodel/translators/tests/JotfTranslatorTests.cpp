// JotfTranslator: the category of every job-ticket name, the groups of an export (their order,
// the client-defaults group and its depth), the PJL form, the failure for an uncategorised
// feature, and an import that reads all groups into the root list.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tlmwin/unicode.h"
#include "../../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "../../datamodeldll/manager/tests/ManagerFixture.h"
#include "../../datamodeldll/settings/tests/NumberedPath.h"
#include "BytesValue.h"
#include "ICapabilitiesIntegrator.h"
#include "JotfParseException.h"
#include "JotfTranslator.h"
#include "ListOfAttributes.h"
#include "Settings.h"
#include "StringValue.h"

namespace {

using namespace DataModelIds;
using numbered_path::Path;

// kSaveName is the feature with no job-ticket category: exporting it throws. kClientDefaults is
// reported as supported only when a model is built with clientDefaults set, so the other models
// never produce its collection group.
constexpr LONG kCopies = 43, kSides = 46, kJobName = 78, kSaveName = 65, kMediaCol = 210, kJobPassword = 638,
               kClientDefaults = 753, kFinishings = 47;

FeatureId F(LONG feature) { return FeatureId(static_cast<tagFeatureEnum>(feature)); }
// Widens byte by byte with no UTF-8 decoding, so the text must be plain ASCII.
std::u16string U16(std::string const& text) { return std::u16string(text.begin(), text.end()); }

// The exact start of an export, up to and including the root tag. It ends without a line break
// because a raw export goes straight on with the first group, while a formatted one continues with
// "\r\n\t"; each expected string adds its own continuation. Import cases reuse it as the start of
// a ticket.
constexpr char kHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE jotf SYSTEM \"jotf-v02072.dtd\">\r\n"
    "<jotf version=\"1.0\" cpss-version=\"2.07\" xml:lang=\"en-US\">";

/// A data model whose device supports the features the cases set, and optionally client defaults
/// holding "sides".
class JotfModel {
 public:
  // The lambda is stored in m_source and outlives this call, so it takes clientDefaults by value;
  // a reference to the parameter would dangle.
  explicit JotfModel(bool clientDefaults = false) : m_source("device", m_trace) {
    m_source.integrate = [clientDefaults](SourceDataIntegratorInterfaces& integrator) {
      ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
      std::vector<FeatureId> top{F(kCopies), F(kSides), F(kJobName), F(kSaveName), F(kMediaCol), F(kJobPassword)};
      if (clientDefaults) top.push_back(F(kClientDefaults));
      caps.AddSupportedFeatures(FeatureIdWithContext(), top, true);
      // The context is the client-defaults feature, so this reports "sides" as a member of that
      // collection in addition to its top-level entry. That membership is what moves "sides" into
      // the collection group on export.
      if (clientDefaults) caps.AddSupportedFeatures(FeatureIdWithContext(F(kClientDefaults)), {F(kSides)}, true);
    };
    std::vector<DataSource*> sources{&m_source};
    m_fixture.manager->PopulateFromSourceData(sources, true);
  }

  DataModelManager& Model() { return *m_fixture.manager; }
  Settings& Current() { return Model().GetCurrentSettingsRef(); }
  std::unique_ptr<JotfTranslator> Translator(FeaturesParticipatingInFormatEnum kind = FPE_JOTF_FILE_FEATURES) {
    return Model().GetJotfTranslator(kind);
  }
  // The defaults give the compact form on one run of text after the head. The result is built from
  // the buffer's range and not from a C string, so a zero byte would not cut it short.
  std::string Export(bool formatted = false,
                     AttributeTranslatorForXml::XmlEncodingEnum encoding = AttributeTranslatorForXml::E_RAW_XML_OUTPUT) {
    ByteBuffer out;
    Translator()->ExportToBuffer(out, encoding, formatted);
    return std::string(out.begin(), out.end());
  }

 private:
  // The order of the members matters. m_source is constructed with m_trace, so the trace comes
  // first. The manager in m_fixture is given a pointer to m_source, so the fixture comes last and
  // is destroyed first.
  std::vector<std::string> m_trace;
  TracingDataSource m_source;
  ManagerFixture m_fixture;
};

// Tests well-formedness, not validity against the DTD, since no validation option is passed. False
// also means that the temporary file could not be created.
bool XmllintAccepts(std::string const& xml) {
  // mkstemp overwrites the six X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char name[] = "/tmp/tlmjotfXXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return false;
  ::close(fd);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before xmllint opens it. Binary mode keeps the "\r\n" line ends as exported.
  std::ofstream(name, std::ios::binary) << xml;
  // The document names a DTD, and --nonet keeps xmllint from going to the network for it.
  auto out = tlm::testing::RunTool({"xmllint", "--noout", "--nonet", name});
  std::remove(name);
  return out.has_value();
}

// Lets the cases leave out the xmllint checks on a machine without the tool; their comparisons
// with exact strings still run.
bool HaveXmllint() { return tlm::testing::RunTool({"xmllint", "--version"}).has_value(); }

/// The lines of a PJL form without their "@PJL ZVTK " prefixes.
std::string WithoutPjlPrefixes(std::string const& pjl) {
  std::istringstream lines(pjl);
  std::string line, xml;
  const std::string prefix = "@PJL ZVTK ";
  while (std::getline(lines, line)) {
    // getline splits at "\n" only, so the "\r" of each "\r\n" is still on the line and is dropped
    // here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A line without the prefix fails the test but does not stop the loop; it is left out of the
    // result. The indentation after the prefix is kept, so "@PJL ZVTK \t<a>" gives "\t<a>".
    EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
    if (line.rfind(prefix, 0) == 0) xml += line.substr(prefix.size()) + "\n";
  }
  return xml;
}

TEST(JotfTranslatorTest, EveryNameOfTheTableHasItsCategoryAndOtherNamesNone) {
  std::ifstream in(std::string(TLM_SOURCE_DIR) + "/datamodel/translators/tests/data/jotfCategories.tsv");
  ASSERT_TRUE(in.good());
  std::string line;
  int rows = 0;
  bool header = true;
  while (std::getline(in, line)) {
    // Blank lines and "#" lines are skipped before the header is looked for, so the header is the
    // first line that is neither.
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    const auto tab = line.find('\t');
    // Has to stop the test here: with no tab, tab + 1 below would wrap to 0 and the name itself
    // would be parsed as the number.
    ASSERT_NE(tab, std::string::npos) << line;
    const std::u16string name = U16(line.substr(0, tab));
    EXPECT_EQ(JotfTranslator::GetJOTFCategory(CXString(name.c_str())), std::stoi(line.substr(tab + 1))) << line;
    ++rows;
  }
  // Guards against a shortened table, which would otherwise pass with fewer names checked. Adding
  // or removing a row means changing this count.
  EXPECT_EQ(rows, 242);
  // The lookup goes by exact text: a capital letter, a trailing space, one letter more or less, or
  // an empty name gives no category.
  struct Case {
    char16_t const* name;
    JotfTranslator::eJotfCategory category;
  } const cases[] = {
      {u"ouput-device", JotfTranslator::E_JOTF_JOB_TEMPLATE_ATTRIBUTE},
      {u"output-device", JotfTranslator::E_JOTF_NOT_A_JOB_TICKET_ATTRIBUTE},
      {u"Copies", JotfTranslator::E_JOTF_NOT_A_JOB_TICKET_ATTRIBUTE},
      {u"copies ", JotfTranslator::E_JOTF_NOT_A_JOB_TICKET_ATTRIBUTE},
      {u"", JotfTranslator::E_JOTF_NOT_A_JOB_TICKET_ATTRIBUTE},
      {u"color-effects-type", JotfTranslator::E_JOTF_JOB_TEMPLATE_ATTRIBUTE},
      {u"host-address-col", JotfTranslator::E_JOTF_OPERATION_ATTRIBUTE},
  };
  for (Case const& c : cases) EXPECT_EQ(JotfTranslator::GetJOTFCategory(CXString(c.name)), c.category);
}

TEST(JotfTranslatorTest, GroupsStandInTheOrderOfFirstUseOnTheTemplate) {
  {
    JotfModel model;
    model.Current().SetIntegerValue(Path({kCopies}), 2);
    // With no operation attribute set, the operation group is absent altogether, not written as an
    // empty element.
    EXPECT_EQ(model.Export(), std::string(kHead) +
                                  "<job-template-attributes><copies syntax=\"integer\">2</copies>"
                                  "</job-template-attributes></jotf>");
  }
  JotfModel model;
  model.Current().SetIntegerValue(Path({kCopies}), 2);
  model.Current().SetStringValue(Path({kJobName}), CXString(u"report"));
  const std::string xml = model.Export();
  EXPECT_EQ(xml, std::string(kHead) +
                     "<job-template-attributes><copies syntax=\"integer\">2</copies></job-template-attributes>"
                     "<jotf-operation-attributes><job-name syntax=\"name\" xml:space=\"preserve\">report</job-name>"
                     "</jotf-operation-attributes></jotf>");
  if (HaveXmllint()) {
    EXPECT_TRUE(XmllintAccepts(xml)) << xml;
    const std::string formatted = model.Export(true);
    EXPECT_TRUE(XmllintAccepts(formatted)) << formatted;
    // Exported with formatting on, so that the prefix is tested on many lines. The prefixes are
    // not XML and must come off before xmllint sees the text.
    const std::string pjl = model.Export(true, AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_ZVTK_PJL_COMMENT);
    EXPECT_TRUE(XmllintAccepts(WithoutPjlPrefixes(pjl))) << pjl;
  }
}

TEST(JotfTranslatorTest, ClientDefaultMembersStandInTheirCollectionGroupAtDepthThree) {
  JotfModel model(true);
  model.Current().SetIntegerValue(Path({kCopies}), 2);
  // The value is set at the top level, not below the client defaults. The translator places it in
  // the collection group itself, because the device reports "sides" as a member there.
  model.Current().SetOptionValue(Path({kSides}), ValueId(static_cast<tagValueEnum>(5421)));
  const std::string formatted = model.Export(true);
  EXPECT_EQ(formatted, std::string(kHead) +
                           "\r\n\t<job-template-attributes>\r\n\t\t<copies syntax=\"integer\">2</copies>"
                           "\r\n\t\t<client-default-attributes-col syntax=\"collection\">"
                           "\r\n\t\t\t<sides syntax=\"keyword\">two-sided-long-edge</sides>"
                           "\r\n\t\t</client-default-attributes-col>\r\n\t</job-template-attributes>\r\n</jotf>");
  if (HaveXmllint()) {
    EXPECT_TRUE(XmllintAccepts(formatted)) << formatted;
  }
  // Without client defaults, "sides" stands by its own category.
  JotfModel plain;
  plain.Current().SetOptionValue(Path({kSides}), ValueId(static_cast<tagValueEnum>(5421)));
  EXPECT_EQ(plain.Export(), std::string(kHead) +
                                "<job-template-attributes><sides syntax=\"keyword\">two-sided-long-edge</sides>"
                                "</job-template-attributes></jotf>");
}

TEST(JotfTranslatorTest, AnUncategorisedTopLevelFeatureEndsTheExportWithCodeSeven) {
  JotfModel model;
  model.Current().SetIntegerValue(Path({kCopies}), 2);
  model.Current().SetStringValue(Path({kSaveName}), CXString(u"kept"));
  // No exception leaves -1, which differs from the expected code, so a silent export fails the
  // test too.
  short code = -1;
  try {
    model.Export();
  } catch (JotfParseException const& e) {
    code = e.GetCode();
  }
  EXPECT_EQ(code, JotfParseException::NO_CATEGORY_FOR_JOTF_ATTRIBUTE);
}

TEST(JotfTranslatorTest, EmptyListsAndStringsAreNeverWritten) {
  JotfModel model;
  // The job name is set before the copies, yet the template group comes out first below: the order
  // of the groups does not follow the order in which values are set.
  model.Current().SetStringValue(Path({kJobName}), CXString(u""));
  // A collection without members gives no element at all, so "media-col" does not appear in the
  // expected text.
  model.Current().SetAttributeValue(Path({kMediaCol}), std::make_unique<ListOfAttributes>());
  model.Current().SetIntegerValue(Path({kCopies}), 1);
  // The operation group was made for the empty name and stays empty.
  EXPECT_EQ(model.Export(), std::string(kHead) +
                                "<job-template-attributes><copies syntax=\"integer\">1</copies>"
                                "</job-template-attributes><jotf-operation-attributes/></jotf>");
}

TEST(JotfTranslatorTest, AnImportReadsEveryGroupIntoTheRootListAndSkipsValuesBelowAGroup) {
  JotfModel model(true);
  // The groups stand in the opposite order to an export, a "value" element lies directly below a
  // group, and "sides" is nested one level deeper than "copies". The import has to cope with all
  // three.
  const std::string ticket = std::string(kHead) +
                             "<jotf-operation-attributes><job-name syntax=\"name\">imported</job-name>"
                             "<value syntax=\"integer\">9</value></jotf-operation-attributes>"
                             "<job-template-attributes><copies syntax=\"integer\">7</copies>"
                             "<client-default-attributes-col syntax=\"collection\">"
                             "<sides syntax=\"keyword\">two-sided-long-edge</sides></client-default-attributes-col>"
                             "</job-template-attributes></jotf>";
  ByteBuffer bytes;
  bytes.assign(ticket.begin(), ticket.end());
  model.Translator()->ImportFromBuffer(bytes, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION,
                                       AttributeTranslator::E_ACTION_REPLACE);
  Settings& settings = model.Current();
  int copies = 0;
  EXPECT_TRUE(settings.GetIntegerValue(Path({kCopies}), copies));
  EXPECT_EQ(copies, 7);
  // "sides" was nested in the ticket but is found directly in the root list, while the collection
  // itself leaves no attribute behind. Groups are thus only a form of the document, not part of
  // the settings.
  ListOfAttributes* root = settings.GetRootList();
  EXPECT_NE(root->FindAttribute(F(kJobName)), nullptr);
  EXPECT_NE(root->FindAttribute(F(kSides)), nullptr);
  EXPECT_EQ(root->FindAttribute(F(kClientDefaults)), nullptr);
  // Exported again, the groups are rebuilt from the categories.
  const std::string again = model.Export();
  // The search text runs on into "<sides", so it matches only if "sides" is the first thing inside
  // the collection group.
  EXPECT_NE(again.find("<client-default-attributes-col syntax=\"collection\"><sides"), std::string::npos) << again;
  EXPECT_NE(again.find("<job-name syntax=\"name\" xml:space=\"preserve\">imported</job-name>"), std::string::npos)
      << again;
}

TEST(JotfTranslatorTest, ATicketThatIsNoJobTicketChangesNothing) {
  struct Case {
    char const* what;
    std::string ticket;
  } const cases[] = {
      {"truncated", std::string(kHead) + "<job-template-attributes><copies syntax=\"integer\">7</copies>"},
      {"no XML", "copies=7"},
      {"empty", ""},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    JotfModel model;
    // Differs from the 7 in the truncated ticket, so a value taken over before the parse error
    // would show up as 7 at the end.
    model.Current().SetIntegerValue(Path({kCopies}), 2);
    ByteBuffer bytes;
    bytes.assign(c.ticket.begin(), c.ticket.end());
    EXPECT_THROW(model.Translator()->ImportFromBuffer(bytes, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                                      AttributeTranslator::E_ACTION_REPLACE),
                 JotfParseException);
    int copies = 0;
    EXPECT_TRUE(model.Current().GetIntegerValue(Path({kCopies}), copies));
    EXPECT_EQ(copies, 2);
  }
  // An external entity is never read: the name stays empty.
  JotfModel model;
  const std::string ticket = "<?xml version=\"1.0\"?><!DOCTYPE jotf [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                             "<jotf><jotf-operation-attributes><job-name syntax=\"name\">&x;</job-name>"
                             "</jotf-operation-attributes></jotf>";
  ByteBuffer bytes;
  bytes.assign(ticket.begin(), ticket.end());
  // Two outcomes are accepted: the import throws, or it succeeds with the job name absent or
  // empty. What fails the test is a name with any text in it.
  try {
    model.Translator()->ImportFromBuffer(bytes, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                         AttributeTranslator::E_ACTION_REPLACE);
  } catch (JotfParseException const&) {
  }
  CXString name;
  if (model.Current().GetStringValue(Path({kJobName}), name)) {
    EXPECT_TRUE(name.IsEmpty());
  }
}

TEST(JotfTranslatorTest, TheFacadeHandsOutTranslatorsWithTheFilterItIsGiven) {
  JotfModel model;
  model.Current().SetIntegerValue(Path({kCopies}), 2);
  auto filter = model.Model().CreateAttributeFilter(FPE_JOTF_PRINT_FEATURES, IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE);
  // Taken before the move, which leaves filter null. Comparing addresses shows that the translator
  // holds this very filter and not a copy.
  AttributeFilter const* given = filter.get();
  std::unique_ptr<JotfTranslator> translator = model.Model().GetJotfTranslator(std::move(filter));
  EXPECT_EQ(&translator->GetFilter(), given);
  EXPECT_EQ(&translator->GetSettings(), &model.Current());
  ByteBuffer out;
  translator->ExportToBuffer(out, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false);
  EXPECT_NE(std::string(out.begin(), out.end()).find("<copies syntax=\"integer\">2</copies>"), std::string::npos);
}

TEST(JotfTranslatorTest, TheDocumentIsReadWithoutValidationAndNamesItsDtd) {
  JotfModel model;
  auto translator = model.Translator();
  // Starts as true, so the false expected below can only come from the call.
  bool validate = true;
  CXString dtd;
  translator->GetXmlValidationDetails(validate, dtd);
  EXPECT_FALSE(validate);
  const std::u16string path(dtd, dtd.GetLength());
  // In the source each pair of backslashes is one character: the path must hold a single separator
  // before the file name, and the next search finds no doubled one anywhere.
  EXPECT_NE(path.find(u"DTDs\\jotf-v02072.dtd"), std::u16string::npos);
  EXPECT_EQ(path.find(u"\\\\"), std::u16string::npos);
  EXPECT_EQ(translator->GetKindOfDriverData(), DriverVersionAttributes::E_JOTF_DRIVER_DATA);
}

}  // namespace

// A job ticket's values are the whole text of their elements: a comment, a processing
// instruction, a CDATA section or an internal entity reads as the text around it, white space
// around the text goes, and an external entity is refused, never read or cut short.
TEST(JotfTranslatorTest, AValueIsTheWholeTextOfItsElement) {
  // Only the outer white space goes: "\n x <!-- c --> y \n" loses its ends, but the blanks on both
  // sides of the comment stay, giving "x  y" with two. CDATA is taken literally, so "&y" is no
  // entity there.
  struct Case {
    char const* name;
    char const* copies;
    char const* read;  // "copies 'name'", or "refused"
  } const cases[] = {
      {"xy", "5", "5 'xy'"},
      {"<!-- c -->xy", "<!-- n -->5", "5 'xy'"},
      {"x<!-- c -->y", "<!-- n -->5<!-- n -->", "5 'xy'"},
      {"x<?pi z?>y", "<?pi z?>6", "6 'xy'"},
      {"x<![CDATA[&y]]>", "<![CDATA[7]]>", "7 'x&y'"},
      {"x&a;y", "&n;", "8 'xyy'"},
      {"\n x <!-- c --> y \n", " 9 ", "9 'x  y'"},
      {"x&e;", "5", "refused"},
      {"xy", "&e;", "refused"},
  };
  for (Case const& c : cases) {
    JotfModel model;
    // Entity a stands for "y" and n for "8", so "x&a;y" reads as "xyy" and "&n;" as 8. Entity e is
    // external, and using it in either element must make the whole import fail.
    const std::string ticket =
        std::string("<?xml version=\"1.0\"?>\n<!DOCTYPE jotf [<!ENTITY a \"y\"><!ENTITY n \"8\">"
                    "<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n<jotf><jotf-operation-attributes>"
                    "<job-name syntax=\"name\">") +
        c.name + "</job-name></jotf-operation-attributes><job-template-attributes><copies syntax=\"integer\">" +
        c.copies + "</copies></job-template-attributes></jotf>";
    ByteBuffer bytes;
    bytes.assign(ticket.begin(), ticket.end());
    std::string read;
    try {
      model.Translator()->ImportFromBuffer(bytes, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                           AttributeTranslator::E_ACTION_REPLACE);
      int copies = 0;
      CXString name;
      // The return values are not checked: a value that was not read stays 0 or empty and then
      // shows up in the compared text.
      model.Current().GetIntegerValue(Path({kCopies}), copies);
      model.Current().GetStringValue(Path({kJobName}), name);
      read = std::to_string(copies) + " '" + tlm::platform::Utf16ToUtf8(std::u16string_view(name, name.GetLength())) + "'";
    } catch (JotfParseException const& e) {
      // Only this one code counts as a refusal. An exception with another code gives "failed",
      // which matches no row.
      read = e.GetCode() == JotfParseException::DOMEXCEPTION_DURING_NODE_CONVERSION ? "refused" : "failed";
    }
    EXPECT_EQ(read, c.read) << c.name << " / " << c.copies;
  }
}
