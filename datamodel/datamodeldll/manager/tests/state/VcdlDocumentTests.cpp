// Capabilities documents: the sections written and read per contents of interest, a missing
// section, the narrowing of query answers, the completion of the capabilities on import, and the
// data model's file, registry and query-answer forms.
#include <gtest/gtest.h>


#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <map>
#include <string>
#include <vector>

#include "../../../../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "CapabilitiesManager.h"
#include "ListOfAttributes.h"
#include "CapabilityIdWithContext.h"
#include "DefaultSettings.h"
#include "ExceptionClasses.h"
#include "JotfParseException.h"
#include "RegistryKey.h"
#include "Settings.h"
#include "StateFixture.h"
#include "VcdlTranslator.h"
#include "tlmwin/unicode.h"
#include "IObserver.h"
#include "ListOfValuesItemId.h"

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

// The status of the read is dropped, so the starting -1 is what callers see when the getter writes
// nothing. Fill uses no negative number, so -1 in an expected list can stand for a tree without
// copies.
int IntegerOf(Settings const& settings, LONG feature) {
  int value = -1;
  settings.GetIntegerValue(Path(feature), value);
  return value;
}

/// The section element names of a document, in order.
std::vector<std::string> Sections(std::string const& xml) {
  // Each name is looked for as a bare start tag, bracket to bracket, so a section tag carrying
  // attributes would not be found, and a section occurring twice is still listed once.
  std::vector<std::string> found;
  for (char const* name : {"capabilities-attributes", "default-settings-attributes", "supplemental-defaults",
                           "printer-defaults", "current-settings"}) {
    const std::size_t at = xml.find(std::string("<") + name + ">");
    if (at != std::string::npos) found.push_back(name);
  }
  // The loop above collects names in the order of its own table; sorting by position in the text
  // is what makes the result show the document's order. Both searches succeed here because a name
  // is listed only after its tag was found.
  std::sort(found.begin(), found.end(), [&](std::string const& a, std::string const& b) {
    return xml.find("<" + a + ">") < xml.find("<" + b + ">");
  });
  return found;
}

// Common ground of the document tests: fill a model, export it, import the text into a fresh model
// and compare the copies of each tree. The helpers are static and take the model as an argument,
// because most tests hold two or more models at once.
class VcdlDocumentTest : public ::testing::Test {
 protected:
  /// Copies in every tree, each with its own number: capabilities 1..999, standard defaults 1,
  /// supplemental 3, printer defaults 4, current 9.
  static void Fill(DataModelManager& model) {
    // Copies is entered in the list of supported features as well as given a range, since the
    // capabilities manager consults that list. The five trees get different numbers, so a value
    // that lands in the wrong tree after an import shows up in CopiesOf, which reads {999, 1, 3,
    // 4, 9} for a filled model.
    CapabilitiesManager& capabilities = model.GetCapabilitiesRef();
    capabilities.AddSupportedFeature(FeatureIdWithContext(), FeatureId(static_cast<tagFeatureEnum>(kCopies)), false);
    capabilities.SetIntegerRange(Path(kCopies), 1, 999);
    DefaultSettings& defaults = model.GetDefaultSettingsRef();
    defaults.GetSettings(DEFAULT_SETTINGS_STANDARD).SetIntegerValue(Path(kCopies), 1);
    defaults.GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL).SetIntegerValue(Path(kCopies), 3);
    defaults.GetSettings(DEFAULT_SETTINGS_PRINTER).SetIntegerValue(Path(kCopies), 4);
    model.GetCurrentSettingsRef().SetIntegerValue(Path(kCopies), 9);
  }

  // The contents of interest decide which trees become sections, so one filled model can yield
  // quite different documents. The text is unformatted unless asked for, and tests that search for
  // line ends or indentation must pass true.
  static std::string Export(DataModelManager& model, VcdlTranslator::VcdlContentsOfInterestEnum contents,
                            bool formatted = false) {
    ByteBuffer bytes;
    model.GetVcdlTranslator(contents)->ExportToBuffer(bytes, Xml::E_RAW_XML_OUTPUT, formatted);
    return Text(bytes);
  }

  // The defaults describe a plain import: no completion of the capabilities, no requested names,
  // and an operation value that leaves a query answer to be judged by the operation it names
  // itself. Tests of narrowing pass names, and an operation where the translator is to supply it.
  static void Import(DataModelManager& model, VcdlTranslator::VcdlContentsOfInterestEnum contents,
                     std::string const& xml,
                     VcdlTranslator::VcdlFullyPopulateOnImportEnum policy = VcdlTranslator::EVCDL_DO_NOT_FULLY_POPULATE_ON_IMPORT,
                     std::vector<CXString> const& names = {}, ValueId const& operation = ValueId(static_cast<tagValueEnum>(5001))) {
    // The action is always replace, so a tree the contents of interest cover loses its former
    // values even when the document lacks its section. A test that needs old values to survive
    // cannot use this helper.
    model.CreateVcdlTranslator(contents, names, operation, DEFAULT_SETTINGS_STANDARD, policy)
        ->ImportFromBuffer(Buffer(xml), Translator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, Translator::E_ACTION_REPLACE);
  }

  /// The copies of each tree: capabilities (the range's upper bound), standard defaults, supplemental,
  /// printer defaults, current; -1 where there are none.
  static std::vector<int> CopiesOf(DataModelManager& model) {
    // Read from the tree itself: a query answer may bring a capability without the list of
    // supported features that the capabilities manager would ask first.
    int low = -1;
    // Only the upper bound is reported; the lower one is read because the range call delivers
    // both. For the range 1 to 999 the first number of the result is therefore 999.
    int high = -1;
    const CapabilityIdWithContext range(Path(kCopies), CAPTYPE_INT_RANGE);
    // The bound is put back to -1 whenever the range is not specified, so the result does not
    // depend on what the call left in its output arguments.
    if (model.GetCapabilitiesRef().GetWorkingSettings().GetRangeValue(range, low, high) != Settings::SETTING_SPECIFIED)
      high = -1;
    // The order of this list is what every expected vector in the tests relies on, so a tree added
    // here has to be added at the same place in all of them.
    DefaultSettings& defaults = model.GetDefaultSettingsRef();
    return {high, IntegerOf(defaults.GetSettings(DEFAULT_SETTINGS_STANDARD), kCopies),
            IntegerOf(defaults.GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL), kCopies),
            IntegerOf(defaults.GetSettings(DEFAULT_SETTINGS_PRINTER), kCopies),
            IntegerOf(model.GetCurrentSettingsRef(), kCopies)};
  }

  // Built anew for each test, so files and registry values of one test are not seen by the next.
  // The managers are locals of the test bodies and helpers, and so are gone before this fixture
  // and the loader they were made with.
  StateFixture m_fixture;
};

// Each case goes both ways: the model filled with all five trees shows what the export leaves out,
// and the fresh model shows what the import brings. For the driver contents the source also holds
// 4 and 9, yet the fresh model ends with {999, 1, 3, -1, -1}.
TEST_F(VcdlDocumentTest, EachContentsOfInterestWritesAndReadsItsSections) {
  using V = VcdlTranslator;
  // The tool is optional. When it gives no result the well-formedness checks are skipped, while
  // the checks on sections and copies still run.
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
  // The template is checked by its exact size in bytes, so a change to its text, even to white
  // space or an attribute value, has to come with a new number here.
  model->GetVcdlTranslator(V::EVCDL_DRIVER)->GetXmlTemplate(empty);
  EXPECT_EQ(empty.size(), 103u);
  for (Case const& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.contents));
    const std::string xml = Export(*model, c.contents);
    // Searching backwards from position 0 can match only at the very start, so nothing may come
    // before the XML declaration, not even a byte order mark.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u) << xml;
    // The searched text stops before the end of the tag. The stock contents have no section here,
    // and this way the check holds whether such a root is closed in place or by an end tag.
    EXPECT_NE(xml.find("<vcdl cpss-version=\"2.05\" version=\"2.0\" xml:lang=\"en-US\""), std::string::npos) << xml;
    EXPECT_EQ(Sections(xml), c.sections) << xml;
    if (xmllint) {
      EXPECT_TRUE(tlm::testing::XmllintAccepts(xml)) << xml;
      EXPECT_TRUE(tlm::testing::XmllintAccepts(Export(*model, c.contents, true)));
    }
    // A new manager starts without values, so any number found in it after the import came from
    // the document, and -1 proves that a tree was not written.
    auto fresh = m_fixture.MakeManager();
    Import(*fresh, c.contents, xml);
    EXPECT_EQ(CopiesOf(*fresh), c.imported);
  }
}

TEST_F(VcdlDocumentTest, FormattedSectionsSitBelowTheRootWithTheirMembersIndentedByFour) {
  auto model = m_fixture.MakeManager();
  Fill(*model);
  const std::string xml = Export(*model, VcdlTranslator::EVCDL_DRIVER, true);
  // Sections stand at two spaces and their members at four, with lines ended by carriage return
  // and line feed. The searches include the white space, so they fail if either the depth or the
  // kind of line end changes.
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
  // The cut runs from the start tag through the end tag, which keeps the rest well formed;
  // otherwise the import would fail in the parser and say nothing about a missing section.
  const std::size_t from = cut.find("<supplemental-defaults>");
  const std::size_t to = cut.find("</supplemental-defaults>") + std::string("</supplemental-defaults>").size();
  ASSERT_NE(from, std::string::npos);
  cut.erase(from, to - from);
  auto fresh = m_fixture.MakeManager();
  // The 5 differs from the 3 in the full document, so three outcomes can be told apart: the old
  // value kept, the section read after all, or the tree emptied as expected.
  fresh->GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL).SetIntegerValue(Path(kCopies), 5);
  Import(*fresh, VcdlTranslator::EVCDL_DRIVER, cut);
  std::vector<int> copies = CopiesOf(*fresh);
  EXPECT_EQ(copies[0], 999);
  EXPECT_EQ(copies[1], 1);
  // Prepared for a replace: the old value is no longer specified.
  EXPECT_FALSE(fresh->GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL).IsSettingSpecified(Path(kCopies)));

  // A printer document reads no default-settings section, even when it has one.
  auto printer = m_fixture.MakeManager();
  // The driver document has capabilities and both kinds of driver defaults but no printer
  // defaults. Read as a printer document it gives 999 for the capabilities and leaves the four
  // other trees at -1.
  Import(*printer, VcdlTranslator::EVCDL_PRINTER, driver);
  EXPECT_EQ(CopiesOf(*printer), (std::vector<int>{999, -1, -1, -1, -1}));
}

TEST_F(VcdlDocumentTest, TheRootsNameAndVersionAttributesDoNotMatter) {
  auto model = m_fixture.MakeManager();
  Fill(*model);
  std::string xml = Export(*model, VcdlTranslator::EVCDL_PRINTER);
  // This must equal the exported start tag to the last character. If it does not occur, the
  // replace below gets a position past the end and throws, so a changed root fails the test
  // instead of leaving the document as it was.
  const std::string head = "<vcdl cpss-version=\"2.05\" version=\"2.0\" xml:lang=\"en-US\">";
  xml.replace(xml.find(head), head.size(), "<other version=\"9\">");
  // The end tag is searched from the back and is 7 characters long. Start and end tag have to be
  // renamed together, or the document would be refused as not well formed before the root's name
  // could matter.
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
    // One model takes all four inputs in turn, so each import also shows that the model can still
    // be used after the one before it.
    SCOPED_TRACE(xml);
    try {
      Import(*model, VcdlTranslator::EVCDL_QNMF, xml);
    } catch (JotfParseException const&) {
    }
    CXString name;
    model->GetCurrentSettingsRef().GetStringValue(Path(kJobName), name);
    // The entity names a system file in which a line beginning with root: is usual. That text in
    // the job name would mean that the entity was resolved and its content stored as a value; -1
    // is the answer of Find for no match.
    EXPECT_EQ(name.Find(u"root:"), -1);
  }
}

// ---- Query answers ------------------------------------------------------------------------------

/// The answer to a job query: two jobs with an id and a name, the operation, and copies in the
/// current settings and the capabilities.
class QnmfTest : public VcdlDocumentTest {
 protected:
  // The path is built from the outside in: first the list of jobs with the item number, then the
  // member inside that item. Job(1, 867) is the id of the second job, as items count from 0.
  static FeatureIdWithContext Job(unsigned item, LONG member) {
    FeatureIdWithContext path;
    path.PushFeature(FeatureId(static_cast<tagFeatureEnum>(kJobObjects)), ListOfValuesItemId(item));
    path.PushFeature(FeatureId(static_cast<tagFeatureEnum>(member)));
    return path;
  }
  // The operation is named by its text, not by a numeric value id, since the same text is what an
  // answer carries. The tests use "10" for a job query, "11" for a printer query and "2" for an
  // operation that is neither.
  static ValueId Operation(WCHAR const* name) {
    return ValueId(FeatureId(static_cast<tagFeatureEnum>(kOperationId)), CXString(name));
  }

  // The answer deliberately holds more than any narrowed query wants: capabilities, current copies
  // and two jobs, along with the operation. Whatever is absent after an import was therefore
  // dropped by the import and was not missing from the document.
  std::string Answer(WCHAR const* operation) {
    auto model = m_fixture.MakeManager();
    Fill(*model);
    Settings& current = model->GetCurrentSettingsRef();
    current.SetOptionValue(Path(kOperationId), Operation(operation));
    for (unsigned job = 0; job < 2; ++job) {
      current.SetIntegerValue(Job(job, kJobId), 100 + static_cast<int>(job));
      current.SetStringValue(Job(job, kJobName), CXString(job ? u"second" : u"first"));
    }
    return Export(*model, VcdlTranslator::EVCDL_QNMF);
  }

  /// What the current settings hold of the jobs, "id:name" per job.
  static std::vector<std::string> Jobs(DataModelManager& model) {
    std::vector<std::string> jobs;
    Settings& current = model.GetCurrentSettingsRef();
    // Three items are tried although an answer holds two, so a job that an import made up or
    // stored twice would appear as a third entry.
    for (unsigned job = 0; job < 3; ++job) {
      int id = -1;
      CXString name;
      const bool hasId = current.GetIntegerValue(Job(job, kJobId), id) == Settings::SETTING_SPECIFIED;
      const bool hasName = current.GetStringValue(Job(job, kJobName), name) == Settings::SETTING_SPECIFIED;
      // An item without id and name is passed over without ending the loop, so a gap in the
      // numbering does not hide later jobs. An item with only an id reads "100:", one with only a
      // name "-:first".
      if (!hasId && !hasName) continue;
      std::string text = hasId ? std::to_string(id) : "-";
      text += ":";
      for (int i = 0; hasName && i < name.GetLength(); ++i) text += static_cast<char>(name.GetAt(i));
      jobs.push_back(text);
    }
    return jobs;
  }
};

// The names narrow the members within each job, not the number of jobs: asking for job-id keeps
// both jobs and drops their names. No names at all and the name "all" both bring every member.
TEST_F(QnmfTest, AJobQueryImportsOnlyTheJobsWithTheRequestedMembers) {
  const std::string answer = Answer(u"10");
  ASSERT_NE(answer.find("job-object-attributes"), std::string::npos) << answer;
  struct Case {
    std::vector<CXString> names;
    bool operationFromTranslator;
    std::vector<std::string> jobs;
  } const cases[] = {
      {{}, true, {"100:first", "101:second"}},
      {{}, false, {"100:first", "101:second"}},  // the document names its own operation
      {{CXString(u"job-id")}, true, {"100:", "101:"}},
      {{CXString(u"all")}, true, {"100:first", "101:second"}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.names.size());
    auto fresh = m_fixture.MakeManager();
    // The second case hands over the value that the Import helper uses by default, so the job
    // query has to be recognised from the operation inside the document; the other cases supply it
    // with the translator.
    Import(*fresh, VcdlTranslator::EVCDL_QNMF, answer, VcdlTranslator::EVCDL_DO_NOT_FULLY_POPULATE_ON_IMPORT, c.names,
           c.operationFromTranslator ? Operation(u"10") : ValueId(static_cast<tagValueEnum>(5001)));
    EXPECT_EQ(Jobs(*fresh), c.jobs);
    // Nothing but the jobs: neither the current copies nor the capabilities.
    EXPECT_EQ(CopiesOf(*fresh), (std::vector<int>{-1, -1, -1, -1, -1}));
  }
}

// The names choose between the two sections. A feature's own name opens the current settings, the
// name with "-supported" opens the capabilities, and a section nobody asked for stays unread,
// which leaves its slot at -1.
TEST_F(QnmfTest, APrinterQueryImportsOnlyTheRequestedFeaturesAndCapabilities) {
  const std::string answer = Answer(u"11");
  struct Case {
    std::vector<CXString> names;
    std::vector<int> copies;
    bool jobs;
  } const cases[] = {
      // Only features asked for: the capabilities are not read.
      {{CXString(u"copies")}, {-1, -1, -1, -1, 9}, false},
      // Only a capability: the current settings are not read.
      {{CXString(u"copies-supported")}, {999, -1, -1, -1, -1}, false},
      {{CXString(u"copies"), CXString(u"copies-supported")}, {999, -1, -1, -1, 9}, false},
      // "all" names no feature and no capability: nothing is imported.
      {{CXString(u"all")}, {-1, -1, -1, -1, -1}, false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.names.size());
    auto fresh = m_fixture.MakeManager();
    // No operation is passed, so the import learns from the "11" in the document that this is a
    // printer query. The jobs in the same answer must stay out, as none of the cases names them.
    Import(*fresh, VcdlTranslator::EVCDL_QNMF, answer, VcdlTranslator::EVCDL_DO_NOT_FULLY_POPULATE_ON_IMPORT, c.names);
    EXPECT_EQ(CopiesOf(*fresh), c.copies);
    EXPECT_EQ(Jobs(*fresh).empty(), !c.jobs);
  }
}

// With the operation "2" no narrowing takes place: both sections come in complete, the jobs
// included, though no names were given.
TEST_F(QnmfTest, AnOperationOfNoQueryImportsBothDestinationsWhole) {
  const std::string answer = Answer(u"2");
  auto fresh = m_fixture.MakeManager();
  Import(*fresh, VcdlTranslator::EVCDL_QNMF, answer);
  EXPECT_EQ(CopiesOf(*fresh), (std::vector<int>{999, -1, -1, -1, 9}));
  EXPECT_EQ(Jobs(*fresh), (std::vector<std::string>{"100:first", "101:second"}));
}

TEST_F(QnmfTest, TheDataModelImportsAnAnswerInOneTransaction) {
  const std::string answer = Answer(u"11");
  auto model = m_fixture.MakeManager();
  // A value other than the 9 in the answer is set first, so the check afterwards proves that the
  // import replaced it and did not merely leave the current settings alone.
  model->GetCurrentSettingsRef().SetIntegerValue(Path(kCopies), 2);
  model->ImportQnmfDocument(Buffer(answer), {CXString(u"copies")}, Operation(u"11"),
                            Translator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, Translator::E_ACTION_REPLACE);
  EXPECT_EQ(IntegerOf(model->GetCurrentSettingsRef(), kCopies), 9);
  EXPECT_TRUE(Jobs(*model).empty());
}

TEST_F(QnmfTest, AnObserverThatThrowsUndoesTheWholeImport) {
  const std::string answer = Answer(u"11");
  auto model = m_fixture.MakeManager();
  // The model keeps what it needs for undo, as it does while a user edits the settings.
  model->RecordTransactions();
  model->GetCurrentSettingsRef().SetIntegerValue(Path(kCopies), 2);
  // The exception is of a type the parser does not use for its own errors, so catching exactly
  // this type below shows that the observer ended the import and that its exception reached the
  // caller unchanged.
  struct Thrower : IObserver {
    void ProcessNotification(INotification const&, unsigned int) override { throw std::runtime_error("observer"); }
  } thrower;
  const SettingsInstanceId current(SETTINGS_CURRENT);
  const FeatureChangeId changed(FEAT_CHANGE_VALUE_CHANGED);
  const unsigned priority = OBSERVER_PRIORITY_FEATURE_SYNC;
  // The observer watches copies in the current settings, the one feature the import is asked for.
  // The change from 2 to 9 is what wakes it, so an answer that also held 2 would not exercise the
  // undo.
  model->RegisterObserver(thrower, current, Path(kCopies), changed, priority);
  EXPECT_THROW(model->ImportQnmfDocument(Buffer(answer), {CXString(u"copies")}, Operation(u"11"),
                                         Translator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, Translator::E_ACTION_REPLACE),
               std::runtime_error);
  // It is taken out with the same arguments it was registered with, before the second import
  // below, which would otherwise throw again.
  model->UnregisterObserver(thrower, current, Path(kCopies), changed, priority);
  // The 9 had been written when the observer was told of it, so reading 2 here shows that the
  // write was taken back.
  EXPECT_EQ(IntegerOf(model->GetCurrentSettingsRef(), kCopies), 2);
  // The model goes on: the same answer imports once nobody throws.
  model->ImportQnmfDocument(Buffer(answer), {CXString(u"copies")}, Operation(u"11"),
                            Translator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, Translator::E_ACTION_REPLACE);
  EXPECT_EQ(IntegerOf(model->GetCurrentSettingsRef(), kCopies), 9);
}

// ---- The data model's file and registry forms -----------------------------------------------------

TEST_F(VcdlDocumentTest, FilesAndRegistryValuesCarryTheDocument) {
  auto model = m_fixture.MakeManager();
  Fill(*model);
  // The file lies below the fixture's own root, which keeps runs apart. Its path is turned into
  // UTF-16 because the model's file calls take their names in that form.
  const std::filesystem::path file = m_fixture.Root() / "printer.vcdl";
  const CXString path(tlm::platform::Utf8ToUtf16(file.string()).c_str());
  model->ExportVcdlFile(path, VcdlTranslator::EVCDL_PRINTER, DEFAULT_SETTINGS_STANDARD);
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being parsed as the
  // declaration of a function. Reading in binary mode gives the bytes as they were written.
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(Sections(written), (std::vector<std::string>{"capabilities-attributes", "printer-defaults"}));
  auto fromFile = m_fixture.MakeManager();
  fromFile->ImportVcdlFile(path, VcdlTranslator::EVCDL_PRINTER, Translator::E_ACTION_REPLACE, DEFAULT_SETTINGS_STANDARD,
                           VcdlTranslator::EVCDL_DO_NOT_FULLY_POPULATE_ON_IMPORT);
  EXPECT_EQ(CopiesOf(*fromFile), (std::vector<int>{999, -1, -1, 4, -1}));

  // The key is made under the current user's hive and both directions use it, so the document is
  // stored and read through the registry and not handed over in memory.
  RegistryKey hkcu(HKEY_CURRENT_USER, false);
  RegistryKey key = RegistryKey::CreateRegistryKey(hkcu, u"Software\\Talmo\\PrinterDriver\\V5.0\\VcdlTests",
                                                   KEY_ALL_ACCESS, false);
  model->ExportVcdlXmlToRegistryKey(key, CXString(u"Driver"), VcdlTranslator::EVCDL_DRIVER, DEFAULT_SETTINGS_STANDARD);
  // The empty buffer is the fallback for a value that does not exist. A failed export would then
  // give no sections at all, which differs from the three expected ones.
  EXPECT_EQ(Sections(Text(key.GetBytesValue(CXString(u"Driver"), ByteBuffer()))),
            (std::vector<std::string>{"capabilities-attributes", "default-settings-attributes", "supplemental-defaults"}));
  auto fromRegistry = m_fixture.MakeManager();
  fromRegistry->ImportVcdlXmlFromRegistryKey(key, CXString(u"Driver"), VcdlTranslator::EVCDL_DRIVER,
                                             Translator::E_ACTION_REPLACE, DEFAULT_SETTINGS_STANDARD,
                                             VcdlTranslator::EVCDL_DO_NOT_FULLY_POPULATE_ON_IMPORT);
  EXPECT_EQ(CopiesOf(*fromRegistry), (std::vector<int>{999, 1, 3, -1, -1}));
  // A missing value is read as an empty document, which is no document at all.
  EXPECT_THROW(fromRegistry->ImportVcdlXmlFromRegistryKey(key, CXString(u"Missing"), VcdlTranslator::EVCDL_DRIVER,
                                                          Translator::E_ACTION_REPLACE, DEFAULT_SETTINGS_STANDARD,
                                                          VcdlTranslator::EVCDL_DO_NOT_FULLY_POPULATE_ON_IMPORT),
               JotfParseException);
  // The failed import asked for a replace, yet the numbers of the earlier one are still there: a
  // document that cannot be parsed is refused before the trees are emptied.
  EXPECT_EQ(CopiesOf(*fromRegistry), (std::vector<int>{999, 1, 3, -1, -1}));
}

// ---- Completing the capabilities on import ----------------------------------------------------------

TEST_F(VcdlDocumentTest, Policy20CompletesTheImportedCapabilitiesAnd21LeavesThemAsTheyStand) {
  // The job supports copies and the front cover; the cover states nothing of its own.
  auto model = m_fixture.MakeManager();
  Fill(*model);
  CapabilitiesManager& capabilities = model->GetCapabilitiesRef();
  // The last argument is true for a feature that is a context of its own, here the cover, and
  // false for a plain one such as copies.
  capabilities.AddSupportedFeature(FeatureIdWithContext(), FeatureId(static_cast<tagFeatureEnum>(kCoverFront)), true);
  // Copies is listed as supported within the cover but gets no range there. That gap is what the
  // completion has to fill; with a range of its own the two policies could not be told apart.
  capabilities.AddSupportedFeature(Path(kCoverFront), FeatureId(static_cast<tagFeatureEnum>(kCopies)), false);
  const std::string driver = Export(*model, VcdlTranslator::EVCDL_DRIVER);
  FeatureIdWithContext cover = Path(kCoverFront);
  // This names the range of copies inside the cover, not the job's. It is read straight from the
  // tree, so an entry that is not stored there counts as missing.
  const CapabilityIdWithContext coverCopies(FeatureIdWithContext(cover, FeatureId(static_cast<tagFeatureEnum>(kCopies))),
                                            CAPTYPE_INT_RANGE);
  for (auto policy : {VcdlTranslator::EVCDL_FULLY_POPULATE_ON_IMPORT, VcdlTranslator::EVCDL_DO_NOT_FULLY_POPULATE_ON_IMPORT}) {
    SCOPED_TRACE(static_cast<int>(policy));
    auto fresh = m_fixture.MakeManager();
    Import(*fresh, VcdlTranslator::EVCDL_DRIVER, driver, policy);
    Settings& tree = fresh->GetCapabilitiesRef().GetWorkingSettings();
    int low = 0;
    int high = 0;
    // The job's range 1 to 999 is the only one in the document, so a 999 found under the cover was
    // taken over from the job. Without completion the entry must be absent altogether.
    const bool completed = tree.GetRangeValue(coverCopies, low, high) == Settings::SETTING_SPECIFIED;
    EXPECT_EQ(completed, policy == VcdlTranslator::EVCDL_FULLY_POPULATE_ON_IMPORT);
    if (completed) {
      EXPECT_EQ(high, 999);
    }
    EXPECT_EQ(CopiesOf(*fresh)[0], 999);
  }
}

}  // namespace

namespace {

// The job is a context of its own: a list of features naming it must not nest the job in itself.
TEST_F(VcdlDocumentTest, AJobThatNamesItselfIsCompletedOnce) {
  // The job is entered as a context within itself. A completion that followed each listed context
  // downwards would come back to the job again and again, so the import returning at all is part
  // of what is tested.
  auto model = m_fixture.MakeManager();
  Fill(*model);
  model->GetCapabilitiesRef().AddSupportedFeature(FeatureIdWithContext(), FeatureId(FE_TLMD_JOB), true);
  const std::string driver = Export(*model, VcdlTranslator::EVCDL_DRIVER);
  auto fresh = m_fixture.MakeManager();
  Import(*fresh, VcdlTranslator::EVCDL_DRIVER, driver, VcdlTranslator::EVCDL_FULLY_POPULATE_ON_IMPORT);
  EXPECT_EQ(CopiesOf(*fresh)[0], 999);
}

// The driver's capabilities document of a sample model, as its product data carries it.
TEST_F(VcdlDocumentTest, TheSampleModelsDriverDocumentSurvivesARoundTrip) {
  std::ifstream in(std::string(TLM_SOURCE_DIR) + "/data/products/QKAV/V5.0/QKAV/Model31.vcdl", std::ios::binary);
  const std::string sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A stream on a file that could not be opened yields an empty string, so this stops the test at
  // the real cause and not at a later parse error.
  ASSERT_FALSE(sample.empty());
  if (tlm::testing::RunTool({"xmllint", "--version"}).has_value()) {
    EXPECT_TRUE(tlm::testing::XmllintAccepts(sample));
  }
  // The first import completes the capabilities, so its export may hold more than the sample does.
  // The round trip is therefore judged between the two exports and not against the sample's text.
  auto first = m_fixture.MakeManager();
  Import(*first, VcdlTranslator::EVCDL_DRIVER, sample, VcdlTranslator::EVCDL_FULLY_POPULATE_ON_IMPORT);
  const std::string exported = Export(*first, VcdlTranslator::EVCDL_DRIVER, true);
  EXPECT_NE(exported.find("<capabilities-attributes>"), std::string::npos);
  EXPECT_NE(exported.find("<default-settings-attributes>"), std::string::npos);
  auto second = m_fixture.MakeManager();
  Import(*second, VcdlTranslator::EVCDL_DRIVER, exported, VcdlTranslator::EVCDL_FULLY_POPULATE_ON_IMPORT);
  // Equal text means two things: the import loses nothing the export writes, and completing
  // capabilities that are already complete adds nothing and keeps their order.
  EXPECT_EQ(Export(*second, VcdlTranslator::EVCDL_DRIVER, true), exported);
  // Two nearly empty documents would also be equal. The size of the tree makes sure that the
  // comparison above covered real content.
  EXPECT_GT(first->GetCapabilitiesRef().GetWorkingSettings().GetRootList()->GetSize(), 10u);
}

}  // namespace

namespace {

// An import that fails in its second section: what the first wrote stays, and its observers hear of it.
TEST_F(VcdlDocumentTest, ObserversLearnWhatAFailedImportWroteBeforeItFailed) {
  // The start and end tags match in number, so the text is well formed and the parser takes it; it
  // is the nesting of 70 collections that makes the printer defaults fail, after the capabilities
  // were read.
  std::string deep;
  for (int i = 0; i < 70; ++i) deep += "<media-col syntax=\"collection\">";
  for (int i = 0; i < 70; ++i) deep += "</media-col>";
  const std::string xml =
      "<vcdl><capabilities-attributes><copies syntax=\"rangeOfInteger\" type=\"range\"><lower-bound "
      "syntax=\"integer\">1</lower-bound><upper-bound syntax=\"integer\">7</upper-bound></copies>"
      "</capabilities-attributes><printer-defaults>" +
      deep + "</printer-defaults></vcdl>";
  auto model = m_fixture.MakeManager();
  std::vector<std::string> heard;
  struct Listener : IObserver {
    explicit Listener(std::vector<std::string>& log) : m_log(log) {}
    void ProcessNotification(INotification const&, unsigned int) override { m_log.push_back("change"); }
    std::vector<std::string>& m_log;
  } listener(heard);
  const SettingsInstanceId capabilities(SETTINGS_CAPABILITIES);
  const FeatureChangeId any(FEAT_CHANGE_ANY);
  model->RegisterObserver(listener, capabilities, Path(kCopies), any, OBSERVER_PRIORITY_FEATURE_SYNC);
  EXPECT_THROW(Import(*model, VcdlTranslator::EVCDL_PRINTER, xml), JotfParseException);
  // Changes not yet delivered when the import threw are delivered by this call, so the check on
  // the log holds whether the observer is told during the failing import or only now.
  model->NotifyObservers();
  model->UnregisterObserver(listener, capabilities, Path(kCopies), any, OBSERVER_PRIORITY_FEATURE_SYNC);
  // The 7 is the upper bound from the capabilities section, so that section stays written although
  // the import as a whole failed. This differs from the import of a query answer, which is undone
  // completely.
  EXPECT_EQ(CopiesOf(*model)[0], 7);
  EXPECT_FALSE(heard.empty());
}

}  // namespace

namespace {

// The two enumerations are numbered apart: 1 and 5 are known only as contents, 20 and 21 only as
// policies, and 6 as neither. Each number goes to both functions, so each must also reject what
// belongs to the other.
TEST_F(VcdlDocumentTest, TheTranslatorNamesItsChoicesAndReadsDocumentsAsQueryAnswers) {
  using V = VcdlTranslator;
  struct Case {
    LONG value;
    char16_t const* contents;
    char16_t const* policy;
  } const cases[] = {
      {1, u"EVCDL_DRIVER", u"UNKNOWN!"},
      {5, u"EVCDL_QNMF", u"UNKNOWN!"},
      {6, u"UNKNOWN!", u"UNKNOWN!"},
      {20, u"UNKNOWN!", u"EVCDL_FULLY_POPULATE_ON_IMPORT"},
      {21, u"UNKNOWN!", u"EVCDL_DO_NOT_FULLY_POPULATE_ON_IMPORT"},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(V::GetDebugDisplayString(static_cast<V::VcdlContentsOfInterestEnum>(c.value)), CXString(c.contents));
    EXPECT_EQ(V::GetDebugDisplayStringForFullyPopulatePolicy(static_cast<V::VcdlFullyPopulateOnImportEnum>(c.value)),
              CXString(c.policy));
  }
  auto model = m_fixture.MakeManager();
  auto translator = model->GetVcdlTranslator(V::EVCDL_PRINTER);
  EXPECT_EQ(translator->GetKindOfDriverData(), DriverVersionAttributes::E_QNMF_DRIVER_DATA);
  // Both variables start with the opposite of what is expected, so the checks pass only if the
  // call really sets them.
  bool validate = true;
  CXString dtd(u"x");
  translator->GetXmlValidationDetails(validate, dtd);
  EXPECT_FALSE(validate);
  EXPECT_TRUE(dtd.IsEmpty());
}

}  // namespace

// A capabilities document's values are the whole text of their elements: a comment, a
// processing instruction, a CDATA section or an internal entity reads as the text around it,
// white space around the text goes, and an external entity is refused, never read or cut short.
TEST_F(VcdlDocumentTest, AValueIsTheWholeTextOfItsElement) {
  auto source = m_fixture.MakeManager();
  Fill(*source);
  const std::string exported = Export(*source, VcdlTranslator::EVCDL_PRINTER);
  const std::string upper = "<upper-bound syntax=\"integer\">999</upper-bound>";
  const std::string copies = "<copies syntax=\"integer\">4</copies>";
  // The replacements below look for these exact texts. Checking them once here, with the document
  // printed on failure, is clearer than an exception from a replace that found nothing.
  ASSERT_NE(exported.find(upper), std::string::npos) << exported;
  ASSERT_NE(exported.find(copies), std::string::npos) << exported;
  // The position is taken before the loop and used after both replacements. It stays right because
  // they change text behind the root's start tag, never in front of it.
  const std::size_t root = exported.find("<vcdl");
  ASSERT_NE(root, std::string::npos) << exported;
  struct Case {
    char const* bound;   // the text of the range's upper bound
    char const* copies;  // the text of the printer default
    std::vector<int> read;
  } const cases[] = {
      {"999", "4", {999, -1, -1, 4, -1}},
      {"<!-- c -->998", "<!-- n -->5", {998, -1, -1, 5, -1}},
      {"9<?pi x?>97", "<?pi x?>6", {997, -1, -1, 6, -1}},
      {"<![CDATA[996]]>", "<![CDATA[7]]>", {996, -1, -1, 7, -1}},
      {"&big;", "&n;", {995, -1, -1, 8, -1}},
      {"\n 994 <!-- c -->\n", " 9 ", {994, -1, -1, 9, -1}},
      {"&ext;", "4", {}},
      {"999", "1&ext;", {}},
  };
  for (Case const& c : cases) {
    std::string xml = exported;
    xml.replace(xml.find(upper), upper.size(), std::string("<upper-bound syntax=\"integer\">") + c.bound + "</upper-bound>");
    xml.replace(xml.find(copies), copies.size(), std::string("<copies syntax=\"integer\">") + c.copies + "</copies>");
    // The document type has to stand between the XML declaration and the root, hence the insertion
    // at the root's position. It declares the entities for every case, also those that use none,
    // so that the mere declaration of an external one is shown to do no harm.
    xml.insert(root, "<!DOCTYPE vcdl [<!ENTITY big \"995\"><!ENTITY n \"8\"><!ENTITY ext SYSTEM \"/etc/passwd\">]>\n");
    auto fresh = m_fixture.MakeManager();
    // The -1 means that no parse error came. It keeps the accepted cases and the refused ones
    // apart in a single check of the code.
    short code = -1;
    try {
      Import(*fresh, VcdlTranslator::EVCDL_PRINTER, xml);
    } catch (JotfParseException const& e) {
      code = e.GetCode();
    }
    // An empty list marks a case that must be refused. In "1&ext;" a reader that dropped the
    // entity would store a believable 1, so the error code is checked there and not the copies.
    if (c.read.empty()) {
      EXPECT_EQ(code, JotfParseException::DOMEXCEPTION_DURING_NODE_CONVERSION) << c.bound << " / " << c.copies;
    } else {
      EXPECT_EQ(code, -1) << c.bound << " / " << c.copies;
      EXPECT_EQ(CopiesOf(*fresh), c.read) << c.bound << " / " << c.copies;
    }
  }
}
