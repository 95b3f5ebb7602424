// AttributeTranslatorForXml: what each kind of value writes and reads, the element order, the
// layout, the PJL form, the import's conversions and bounds, and its failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "../../../utilities/utilitiesdll/tests/OutsideTool.h"
#include "BytesValue.h"
#include "CapabilityIdWithContext.h"
#include "DateTimeValue.h"
#include "DimensionValue.h"
#include "JotfParseException.h"
#include "PagesServices.h"
#include "SpecialPagesSummaryItemList.h"
#include "TempRoot.h"
#include "TranslatorModel.h"
#include "XmlTestTranslator.h"
#include "XmlOutputEscapedZvtkBufferCallback.h"
#include "SortedXmlOutputAttributeComparator.h"
#include "IntegerValue.h"
#include "OptionValue.h"
#include "StringValue.h"
#include "ListOfAttributes.h"
#include "ListOfValues.h"
#include "ExceptionClasses.h"

namespace {

using namespace translator_model;
using xml_test::XmlTestTranslator;
using Xml = AttributeTranslatorForXml;

// Features and values of the driver's dictionaries that the cases use.
constexpr LONG kCopies = 43;           // integer
constexpr LONG kSides = 46;            // keyword
constexpr LONG kTwoSidedLong = 5421;
constexpr LONG kPageRanges = 60;       // set of ranges
constexpr LONG kFormsXShift = 75;      // dimension
constexpr LONG kJobName = 78;          // name
constexpr LONG kResolution = 94;       // resolution
constexpr LONG kMediaType = 175;       // keyword or name
constexpr LONG kStationery = 6800;
constexpr LONG kMediaCol = 210;        // collection
constexpr LONG kMediaColDatabase = 567;
constexpr LONG kOperations = 619;      // enum
constexpr LONG kJobPassword = 638;     // octet string
constexpr LONG kFormIdFallback = 720;  // boolean
constexpr LONG kCreatedAt = 836;       // date and time
constexpr LONG kPageOverrides = 199;
constexpr LONG kPages = 188;

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

/// A model with its translator.
struct Fixture {
  explicit Fixture(SettingsEnum instance = SETTINGS_CURRENT, SpecialPagesServices* pages = nullptr,
                   bool grouped = false)
      : model(instance),
        translator(model.Filter(FPE_ALL_FEATURES), model.creator, model.policies, model.upgrades, model.settings, pages,
                   grouped) {}
  Model model;
  XmlTestTranslator translator;
};

/// The document without its declaration and root element: what the settings wrote.
std::string Body(std::string const& xml) {
  const std::string open = "<tlm-test version=\"1\">";
  auto start = xml.find(open);
  auto end = xml.rfind("</tlm-test>");
  if (start == std::string::npos || end == std::string::npos) return "(no body) " + xml;
  return xml.substr(start + open.size(), end - start - open.size());
}

short ParseCodeOf(std::function<void()> const& body) {
  try {
    body();
  } catch (JotfParseException const& e) {
    return e.GetCode();
  }
  return -1;
}

bool XmllintAccepts(std::string const& xml) {
  char name[] = "/tmp/tlmxmlXXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return false;
  ::close(fd);
  std::ofstream(name, std::ios::binary) << xml;
  auto out = tlm::testing::RunTool({"xmllint", "--noout", "--nonet", name});
  std::remove(name);
  return out.has_value();
}

bool HaveXmllint() { return tlm::testing::RunTool({"xmllint", "--version"}).has_value(); }

struct KindCase {
  char const* what;
  SettingsEnum instance;
  std::function<void(Settings&)> set;
  char const* element;
};

std::vector<KindCase> const& KindCases() {
  static const std::vector<KindCase> cases = {
      {"option", SETTINGS_CURRENT, [](Settings& s) { s.SetOptionValue(Path({kSides}), V(kTwoSidedLong)); },
       "<sides syntax=\"keyword\">two-sided-long-edge</sides>"},
      {"integer", SETTINGS_CURRENT, [](Settings& s) { s.SetIntegerValue(Path({kCopies}), -3); },
       "<copies syntax=\"integer\">-3</copies>"},
      {"dimension", SETTINGS_CURRENT,
       [](Settings& s) { s.SetDimensionValue(Path({kFormsXShift}), Dimension(Number(1250), Dimension::HundredthsOfMMs)); },
       "<forms-x-image-shift syntax=\"integer\">1250</forms-x-image-shift>"},
      {"string, escaped and preserved", SETTINGS_CURRENT,
       [](Settings& s) { s.SetStringValue(Path({kJobName}), CXString(u" a&b <c> ")); },
       "<job-name syntax=\"name\" xml:space=\"preserve\"> a&amp;b &lt;c&gt; </job-name>"},
      {"boolean", SETTINGS_CURRENT, [](Settings& s) { s.SetBooleanValue(Path({kFormIdFallback}), true); },
       "<tlmd-device-excel-formid-fallback syntax=\"boolean\">true</tlmd-device-excel-formid-fallback>"},
      {"set of ranges", SETTINGS_CURRENT,
       [](Settings& s) {
         s.SetRangeValue(Path({kPageRanges, -1}), 9, 12);
         s.SetRangeValue(Path({kPageRanges, -2}), 1, 4);
       },
       "<page-ranges syntax=\"1setOf\"><value syntax=\"rangeOfInteger\"><lower-bound syntax=\"integer\">9</lower-bound>"
       "<upper-bound syntax=\"integer\">12</upper-bound></value><value syntax=\"rangeOfInteger\"><lower-bound "
       "syntax=\"integer\">1</lower-bound><upper-bound syntax=\"integer\">4</upper-bound></value></page-ranges>"},
      {"resolution", SETTINGS_CURRENT, [](Settings& s) { s.SetResolutionValue(Path({kResolution}), 600, 1200, 3); },
       "<printer-resolution syntax=\"resolution\"><cross-feed syntax=\"integer\">600</cross-feed><feed-direction "
       "syntax=\"integer\">1200</feed-direction><units syntax=\"integer\">3</units></printer-resolution>"},
      {"collection", SETTINGS_CURRENT,
       [](Settings& s) { s.SetOptionValue(Path({kMediaCol, kMediaType}), V(kStationery)); },
       "<media-col syntax=\"collection\"><media-type syntax=\"keyword\">stationery</media-type></media-col>"},
      {"bytes", SETTINGS_CURRENT,
       [](Settings& s) {
         ByteBuffer bytes;
         bytes.assign({0x00, 0xAB, 0x7F});
         s.SetAttributeValue(Path({kJobPassword}), std::make_unique<BytesValue>(bytes));
       },
       "<job-password syntax=\"octetString\">00AB7F</job-password>"},
      {"date and time", SETTINGS_CURRENT,
       [](Settings& s) {
         s.SetAttributeValue(Path({kCreatedAt}), std::make_unique<DateTimeValue>(UtcTime(CXString(u"2026-03-01T08:30:00Z"))));
       },
       "<date-time-at-creation syntax=\"dateTime\">2026-03-01T08:30:00Z</date-time-at-creation>"},
      {"capability: range", SETTINGS_CAPABILITIES,
       [](Settings& s) { s.SetRangeValue(CapabilityIdWithContext(Path({kCopies}), CAPTYPE_INT_RANGE), 1, 999); },
       "<copies syntax=\"rangeOfInteger\" type=\"range\"><lower-bound syntax=\"integer\">1</lower-bound><upper-bound "
       "syntax=\"integer\">999</upper-bound></copies>"},
      {"capability: range of dimension", SETTINGS_CAPABILITIES,
       [](Settings& s) {
         s.SetRangeOfDimensionValue(CapabilityIdWithContext(Path({kFormsXShift}), CAPTYPE_DIMENSION_RANGE),
                                    Dimension(Number(-500), Dimension::HundredthsOfMMs),
                                    Dimension(Number(500), Dimension::HundredthsOfMMs));
       },
       "<forms-x-image-shift syntax=\"rangeOfInteger\" type=\"dimension-range\"><lower-bound syntax=\"integer\">-500"
       "</lower-bound><upper-bound syntax=\"integer\">500</upper-bound></forms-x-image-shift>"},
      {"capability: supported values", SETTINGS_CAPABILITIES,
       [](Settings& s) {
         s.SetValueIdList(CapabilityIdWithContext(Path({kSides}), CAPTYPE_SUPPORTED_VALUES), {V(kTwoSidedLong), V(5420)});
       },
       "<sides syntax=\"1setOf\" type=\"values\"><value syntax=\"keyword\">one-sided</value><value "
       "syntax=\"keyword\">two-sided-long-edge</value></sides>"},
  };
  return cases;
}

TEST(AttributeTranslatorForXmlTest, EachKindOfValueWritesItsElementAndMakesTheRoundTrip) {
  const bool xmllint = HaveXmllint();
  for (KindCase const& c : KindCases()) {
    SCOPED_TRACE(c.what);
    std::string first;
    {
      Fixture source(c.instance);
      c.set(source.model.settings);
      first = source.translator.Export();
      EXPECT_EQ(Body(first), c.element);
      EXPECT_EQ(first.rfind(kDeclaration, 0), 0u) << first;
      if (xmllint) EXPECT_TRUE(XmllintAccepts(first)) << first;
    }
    Fixture target(c.instance);
    target.translator.Import(first);
    EXPECT_EQ(target.translator.Export(), first);
  }
}


// ---- Element order -------------------------------------------------------------------------------

Attribute Item(unsigned index, AttributeId const& named) {
  return Attribute(ListOfValuesItemId(index), OptionValue(named));
}

TEST(AttributeTranslatorForXmlTest, ElementOrder) {
  Model model;
  const Attribute copies(F(kCopies), IntegerValue(1));
  const Attribute sides(F(kSides), OptionValue(V(kTwoSidedLong)));
  const Attribute job(F(2), ListOfAttributes());
  auto capability = [](LONG feature, CapabilityTypeEnum type) { return Attribute(CapabilityId(static_cast<tagFeatureEnum>(feature), type), IntegerValue(0)); };
  struct Case {
    char const* what;
    Attribute a;
    Attribute b;
    bool aFirst;
    bool bFirst;
  } const cases[] = {
      {"names ascending", copies, sides, true, false},
      {"the job before every other, whatever its name", job, sides, true, false},
      {"a capability before its feature", capability(kCopies, CAPTYPE_INT_RANGE), copies, true, false},
      {"the feature never before its own capability", copies, capability(kCopies, CAPTYPE_ANY), false, true},
      {"features (24004) before required (24007)", capability(2, CAPTYPE_SUPPORTED_FEATURES),
       capability(2, CAPTYPE_REQUIRED_FEATURES), true, false},
      {"required (24007) before user-definable (24008)", capability(2, CAPTYPE_REQUIRED_FEATURES),
       capability(2, CAPTYPE_USER_DEFINABLE), true, false},
      {"user-definable (24008) before any (24001)", capability(2, CAPTYPE_USER_DEFINABLE), capability(2, CAPTYPE_ANY),
       true, false},
      {"other types by number", capability(2, CAPTYPE_ANY), capability(2, CAPTYPE_SUPPORTED_VALUES), true, false},
      // Keywords of enum features are numbers: "7" before "13", which text order would swap.
      {"enum keywords as numbers", Item(1, V(6251)), Item(0, V(6252)), true, false},
      {"keywords of other features as text", Item(1, V(5420)), Item(0, V(kTwoSidedLong)), true, false},
      {"equal values are one element", Item(0, V(5420)), Item(1, V(5420)), false, false},
      // A set mixing options that name features and options that name values keeps both.
      {"an option naming a feature before one naming a value", Item(1, F(kCopies)), Item(0, V(5420)), true, false},
      {"options naming features by name", Item(1, F(kCopies)), Item(0, F(kSides)), true, false},
      {"strings keep their list order", Attribute(ListOfValuesItemId(0), StringValue(CXString(u"b"))),
       Attribute(ListOfValuesItemId(1), StringValue(CXString(u"a"))), true, false},
      {"integers by value", Attribute(ListOfValuesItemId(0), IntegerValue(10)),
       Attribute(ListOfValuesItemId(1), IntegerValue(9)), false, true},
  };
  for (Case const& c : cases) {
    EXPECT_EQ(SortedXmlOutputAttributeComparator::LessThan(c.a, c.b), c.aFirst) << c.what;
    EXPECT_EQ(SortedXmlOutputAttributeComparator::LessThan(c.b, c.a), c.bFirst) << c.what;
  }
  EXPECT_THROW(SortedXmlOutputAttributeComparator::LessThan(Attribute(V(5420), IntegerValue(1)),
                                                            Attribute(V(5421), IntegerValue(1))),
               ExceptionInappropriateAttributeId);
}

TEST(AttributeTranslatorForXmlTest, SetsAreWrittenInElementOrderWithoutDuplicatesOfEqualValues) {
  struct Case {
    char const* what;
    LONG feature;
    std::function<void(ListOfValues&)> fill;
    char const* values;
  } const cases[] = {
      {"integers 3, 1, 3 as 1, 3", 148,
       [](ListOfValues& l) {
         for (LONG n : {3, 1, 3}) l.AddAttribute(std::make_unique<Attribute>(ListOfValuesItemId(static_cast<std::uint32_t>(l.GetSize())), IntegerValue(n)));
       },
       "<value syntax=\"integer\">1</value><value syntax=\"integer\">3</value>"},
      {"enum keywords 13, 7 as 7, 13", 144,
       [](ListOfValues& l) {
         l.AddAttribute(std::make_unique<Attribute>(ListOfValuesItemId(0), OptionValue(V(6252))));
         l.AddAttribute(std::make_unique<Attribute>(ListOfValuesItemId(1), OptionValue(V(6251))));
       },
       "<value syntax=\"enum\">7</value><value syntax=\"enum\">13</value>"},
      {"strings in order with their duplicates", 730,
       [](ListOfValues& l) {
         for (char16_t const* t : {u"b", u"a", u"b"})
           l.AddAttribute(std::make_unique<Attribute>(ListOfValuesItemId(static_cast<std::uint32_t>(l.GetSize())), StringValue(CXString(t))));
       },
       "<value syntax=\"text\" xml:space=\"preserve\">b</value><value syntax=\"text\" xml:space=\"preserve\">a</value>"
       "<value syntax=\"text\" xml:space=\"preserve\">b</value>"},
      {"options naming a feature and a value: both kept", 144,
       [](ListOfValues& l) {
         l.AddAttribute(std::make_unique<Attribute>(ListOfValuesItemId(0), OptionValue(V(6251))));
         l.AddAttribute(std::make_unique<Attribute>(ListOfValuesItemId(1), OptionValue(F(kCopies))));
       },
       "<value syntax=\"enum\">copies</value><value syntax=\"enum\">7</value>"},
  };
  for (Case const& c : cases) {
    Fixture f;
    auto list = std::make_unique<ListOfValues>();
    c.fill(*list);
    f.model.settings.SetAttributeValue(Path({c.feature}), std::move(list));
    const std::string body = Body(f.translator.Export());
    const std::string name = Utf8(F(c.feature).GetUniqueName());
    EXPECT_NE(body.find("<" + name + " syntax=\"1setOf\">" + c.values + "</" + name + ">"), std::string::npos)
        << c.what << ": " << body;
  }
}

// ---- Layout -----------------------------------------------------------------------------------

void PopulateNested(Settings& s) {
  s.SetIntegerValue(Path({kCopies}), 2);
  s.SetOptionValue(Path({kMediaCol, kMediaType}), V(kStationery));
  s.SetRangeValue(Path({kPageRanges, -1}), 1, 4);
}

TEST(AttributeTranslatorForXmlTest, LayoutOfFormattedAndUnformattedOutput) {
  struct Case {
    char const* what;
    bool populate;
    bool grouped;
    bool formatted;
    char const* body;  // after the declaration
  } const cases[] = {
      {"nested, formatted", true, false, true,
       "<tlm-test version=\"1\">\r\n"
       "\t<copies syntax=\"integer\">2</copies>\r\n"
       "\t<media-col syntax=\"collection\">\r\n"
       "\t\t<media-type syntax=\"keyword\">stationery</media-type>\r\n"
       "\t</media-col>\r\n"
       "\t<page-ranges syntax=\"1setOf\">\r\n"
       "\t\t<value syntax=\"rangeOfInteger\">\r\n"
       "\t\t\t<lower-bound syntax=\"integer\">1</lower-bound>\r\n"
       "\t\t\t<upper-bound syntax=\"integer\">4</upper-bound>\r\n"
       "\t\t</value>\r\n"
       "\t</page-ranges>\r\n"
       "</tlm-test>"},
      {"nested, unformatted", true, false, false,
       "<tlm-test version=\"1\"><copies syntax=\"integer\">2</copies><media-col syntax=\"collection\"><media-type "
       "syntax=\"keyword\">stationery</media-type></media-col><page-ranges syntax=\"1setOf\"><value "
       "syntax=\"rangeOfInteger\"><lower-bound syntax=\"integer\">1</lower-bound><upper-bound "
       "syntax=\"integer\">4</upper-bound></value></page-ranges></tlm-test>"},
      {"grouped, formatted", true, true, true,
       "<tlm-test version=\"1\">\r\n"
       "\t<group>\r\n"
       "\t\t<copies syntax=\"integer\">2</copies>\r\n"
       "\t\t<media-col syntax=\"collection\">\r\n"
       "\t\t\t<media-type syntax=\"keyword\">stationery</media-type>\r\n"
       "\t\t</media-col>\r\n"
       "\t\t<page-ranges syntax=\"1setOf\">\r\n"
       "\t\t\t<value syntax=\"rangeOfInteger\">\r\n"
       "\t\t\t\t<lower-bound syntax=\"integer\">1</lower-bound>\r\n"
       "\t\t\t\t<upper-bound syntax=\"integer\">4</upper-bound>\r\n"
       "\t\t\t</value>\r\n"
       "\t\t</page-ranges>\r\n"
       "\t</group>\r\n"
       "</tlm-test>"},
      {"empty, formatted: the root's end tag on its own line", false, false, true,
       "<tlm-test version=\"1\">\r\n</tlm-test>"},
      {"empty, unformatted", false, false, false, "<tlm-test version=\"1\"/>"},
  };
  for (Case const& c : cases) {
    Fixture f(SETTINGS_CURRENT, nullptr, c.grouped);
    if (c.populate) PopulateNested(f.model.settings);
    EXPECT_EQ(f.translator.Export(Xml::E_RAW_XML_OUTPUT, c.formatted), std::string(kDeclaration) + c.body) << c.what;
  }
}

// ---- The PJL form ------------------------------------------------------------------------------------

std::string Feed(std::string const& initial, std::vector<std::string> const& chunks) {
  ByteBuffer buffer;
  buffer.assign(initial.begin(), initial.end());
  XmlOutputEscapedZvtkBufferCallback callback(buffer);
  for (std::string const& chunk : chunks)
    callback.HandleOutput(reinterpret_cast<unsigned char const*>(chunk.data()), static_cast<unsigned long>(chunk.size()));
  callback.DoProcessingAtEndOfXmlOutput();
  return std::string(buffer.begin(), buffer.end());
}

TEST(AttributeTranslatorForXmlTest, PjlCallbackPrefixesEveryLine) {
  struct Case {
    char const* what;
    std::string initial;
    std::vector<std::string> chunks;
    std::string expected;
  } const cases[] = {
      {"two lines into an empty buffer", "", {"<a>\r\n<b/>"}, "@PJL ZVTK <a>\r\n@PJL ZVTK <b/>\r\n"},
      {"a buffer holding bytes: no first prefix", "X", {"<a>\r\n<b/>"}, "X<a>\r\n@PJL ZVTK <b/>\r\n"},
      {"a CR LF split between two chunks", "", {"<a>\r", "\n<b/>"}, "@PJL ZVTK <a>\r\n@PJL ZVTK <b/>\r\n"},
      {"a chunk of the LF alone", "", {"<a>\r", "\n", "<b/>"}, "@PJL ZVTK <a>\r\n@PJL ZVTK <b/>\r\n"},
      {"a lone CR stays", "", {"<a>\r", "<b/>"}, "@PJL ZVTK <a>\r<b/>\r\n"},
      {"empty chunks do nothing", "", {"", "<a/>", ""}, "@PJL ZVTK <a/>\r\n"},
  };
  for (Case const& c : cases) EXPECT_EQ(Feed(c.initial, c.chunks), c.expected) << c.what;
}

/// The document inside a PJL export: each line without its prefix; empty when a line has none.
std::string WithoutPrefixes(std::string const& pjl, std::string* unprefixed) {
  std::string xml;
  std::size_t start = 0;
  while (start < pjl.size()) {
    std::size_t end = pjl.find("\r\n", start);
    if (end == std::string::npos) end = pjl.size();
    std::string line = pjl.substr(start, end - start);
    if (line.rfind("@PJL ZVTK ", 0) != 0 || line.find_first_of("\r\n") != std::string::npos) {
      if (unprefixed) *unprefixed = line;
      return std::string();
    }
    if (!xml.empty()) xml += "\r\n";
    xml += line.substr(10);
    start = end + 2;
  }
  return xml;
}

TEST(AttributeTranslatorForXmlTest, PjlExportPrefixesEveryLineAndImportsToTheSameTree) {
  const char16_t* const names[] = {u"quarterly\n@PJL SET COPIES=99", u"lone\rcarriage return", u"plain"};
  for (char16_t const* name : names) {
    for (bool formatted : {true, false}) {
      std::string pjl, raw, plain;
      {
        Fixture f;
        PopulateNested(f.model.settings);
        f.model.settings.SetStringValue(Path({kJobName}), CXString(name));
        pjl = f.translator.Export(Xml::E_EACH_LINE_STARTS_WITH_ZVTK_PJL_COMMENT, formatted);
        raw = f.translator.Export(Xml::E_RAW_XML_OUTPUT, formatted);
        plain = f.translator.Export();
      }
      ASSERT_GE(pjl.size(), 2u);
      EXPECT_EQ(pjl.substr(pjl.size() - 2), "\r\n");
      std::string unprefixed;
      const std::string xml = WithoutPrefixes(pjl.substr(0, pjl.size() - 2), &unprefixed);
      ASSERT_FALSE(xml.empty()) << "a line without prefix: " << unprefixed;
      EXPECT_EQ(xml, raw);
      if (HaveXmllint()) EXPECT_TRUE(XmllintAccepts(xml));
      Fixture target;
      target.translator.Import(xml);
      CXString read;
      EXPECT_EQ(target.model.settings.GetStringValue(Path({kJobName}), read), Settings::SETTING_SPECIFIED);
      EXPECT_EQ(Utf8(read), Utf8(CXString(name)));
      EXPECT_EQ(target.translator.Export(), plain);
    }
  }
}

TEST(AttributeTranslatorForXmlTest, CharactersXmlCannotCarryAreDropped) {
  Fixture f;
  f.model.settings.SetStringValue(Path({kJobName}), CXString(u"a\x01" u"b\xFFFF" u"c\xD800" u"d"));
  const std::string xml = f.translator.Export();
  EXPECT_EQ(Body(xml), "<job-name syntax=\"name\" xml:space=\"preserve\">abcd</job-name>");
  if (HaveXmllint()) EXPECT_TRUE(XmllintAccepts(xml));
}

}  // namespace
