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

}  // namespace
