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
#include "ExceptionItem.h"
#include "ExceptionSummaryItem.h"
#include "RangeOfInteger.h"
#include "JotfParseException.h"
#include "SpecialPagesServices.h"
#include "SpecialPagesSummaryItemList.h"
#include "TempRoot.h"
#include "TranslatorModel.h"
#include "XmlTestTranslator.h"
#include "../../datamodeldll/manager/tests/featurerefs/FeatureRefModel.h"
#include "../../datamodeldll/settings/tests/RecordingObserver.h"
#include <algorithm>
#include "XmlOutputEscapedZvtkBufferCallback.h"
#include "SortedXmlOutputAttributeComparator.h"
#include "IntegerValue.h"
#include "OptionValue.h"
#include "PageSizeValue.h"
#include <filesystem>
#include <iterator>
#include <sys/stat.h>
#include "ResolutionValue.h"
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
// Exported as two-sided-long-edge. Its neighbour 5420 is exported as one-sided, so text order puts
// 5420 first; the sorting cases below rely on that.
constexpr LONG kTwoSidedLong = 5421;
// Items of a set are addressed by negative positions in a path: -1 is the first range, -2 the
// second.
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
// This constant and the three after it serve the special pages test, which stores one page
// exception and one insert through them.
constexpr LONG kPageOverrides = 199;
constexpr LONG kPages = 188;
constexpr LONG kInsertCount = 190;
constexpr LONG kInsertSheet = 200;

// The declaration ends in CR LF even when the rest of the document is written without line breaks,
// so the layout cases put it before both forms.
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

/// A model with its translator.
struct Fixture {
  // The filter passes all features, so a setting a case stores is not held back by its kind.
  // Without a pages argument the translator gets a null pointer and writes special pages as they
  // are stored.
  explicit Fixture(SettingsEnum instance = SETTINGS_CURRENT, SpecialPagesServices* pages = nullptr,
                   bool grouped = false)
      : model(instance),
        translator(model.Filter(FPE_ALL_FEATURES), model.creator, model.policies, model.upgrades, model.settings, pages,
                   grouped) {}
  // Has to stay declared before the translator: members are initialized in declaration order, and
  // the translator is constructed from the model's filter, policies, upgrades and settings.
  Model model;
  XmlTestTranslator translator;
};

/// The document without its declaration and root element: what the settings wrote.
std::string Body(std::string const& xml) {
  // A root without content is written as one self-closing tag, which does not contain this text.
  // Body then returns "(no body) " and the whole document, so an unexpectedly empty export shows
  // up in full in the failure, and the test of empty lists compares against exactly that form.
  const std::string open = "<tlm-test version=\"1\">";
  auto start = xml.find(open);
  auto end = xml.rfind("</tlm-test>");
  if (start == std::string::npos || end == std::string::npos) return "(no body) " + xml;
  return xml.substr(start + open.size(), end - start - open.size());
}

// Runs the body and turns its outcome into a number the case tables can hold: the parse code when
// a JotfParseException is thrown, -1 when nothing is thrown. An exception of another type is not
// caught here, so it fails the test instead of passing for a code.
short ParseCodeOf(std::function<void()> const& body) {
  try {
    body();
  } catch (JotfParseException const& e) {
    return e.GetCode();
  }
  return -1;
}

// Asks an independent parser whether the text is well-formed, through a temporary file that is
// removed again whatever the verdict. A temporary file that can't be created also counts as false,
// so a failed expectation here need not mean bad XML.
bool XmllintAccepts(std::string const& xml) {
  // mkstemp overwrites the six X characters with the name it picked, so this has to be a writable
  // array and not a pointer to a literal.
  char name[] = "/tmp/tlmxmlXXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return false;
  ::close(fd);
  // The stream is a temporary that is destroyed at the end of this statement, which flushes and
  // closes the file before the tool opens it. A named stream would still hold unwritten bytes when
  // xmllint starts.
  std::ofstream(name, std::ios::binary) << xml;
  auto out = tlm::testing::RunTool({"xmllint", "--noout", "--nonet", name});
  std::remove(name);
  return out.has_value();
}

// Lets the tests leave out the xmllint checks on a machine without the tool; the comparisons
// against expected text run there all the same. Each call starts a process, which is why the round
// trip test keeps the answer in a variable outside its loop.
bool HaveXmllint() { return tlm::testing::RunTool({"xmllint", "--version"}).has_value(); }

// One stored setting and the exact text it is exported as. The instance matters because
// capabilities carry a type attribute that plain settings lack: copies is an integer in the
// current settings and a rangeOfInteger of type "range" among the capabilities.
struct KindCase {
  char const* what;
  SettingsEnum instance;
  std::function<void(Settings&)> set;
  char const* element;
};

// The table is a local static, built on the first call and shared afterwards. The setters capture
// nothing, so each case can be applied to a fresh fixture.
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
         // The higher range goes in first and comes out first: 9 to 12, then 1 to 4. Ranges keep
         // their place in the list and are not sorted by their bounds.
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
         // The leading zero byte shows that the length comes from the buffer and not from a
         // terminator. Each byte becomes two upper-case hex digits, so the three bytes give
         // 00AB7F.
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
         // Dimensions are written as a plain count of hundredths of a millimetre with no unit, so
         // -500 stands for minus 5 mm. Only the dimension-range type tells this element from a
         // range of integers.
         s.SetRangeOfDimensionValue(CapabilityIdWithContext(Path({kFormsXShift}), CAPTYPE_DIMENSION_RANGE),
                                    Dimension(Number(-500), Dimension::HundredthsOfMMs),
                                    Dimension(Number(500), Dimension::HundredthsOfMMs));
       },
       "<forms-x-image-shift syntax=\"rangeOfInteger\" type=\"dimension-range\"><lower-bound syntax=\"integer\">-500"
       "</lower-bound><upper-bound syntax=\"integer\">500</upper-bound></forms-x-image-shift>"},
      {"capability: supported values", SETTINGS_CAPABILITIES,
       [](Settings& s) {
         // The values are given in the reverse of the order expected: keywords of this feature are
         // sorted as text, which puts one-sided before two-sided-long-edge.
         s.SetValueIdList(CapabilityIdWithContext(Path({kSides}), CAPTYPE_SUPPORTED_VALUES), {V(kTwoSidedLong), V(5420)});
       },
       "<sides syntax=\"1setOf\" type=\"values\"><value syntax=\"keyword\">one-sided</value><value "
       "syntax=\"keyword\">two-sided-long-edge</value></sides>"},
  };
  return cases;
}

// Checks the written text first and the reading second. The second half imports that text into
// empty settings and exports again; a value that is lost, retyped or moved on the way in makes the
// two texts differ.
TEST(AttributeTranslatorForXmlTest, EachKindOfValueWritesItsElementAndMakesTheRoundTrip) {
  const bool xmllint = HaveXmllint();
  for (KindCase const& c : KindCases()) {
    SCOPED_TRACE(c.what);
    std::string first;
    {
      // The source lives in its own block, so it is gone before the target is built and the
      // exported text is what links the two.
      Fixture source(c.instance);
      c.set(source.model.settings);
      first = source.translator.Export();
      EXPECT_EQ(Body(first), c.element);
      // A search backwards from position 0 can match only at the start, which makes this a test
      // for the prefix.
      EXPECT_EQ(first.rfind(kDeclaration, 0), 0u) << first;
      if (xmllint) {
        EXPECT_TRUE(XmllintAccepts(first)) << first;
      }
    }
    Fixture target(c.instance);
    target.translator.Import(first);
    EXPECT_EQ(target.translator.Export(), first);
  }
}


// ---- Element order -------------------------------------------------------------------------------

Attribute Item(unsigned index, AttributeId const& named) {
  // An option stored at a chosen list position. The parameter is the base type of ids, so the same
  // helper builds options naming values and options naming features, which the order treats
  // differently.
  return Attribute(ListOfValuesItemId(index), OptionValue(named));
}

// Fixes the order in which sibling elements are written. The job comes first, then names
// ascending, with a capability ahead of the feature it belongs to. Capability types of one feature
// go 24004, 24007, 24008, and the remaining types follow by number, so 24001 comes after 24008
// despite being smaller.
TEST(AttributeTranslatorForXmlTest, ElementOrder) {
  Model model;
  const Attribute copies(F(kCopies), IntegerValue(1));
  const Attribute sides(F(kSides), OptionValue(V(kTwoSidedLong)));
  const Attribute job(F(2), ListOfAttributes());
  // The value 0 is filler: these pairs differ in the id alone, by feature or by capability type.
  auto capability = [](LONG feature, CapabilityTypeEnum type) { return Attribute(CapabilityId(static_cast<tagFeatureEnum>(feature), type), IntegerValue(0)); };
  // Both directions are stated because one answer cannot tell "after" from "equal". False in both
  // directions means the two count as the same element, as with two options of value 5420 at
  // different positions; a set then writes one of them.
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
    // Calling the comparison both ways also guards what sorting requires of it: it must not claim
    // that each of two elements precedes the other. For the integers 10 and 9 the first call gives
    // false and the second true.
    EXPECT_EQ(SortedXmlOutputAttributeComparator::LessThan(c.a, c.b), c.aFirst) << c.what;
    EXPECT_EQ(SortedXmlOutputAttributeComparator::LessThan(c.b, c.a), c.bFirst) << c.what;
  }
  // Elements are ordered by a feature, a capability or a list position. An attribute identified by
  // a value has no place in that order and is refused with an exception rather than sorted
  // arbitrarily.
  EXPECT_THROW(SortedXmlOutputAttributeComparator::LessThan(Attribute(V(5420), IntegerValue(1)),
                                                            Attribute(V(5421), IntegerValue(1))),
               ExceptionInappropriateAttributeId);
}

// The order tested pair by pair above, now seen through a whole export: sorting may reorder a set
// and drops items that compare equal, while strings compare by position and so keep both their
// order and their repeats.
TEST(AttributeTranslatorForXmlTest, SetsAreWrittenInElementOrderWithoutDuplicatesOfEqualValues) {
  struct Case {
    char const* what;
    LONG feature;
    std::function<void(ListOfValues&)> fill;
    // The items alone; the enclosing 1setOf element is added in the loop from the feature's own
    // name.
    char const* values;
  } const cases[] = {
      {"integers 3, 1, 3 as 1, 3", 148,
       [](ListOfValues& l) {
         // The current size serves as the next position, so the items get 0, 1 and 2 as the list
         // grows. The two 3s differ in position but are equal by value, and one of them is
         // written.
         for (LONG n : {3, 1, 3}) l.AddAttribute(std::make_unique<Attribute>(ListOfValuesItemId(static_cast<std::uint32_t>(l.GetSize())), IntegerValue(n)));
       },
       "<value syntax=\"integer\">1</value><value syntax=\"integer\">3</value>"},
      {"enum keywords 13, 7 as 7, 13", 144,
       [](ListOfValues& l) {
         // Value 6252 is written as 13 and 6251 as 7. They go in as 13, 7; text order would leave
         // them so, because "1" sorts before "7", while numeric order swaps them.
         l.AddAttribute(std::make_unique<Attribute>(ListOfValuesItemId(0), OptionValue(V(6252))));
         l.AddAttribute(std::make_unique<Attribute>(ListOfValuesItemId(1), OptionValue(V(6251))));
       },
       "<value syntax=\"enum\">7</value><value syntax=\"enum\">13</value>"},
      {"strings in order with their duplicates", 730,
       [](ListOfValues& l) {
         // Three strings, one of them repeated. Sorting or dropping repeats would change what a
         // list of texts says, so b, a, b has to come out unchanged.
         for (char16_t const* t : {u"b", u"a", u"b"})
           l.AddAttribute(std::make_unique<Attribute>(ListOfValuesItemId(static_cast<std::uint32_t>(l.GetSize())), StringValue(CXString(t))));
       },
       "<value syntax=\"text\" xml:space=\"preserve\">b</value><value syntax=\"text\" xml:space=\"preserve\">a</value>"
       "<value syntax=\"text\" xml:space=\"preserve\">b</value>"},
      {"options naming a feature and a value: both kept", 144,
       [](ListOfValues& l) {
         // The option naming a value is stored first, yet the one naming a feature is written
         // first, under its feature name. The two are different elements, so neither displaces the
         // other.
         l.AddAttribute(std::make_unique<Attribute>(ListOfValuesItemId(0), OptionValue(V(6251))));
         l.AddAttribute(std::make_unique<Attribute>(ListOfValuesItemId(1), OptionValue(F(kCopies))));
       },
       "<value syntax=\"enum\">copies</value><value syntax=\"enum\">7</value>"},
  };
  for (Case const& c : cases) {
    Fixture f;
    auto list = std::make_unique<ListOfValues>();
    c.fill(*list);
    // The settings take ownership of the list here; it can't be used afterwards.
    f.model.settings.SetAttributeValue(Path({c.feature}), std::move(list));
    const std::string body = Body(f.translator.Export());
    const std::string name = Utf8(F(c.feature).GetUniqueName());
    // A search instead of a comparison of the whole body, so that the case depends on this one
    // element and not on what else may be exported beside it.
    EXPECT_NE(body.find("<" + name + " syntax=\"1setOf\">" + c.values + "</" + name + ">"), std::string::npos)
        << c.what << ": " << body;
  }
}

// The value table names a second owner of the orientation values that the feature table lacks:
// sorting them asked that owner for its syntax and ended the export.
TEST(AttributeTranslatorForXmlTest, ValuesNamingAnOwnerTheDictionaryLacksAreSortedAndWritten) {
  Fixture f(SETTINGS_CAPABILITIES);
  // Portrait is stored before landscape and the export has to swap them, since ms-landscape sorts
  // before ms-portrait. That shows the values were really compared and not just passed through in
  // list order.
  constexpr LONG kOrientation = 3, kPortrait = 5010, kLandscape = 5011;
  auto list = std::make_unique<ListOfValues>();
  list->AddAttribute(std::make_unique<Attribute>(ListOfValuesItemId(0), OptionValue(V(kPortrait))));
  list->AddAttribute(std::make_unique<Attribute>(ListOfValuesItemId(1), OptionValue(V(kLandscape))));
  f.model.settings.SetAttributeValue(CapabilityIdWithContext(Path({kOrientation}), CAPTYPE_SUPPORTED_VALUES),
                                     std::move(list));
  const std::string body = Body(f.translator.Export());
  EXPECT_NE(body.find("<value syntax=\"keyword\">ms-landscape</value><value syntax=\"keyword\">ms-portrait</value>"),
            std::string::npos)
      << body;
}

// ---- Layout -----------------------------------------------------------------------------------

void PopulateNested(Settings& s) {
  // One plain value, one collection and one set of ranges, which gives elements one, two and three
  // levels below the root. The layout, PJL and file tests share it, so a change here changes the
  // literal documents they expect.
  s.SetIntegerValue(Path({kCopies}), 2);
  s.SetOptionValue(Path({kMediaCol, kMediaType}), V(kStationery));
  s.SetRangeValue(Path({kPageRanges, -1}), 1, 4);
}

// Compares whole documents, because line ends and indents are the subject. Formatted output breaks
// lines with CR LF, indents by one tab per level and has no line end after the root. Grouping adds
// a level around the settings without changing the elements inside it.
TEST(AttributeTranslatorForXmlTest, LayoutOfFormattedAndUnformattedOutput) {
  struct Case {
    // Label for the failure message; the three flags after it choose content, grouping and line
    // breaks independently.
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
    // Without this call the settings stay empty, and the root differs between the two layouts: a
    // start and an end tag on separate lines when formatted, one self-closing tag when not.
    if (c.populate) PopulateNested(f.model.settings);
    EXPECT_EQ(f.translator.Export(Xml::E_RAW_XML_OUTPUT, c.formatted), std::string(kDeclaration) + c.body) << c.what;
  }
}

TEST(AttributeTranslatorForXmlTest, UnspecifiedValuesAreWrittenOnlyUnderAFilterPassingEverySetting) {
  Model model;
  model.settings.SetIntegerValue(Path({kCopies}), 2);
  // Clears the mark on the stored value in place. The 2 itself is still there, so what the two
  // exports below write depends on their filters alone.
  model.settings.GetRootList()->FindAttribute(F(kCopies))->GetValue()->SetIsSpecified(false);
  XmlTestTranslator saved(model.Filter(FPE_SAVED_SETTINGS_FEATURES), model.creator, model.policies, model.upgrades,
                          model.settings);
  // The filter for saved settings drops the unspecified value, which leaves an empty root.
  EXPECT_EQ(saved.Export(Xml::E_RAW_XML_OUTPUT, true), std::string(kDeclaration) + "<tlm-test version=\"1\">\r\n</tlm-test>");
  XmlTestTranslator all(model.Filter(FPE_ALL_FEATURES), model.creator, model.policies, model.upgrades, model.settings);
  EXPECT_EQ(Body(all.Export()), "<copies syntax=\"integer\">2</copies>");
}

// The same two empty values are exported with both permissions on and then both off. When not
// allowed, the elements are left out altogether, and the root that remains is self-closing.
TEST(AttributeTranslatorForXmlTest, EmptyListsAndStringsAreWrittenOnlyWhereTheTranslatorAllowsThem) {
  for (bool allowed : {true, false}) {
    Fixture f;
    f.model.settings.SetStringValue(Path({kJobName}), CXString());
    f.model.settings.SetAttributeValue(Path({kMediaCol}), std::make_unique<ListOfAttributes>());
    // These switches belong to the test's translator, not to the settings, so they have to be set
    // before the export and last as long as the fixture.
    f.translator.allowEmptyLists = allowed;
    f.translator.allowEmptyStrings = allowed;
    EXPECT_EQ(Body(f.translator.Export()),
              allowed ? "<job-name syntax=\"name\" xml:space=\"preserve\"></job-name><media-col syntax=\"collection\"/>"
                      : "(no body) " + std::string(kDeclaration) + "<tlm-test version=\"1\"/>")
        << allowed;
  }
}

// ---- The PJL form ------------------------------------------------------------------------------------

std::string Feed(std::string const& initial, std::vector<std::string> const& chunks) {
  // The buffer gets its initial bytes before the callback is built on it, because the callback
  // treats an empty buffer and a filled one differently at the first line. The pieces are then
  // delivered one by one, as a serializer would hand them over.
  ByteBuffer buffer;
  buffer.assign(initial.begin(), initial.end());
  XmlOutputEscapedZvtkBufferCallback callback(buffer);
  for (std::string const& chunk : chunks)
    callback.HandleOutput(reinterpret_cast<unsigned char const*>(chunk.data()), static_cast<unsigned long>(chunk.size()));
  // Supplies the last CR LF: the single piece <a/> comes out with a line end it did not have.
  // Without this call the last line would stay open.
  callback.DoProcessingAtEndOfXmlOutput();
  return std::string(buffer.begin(), buffer.end());
}

// The pieces are cut where the callback has to remember something between calls. A CR at the end
// of one piece is half a line end if the next starts with LF, and an ordinary character otherwise,
// so the prefix can be decided only when the next piece arrives.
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
  // Undoes the PJL form as strictly as it can: lines are split at CR LF alone, and each has to
  // start with the prefix. On the first line that fails it returns an empty string and hands that
  // line back through the optional pointer.
  std::string xml;
  std::size_t start = 0;
  while (start < pjl.size()) {
    std::size_t end = pjl.find("\r\n", start);
    if (end == std::string::npos) end = pjl.size();
    std::string line = pjl.substr(start, end - start);
    // The second condition catches a single CR or LF left inside a line. A reader that ends lines
    // at either one would see a line without prefix there, although the split at CR LF does not.
    if (line.rfind("@PJL ZVTK ", 0) != 0 || line.find_first_of("\r\n") != std::string::npos) {
      if (unprefixed) *unprefixed = line;
      return std::string();
    }
    if (!xml.empty()) xml += "\r\n";
    // Ten is the length of "@PJL ZVTK " with its trailing blank.
    xml += line.substr(10);
    // On a last line without CR LF this goes two past the end, which simply ends the loop.
    start = end + 2;
  }
  return xml;
}

// Covers the whole path: export with prefixes, strip them, compare with the raw export of the same
// layout, then import. The stripped text must equal the raw one byte for byte, so the prefixes are
// the only difference besides the final line end.
TEST(AttributeTranslatorForXmlTest, PjlExportPrefixesEveryLineAndImportsToTheSameTree) {
  // Names that contain line breaks themselves. Written literally, the text after the LF in the
  // first name would begin a line of its own without a prefix, and a literal CR would be read back
  // as LF, since XML parsers normalize line ends.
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
        // Taken with the default arguments, for comparison with the target's export at the end
        // whatever layout this round uses.
        plain = f.translator.Export();
      }
      ASSERT_GE(pjl.size(), 2u);
      EXPECT_EQ(pjl.substr(pjl.size() - 2), "\r\n");
      std::string unprefixed;
      const std::string xml = WithoutPrefixes(pjl.substr(0, pjl.size() - 2), &unprefixed);
      ASSERT_FALSE(xml.empty()) << "a line without prefix: " << unprefixed;
      EXPECT_EQ(xml, raw);
      if (HaveXmllint()) {
        EXPECT_TRUE(XmllintAccepts(xml));
      }
      Fixture target;
      target.translator.Import(xml);
      CXString read;
      EXPECT_EQ(target.model.settings.GetStringValue(Path({kJobName}), read), Settings::SETTING_SPECIFIED);
      // The name has to return with its own CR or LF. Together with the check on prefixes this
      // means the break is neither written literally nor lost.
      EXPECT_EQ(Utf8(read), Utf8(CXString(name)));
      EXPECT_EQ(target.translator.Export(), plain);
    }
  }
}

TEST(AttributeTranslatorForXmlTest, CharactersXmlCannotCarryAreDropped) {
  Fixture f;
  // The literal is cut into pieces because a hex escape takes in all hex digits that follow: \x01b
  // would be one character, not the control character and a b. The three characters are a control
  // character, a noncharacter and half of a surrogate pair, none of which XML 1.0 allows.
  f.model.settings.SetStringValue(Path({kJobName}), CXString(u"a\x01" u"b\xFFFF" u"c\xD800" u"d"));
  const std::string xml = f.translator.Export();
  EXPECT_EQ(Body(xml), "<job-name syntax=\"name\" xml:space=\"preserve\">abcd</job-name>");
  if (HaveXmllint()) {
    EXPECT_TRUE(XmllintAccepts(xml));
  }
}


// ---- Import ------------------------------------------------------------------------------------

std::string Document(std::string const& body) { return std::string(kDeclaration) + "<tlm-test version=\"1\">" + body + "</tlm-test>"; }

// This reader and those after it turn a setting into text, with "unset" when nothing was imported.
// That lets one table hold expectations for settings of different types, and keeps a stored 0
// apart from no value.
std::string IntegerOf(Settings& s, SettingIdWithContext const& path) {
  int value = 0;
  return s.GetIntegerValue(path, value) == Settings::SETTING_SPECIFIED ? std::to_string(value) : "unset";
}
// The quotes make blanks at the ends visible and distinguish an empty string, shown as two quotes,
// from a setting that was not set.
std::string TextOf(Settings& s, SettingIdWithContext const& path) {
  CXString value;
  return s.GetStringValue(path, value) == Settings::SETTING_SPECIFIED ? "'" + Utf8(value) + "'" : "unset";
}
std::string BooleanOf(Settings& s, SettingIdWithContext const& path) {
  bool value = false;
  return s.GetBooleanValue(path, value) == Settings::SETTING_SPECIFIED ? (value ? "true" : "false") : "unset";
}
std::string OptionOf(Settings& s, SettingIdWithContext const& path) {
  ValueId value;
  return s.GetOptionValue(path, value) == Settings::SETTING_SPECIFIED ? Utf8(value.GetAsCpssString()) : "unset";
}
std::string RangeOf(Settings& s, SettingIdWithContext const& path) {
  int low = 0, high = 0;
  return s.GetRangeValue(path, low, high) == Settings::SETTING_SPECIFIED ? std::to_string(low) + "-" + std::to_string(high)
                                                                         : "unset";
}
// Reads the value as a copy and checks its type before the cast; a setting that holds some other
// kind of value is reported as unset instead of being misread.
std::string ResolutionOf(Settings& s, SettingIdWithContext const& path) {
  int state = 0;
  std::unique_ptr<AttributeValue> value = s.GetAttributeValueCopy(path, state);
  if (state != Settings::SETTING_SPECIFIED || !value || value->GetAttributeValueType() != AttributeValue::AVTE_RESOLUTION)
    return "unset";
  auto const& r = static_cast<ResolutionValue const&>(*value);
  return std::to_string(r.GetCrossFeed()) + "x" + std::to_string(r.GetFeedDirection()) + "/" + std::to_string(r.GetUnits());
}

// A null bound leaves its element out completely, which is different from an element without text.
// The import reads a missing lower bound as 0, so null and "5" give 0-5.
std::string Range(char const* lower, char const* upper) {
  std::string body = "<value syntax=\"rangeOfInteger\">";
  if (lower) body += std::string("<lower-bound syntax=\"integer\">") + lower + "</lower-bound>";
  if (upper) body += std::string("<upper-bound syntax=\"integer\">") + upper + "</upper-bound>";
  return "<page-ranges syntax=\"1setOf\">" + body + "</value></page-ranges>";
}

// Only the units vary. The two directions differ, 600 and 300, so a swap of them would show in the
// result.
std::string Resolution(char const* units) {
  return std::string("<printer-resolution syntax=\"resolution\"><cross-feed syntax=\"integer\">600</cross-feed>"
                     "<feed-direction syntax=\"integer\">300</feed-direction><units syntax=\"integer\">") +
         units + "</units></printer-resolution>";
}

// Pins down what the import tolerates. A value it can convert is converted: "2.0" becomes 2, the
// bounds 9 and 3 are put in order, units 7 become 3. A value or element it can't place is skipped
// without an exception, and reading goes on with the next one.
TEST(AttributeTranslatorForXmlTest, ImportReadsEachElementAsTheSyntaxAndTheSettingSay) {
  using Read = std::function<std::string(Settings&)>;
  const Read copies = [](Settings& s) { return IntegerOf(s, Path({kCopies})); };
  const Read jobName = [](Settings& s) { return TextOf(s, Path({kJobName})); };
  const Read fallback = [](Settings& s) { return BooleanOf(s, Path({kFormIdFallback})); };
  const Read sides = [](Settings& s) { return OptionOf(s, Path({kSides})); };
  const Read mediaType = [](Settings& s) { return OptionOf(s, Path({kMediaCol, kMediaType})); };
  const Read range = [](Settings& s) { return RangeOf(s, Path({kPageRanges, -1})); };
  const Read resolution = [](Settings& s) { return ResolutionOf(s, Path({kResolution})); };
  // The element says "integer", but the setting is a dimension, and the setting decides: the
  // number is read as hundredths of a millimetre and read back here as a dimension.
  const Read shift = [](Settings& s) {
    Dimension d;
    return s.GetDimensionValue(Path({kFormsXShift}), d) == Settings::SETTING_SPECIFIED
               ? Utf8(DimensionValue::GetDimensionCpssString(d))
               : "unset";
  };
  struct Case {
    char const* what;
    // The elements below the root. The limits are tried close to the edge where it counts:
    // -2147483648 is the smallest 32-bit integer and is stored, while the range bound 4294967296,
    // which is 2 to the power 32, makes the range be skipped and not wrapped to 0.
    std::string body;
    Read read;
    std::string expected;
  } const cases[] = {
      {"integer", "<copies syntax=\"integer\"> 7 </copies>", copies, "7"},
      {"\"2.0\" reads as 2", "<copies syntax=\"integer\">2.0</copies>", copies, "2"},
      {"an integer beyond 32 bits is skipped", "<copies syntax=\"integer\">99999999999</copies>", copies, "unset"},
      {"the smallest 32-bit integer fits", "<copies syntax=\"integer\">-2147483648</copies>", copies, "-2147483648"},
      {"\"integer\" of a dimension setting is a dimension", "<forms-x-image-shift syntax=\"integer\">1250</forms-x-image-shift>",
       shift, "1250"},
      {"keyword of an option setting", "<sides syntax=\"keyword\">two-sided-long-edge</sides>", sides,
       "two-sided-long-edge"},
      {"keyword inside a collection", "<media-col syntax=\"collection\"><media-type syntax=\"keyword\">stationery</media-type></media-col>",
       mediaType, "stationery"},
      {"name trimmed", "<job-name syntax=\"name\">  memo  </job-name>", jobName, "'memo'"},
      {"name with xml:space preserve keeps its blanks", "<job-name syntax=\"name\" xml:space=\"preserve\">  memo  </job-name>",
       jobName, "'  memo  '"},
      {"\"yes\" is true", "<tlmd-device-excel-formid-fallback syntax=\"boolean\">yes</tlmd-device-excel-formid-fallback>",
       fallback, "true"},
      {"\"TRUE\" is true", "<tlmd-device-excel-formid-fallback syntax=\"boolean\">TRUE</tlmd-device-excel-formid-fallback>",
       fallback, "true"},
      {"\"1\" is true", "<tlmd-device-excel-formid-fallback syntax=\"boolean\">1</tlmd-device-excel-formid-fallback>",
       fallback, "true"},
      {"\"no\" is false", "<tlmd-device-excel-formid-fallback syntax=\"boolean\">no</tlmd-device-excel-formid-fallback>",
       fallback, "false"},
      {"\"0\" is false", "<tlmd-device-excel-formid-fallback syntax=\"boolean\">0</tlmd-device-excel-formid-fallback>",
       fallback, "false"},
      {"a range", Range("1", "4"), range, "1-4"},
      {"swapped bounds", Range("9", "3"), range, "3-9"},
      {"a missing bound reads as 0", Range(nullptr, "5"), range, "0-5"},
      {"a bound beyond 32 bits skips the range", Range("1", "4294967296"), range, "unset"},
      {"units 3", Resolution("3"), resolution, "600x300/3"},
      {"units 4", Resolution("4"), resolution, "600x300/4"},
      {"other units read as 3", Resolution("7"), resolution, "600x300/3"},
      {"a resolution beyond 32 bits is skipped",
       "<printer-resolution syntax=\"resolution\"><cross-feed syntax=\"integer\">-99999999999.5</cross-feed></printer-resolution>",
       resolution, "unset"},
      {"no syntax: skipped", "<copies>3</copies>", copies, "unset"},
      {"a misspelt syntax skips the subtree",
       "<media-col syntax=\"Collection\"><media-type syntax=\"keyword\">stationery</media-type></media-col>", mediaType,
       "unset"},
      {"a syntax the setting cannot hold: skipped", "<copies syntax=\"boolean\">true</copies>", copies, "unset"},
      {"an unknown name: skipped", "<no-such-feature syntax=\"integer\">3</no-such-feature><copies syntax=\"integer\">4</copies>",
       copies, "4"},
      {"\"value\" below a collection: skipped",
       "<media-col syntax=\"collection\"><value syntax=\"keyword\">stationery</value></media-col>", mediaType, "unset"},
      {"grouping elements are looked through", "<group><copies syntax=\"integer\">5</copies></group>", copies, "5"},
  };
  for (Case const& c : cases) {
    // A fresh model for each case, so "unset" can't be hidden by a value from the case before.
    Fixture f;
    f.translator.Import(Document(c.body));
    EXPECT_EQ(c.read(f.model.settings), c.expected) << c.what;
  }
}

TEST(AttributeTranslatorForXmlTest, OptionTextsNamingNoValueMakeBoundedRunTimeValuesOnce) {
  Fixture f;
  const std::string stock = Document("<media-col syntax=\"collection\"><media-type syntax=\"name\">xlate-new-stock</media-type></media-col>");
  f.translator.Import(stock);
  ValueId first;
  ASSERT_EQ(f.model.settings.GetOptionValue(Path({kMediaCol, kMediaType}), first), Settings::SETTING_SPECIFIED);
  // Texts that match no known value are given ids from this number upward, apart from the ids of
  // the dictionaries.
  EXPECT_GE(first.GetValueEnum(), ValueId::kFirstDynamicValue);
  // The second import runs in the same process with the same text. It has to find the value made
  // before instead of making another, or repeated imports would keep adding values.
  f.translator.Import(stock);
  ValueId second;
  f.model.settings.GetOptionValue(Path({kMediaCol, kMediaType}), second);
  EXPECT_EQ(second.GetValueEnum(), first.GetValueEnum()) << "the value made the first time is found";

  // Names of 1 to 255 characters; at most 256 new values in one import.
  const std::string longest(255, 'n');
  // One character over the limit. It is skipped and does not use up one of the 256 new values.
  const std::string tooLong(256, 'l');
  std::string set = "<value syntax=\"keyword\">" + longest + "</value><value syntax=\"keyword\">" + tooLong + "</value>";
  for (int i = 0; i < 300; ++i) set += "<value syntax=\"keyword\">xlate-reason-" + std::to_string(i) + "</value>";
  f.translator.Import(Document("<job-state-reasons syntax=\"1setOf\">" + set + "</job-state-reasons>"));
  std::vector<ValueId> reasons;
  f.model.settings.GetValueIdList(Path({868}), reasons);
  // The 255-character name takes the first place, so 255 are left for the numbered texts: 0 to 254
  // fit, and 255 is the first for which no value is made. The two checks at the end look at either
  // side of that edge.
  ASSERT_EQ(reasons.size(), 256u);
  EXPECT_EQ(Utf8(reasons.front().GetAsCpssString()), longest);
  EXPECT_FALSE(ValueId::DoesValueIdExist(F(868), CXString(u"xlate-reason-255")));
  EXPECT_TRUE(ValueId::DoesValueIdExist(F(868), CXString(u"xlate-reason-254")));
}

// In the settings, each database entry holds a media-col level between the item and its members.
// The export leaves that level out, so media-type stands directly under value, and the import has
// to insert it again for the path with four parts to find the keyword.
TEST(AttributeTranslatorForXmlTest, TheMediaDatabaseLevelIsRestoredOnImport) {
  std::string first;
  {
    Fixture f;
    f.model.settings.SetOptionValue(Path({kMediaColDatabase, -1, kMediaCol, kMediaType}), V(kStationery));
    first = f.translator.Export();
    EXPECT_EQ(Body(first),
              "<media-col-database syntax=\"1setOf\"><value syntax=\"collection\"><media-type syntax=\"keyword\">"
              "stationery</media-type></value></media-col-database>");
  }
  Fixture target;
  target.translator.Import(first);
  EXPECT_EQ(OptionOf(target.model.settings, Path({kMediaColDatabase, -1, kMediaCol, kMediaType})), "stationery");
  EXPECT_EQ(target.translator.Export(), first);
}

// The same two ranges are imported twice, so the action on the second import decides the number of
// items: replacing leaves 2, adding gives 4, and merging leaves 2 because both ranges are already
// there.
TEST(AttributeTranslatorForXmlTest, ListActionsOnSets) {
  const std::string ranges = Document("<page-ranges syntax=\"1setOf\"><value syntax=\"rangeOfInteger\"><lower-bound syntax="
                                      "\"integer\">1</lower-bound><upper-bound syntax=\"integer\">4</upper-bound></value>"
                                      "<value syntax=\"rangeOfInteger\"><lower-bound syntax=\"integer\">7</lower-bound>"
                                      "<upper-bound syntax=\"integer\">8</upper-bound></value></page-ranges>");
  struct Case {
    AttributeTranslator::ImportListOfValuesActionEnum action;
    // How many items the set has to hold after both imports. It is checked through positions -3
    // and -4, which exist only when the second import appended its ranges.
    std::size_t items;
  } const cases[] = {{AttributeTranslator::E_ACTION_REPLACE, 2}, {AttributeTranslator::E_ACTION_ADD, 4},
                     {AttributeTranslator::E_ACTION_MERGE, 2}};
  for (Case const& c : cases) {
    Fixture f;
    f.translator.Import(ranges, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION, c.action);
    f.translator.Import(ranges, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION, c.action);
    EXPECT_EQ(RangeOf(f.model.settings, Path({kPageRanges, -2})), "7-8") << c.action;
    const bool fourth = RangeOf(f.model.settings, Path({kPageRanges, -4})) != "unset";
    EXPECT_EQ(fourth, c.items == 4) << c.action;
    EXPECT_EQ(RangeOf(f.model.settings, Path({kPageRanges, -3})) != "unset", c.items == 4) << c.action;
  }
}

// Collections nested one inside the other, the innermost empty. The depth does not include the
// root that Document puts around them.
std::string Nested(int depth) {
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += "<media-col syntax=\"collection\">";
    close += "</media-col>";
  }
  return open + close;
}

// Separates failures of the parser from those found while its tree is turned into settings, since
// callers see different codes for them. The nesting limit is tested on both sides, 64 and 65; at
// 100000 levels the parser gives up first, so the code changes.
TEST(AttributeTranslatorForXmlTest, FailuresCarryTheirParseCodes) {
  struct Case {
    char const* what;
    std::string document;
    // The expected code, or -1 for a document that has to be imported without an exception.
    short code;
  } const cases[] = {
      {"no bytes: no root element", "", JotfParseException::PARSE_RESULTED_IN_EMPTY_DOM_DOCUMENT},
      {"not well-formed", "<tlm-test><copies", JotfParseException::ERROR_REPORTED_DURING_PARSE},
      {"nested 64 deep below the root: read", Document(Nested(64)), -1},
      {"nested 65 deep: refused", Document(Nested(65)), JotfParseException::DOMEXCEPTION_DURING_NODE_CONVERSION},
      {"nested 200 deep: refused", Document(Nested(200)), JotfParseException::DOMEXCEPTION_DURING_NODE_CONVERSION},
      {"nested 100000 deep: refused by the parser", Document(Nested(100000)), JotfParseException::ERROR_REPORTED_DURING_PARSE},
      {"an external entity is never read: the value is refused",
       "<?xml version=\"1.0\"?><!DOCTYPE tlm-test [<!ENTITY e SYSTEM \"/etc/passwd\">]><tlm-test><job-name syntax=\"name\">&e;</job-name></tlm-test>",
       JotfParseException::DOMEXCEPTION_DURING_NODE_CONVERSION},
  };
  for (Case const& c : cases) {
    Fixture f;
    EXPECT_EQ(ParseCodeOf([&] { f.translator.Import(c.document); }), c.code) << c.what;
  }
  // The reference to an external entity stays a reference, its file is never read, and the
  // value it stands in is refused rather than cut short; the failure names the element.
  Fixture f;
  try {
    f.translator.Import("<?xml version=\"1.0\"?><!DOCTYPE tlm-test [<!ENTITY e SYSTEM \"/etc/passwd\">]><tlm-test>\n"
                        "<job-name syntax=\"name\">x&e;</job-name></tlm-test>");
    ADD_FAILURE() << "imported";
  } catch (JotfParseException const& e) {
    EXPECT_EQ(e.GetCode(), JotfParseException::DOMEXCEPTION_DURING_NODE_CONVERSION);
    EXPECT_EQ(Utf8(e.GetExceptionMesage()), "the value of job-name on line 2 refers to an external entity, which is never read");
  }
  // The x before the reference is not stored either: the value is refused as a whole.
  EXPECT_EQ(TextOf(f.model.settings, Path({kJobName})), "unset");
}

// A value is the element's text, whatever nodes it is made of: texts and CDATA sections
// joined, internal entities expanded, comments and processing instructions skipped, and an
// external entity refused. The same holds for the bounds of a range.
TEST(AttributeTranslatorForXmlTest, AValueIsTheWholeTextOfItsElement) {
  // Three internal entities, a for "y", n for "5" and z for nothing, and one external entity, e.
  // The internal ones are expanded inside a value; e causes a refusal wherever it stands.
  constexpr char kEntities[] =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE tlm-test [<!ENTITY a \"y\"><!ENTITY n \"5\"><!ENTITY z \"\">"
      "<!ENTITY e SYSTEM \"/etc/passwd\">]>\n<tlm-test version=\"1\">";
  // The same content is read twice, as a name and as an integer, since both go by the whole text
  // of the element. Text that is no number is stored as 0 rather than skipped, so "x" followed by
  // "y" gives 'xy' for the name and 0 for the copies.
  struct Case {
    char const* content;
    char const* name;    // job-name read from <job-name>content</job-name>
    char const* copies;  // copies read from <copies>content</copies>
  } const cases[] = {
      {"<!-- n -->5", "'5'", "5"},
      {"x<!-- c -->y", "'xy'", "0"},
      {"<!-- c -->xy", "'xy'", "0"},
      {"x<?pi z?>y", "'xy'", "0"},
      {"1<?pi z?>2", "'12'", "12"},
      {"x<![CDATA[&y]]>", "'x&y'", "0"},
      {"<![CDATA[4]]><![CDATA[2]]>", "'42'", "42"},
      {"x&a;y", "'xyy'", "0"},
      {"&n;&n;", "'55'", "55"},
      {"x&z;y", "'xy'", "0"},
      {" \n x <!-- c --> y \t", "'x  y'", "0"},  // blanks around the whole text go
      {"\n<!-- c -->\n 7 \n", "'7'", "7"},
      {"<!-- only a comment -->", "''", "0"},
      {"x&e;", "refused", "refused"},
      {"&e;x", "refused", "refused"},
      {"<!-- c -->&e;", "refused", "refused"},
  };
  for (Case const& c : cases) {
    for (bool name : {true, false}) {
      Fixture f;
      const std::string element = name ? "<job-name syntax=\"name\">" + std::string(c.content) + "</job-name>"
                                       : "<copies syntax=\"integer\">" + std::string(c.content) + "</copies>";
      const short code = ParseCodeOf([&] { f.translator.Import(kEntities + element + "</tlm-test>"); });
      // Folds the outcome into one text: a refusal, another failure with its code, or the value
      // that was read. An unexpected code therefore appears as itself in the failure message
      // instead of as a missing value.
      const std::string read = code == JotfParseException::DOMEXCEPTION_DURING_NODE_CONVERSION ? "refused"
                               : code != -1                                                   ? "failed " + std::to_string(code)
                               : name ? TextOf(f.model.settings, Path({kJobName}))
                                      : IntegerOf(f.model.settings, Path({kCopies}));
      EXPECT_EQ(read, name ? c.name : c.copies) << c.content;
    }
  }
  // The bounds of a range, read from elements of their own.
  struct RangeCase {
    char const* lower;
    char const* upper;
    char const* range;
  } const ranges[] = {
      {"<!-- c -->9", "<?pi?>17", "9-17"},
      {"<![CDATA[9]]>", "1<!-- c -->7", "9-17"},
      {"&n;", "1&n;", "5-15"},
      {"9", "&e;", "refused"},
  };
  for (RangeCase const& r : ranges) {
    Fixture f;
    const short code = ParseCodeOf([&] { f.translator.Import(kEntities + Range(r.lower, r.upper) + "</tlm-test>"); });
    // Starts from the failure text and replaces it for the two expected outcomes, so any other
    // parse code is reported with its number.
    std::string read = "failed " + std::to_string(code);
    if (code == JotfParseException::DOMEXCEPTION_DURING_NODE_CONVERSION) read = "refused";
    if (code == -1) read = RangeOf(f.model.settings, Path({kPageRanges, -1}));
    EXPECT_EQ(read, r.range) << r.lower << " " << r.upper;
  }
}

// An import is not undone when it fails halfway. The two settings before the nesting, which is
// deeper than the limit of 64, stay written, and observers have to hear of them before the
// exception reaches the caller, or they would be out of step with the settings.
TEST(AttributeTranslatorForXmlTest, AFailedImportReportsItsWritesBeforeTheErrorGoesOn) {
  Fixture f;
  f.model.Observe();
  f.model.Delivered();
  const short code = ParseCodeOf(
      [&] { f.translator.Import(Document("<copies syntax=\"integer\">6</copies><sides syntax=\"keyword\">one-sided</sides>" + Nested(70))); });
  EXPECT_EQ(code, JotfParseException::DOMEXCEPTION_DURING_NODE_CONVERSION);
  EXPECT_EQ(IntegerOf(f.model.settings, Path({kCopies})), "6");
  std::vector<std::string> delivered = f.model.Delivered();
  // Sorted because the order of delivery is not what is tested here.
  std::sort(delivered.begin(), delivered.end());
  // The second number of each entry is the feature: 43 is the copies setting and 46 is sides. Both
  // have to be reported, and nothing else.
  EXPECT_EQ(delivered, (std::vector<std::string>{"22003 43", "22003 46"}));
}

// Runs the same document once as external data that may be old and once as internal data of the
// current version. The version in the document is handed to the upgrade services in the first
// case; in the second no setting is marked as imported.
TEST(AttributeTranslatorForXmlTest, TheVersionReadIntoScratchSettingsReachesTheUpgradeServices) {
  for (auto source : {AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION}) {
    Fixture f;
    f.model.Observe();
    std::vector<Delivery> log;
    RecordingObserver upgrader("upgrader", log);
    f.model.ObserveUpgrades(upgrader);
    LONG kindSeen = 0;
    std::string modelSeen;
    // Reads the version attributes at the moment of the notification, while the import is running,
    // because that is when an upgrade would need them. The results go into the two variables
    // above, where the checks below find them.
    upgrader.m_react = [&](int) {
      DriverVersionAttributes const* version = f.model.upgrades.GetImportedDataDriverVersionAttributes().Get();
      kindSeen = version ? version->GetKindOfDriverData() : 0;
      modelSeen = version ? Utf8(version->GetCreatorVersionAttributes()) : "";
    };
    f.translator.Import(Document("<copies syntax=\"integer\">2</copies><creator-version-attributes syntax=\"text\">TX-900"
                                 "</creator-version-attributes>"),
                        source);
    std::size_t imported = 0;
    // Counts changes of kind 22006 over all deliveries, since one delivery can carry several. The
    // external document holds two settings and gives two such changes; internal data gives none.
    for (Delivery const& delivery : log)
      for (FeatureChangeNotification const& change : delivery.changes)
        if (change.GetFeatureChangeId().GetFeatureChangeEnum() == 22006) ++imported;
    if (source == AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION) {
      EXPECT_EQ(imported, 2u) << "external data marks what it imports";
      EXPECT_EQ(kindSeen, DriverVersionAttributes::E_JOTF_DRIVER_DATA);
      EXPECT_EQ(modelSeen, "TX-900");
    } else {
      EXPECT_EQ(imported, 0u);
    }
  }
}

// ---- Special pages ---------------------------------------------------------------------------

TEST(AttributeTranslatorForXmlTest, PageExceptionsAndInsertsAreWrittenAsTheirSummaryResolvesThem) {
  ThreadModelDictionaries dictionaries;
  refs_fixture::RefServices services;
  refs_fixture::FakeRefCapabilities capabilities(services);
  DefaultSettings defaults(&services, &services.GetFeaturePoliciesRef(), &services.GetFeatureChangeObserverManagerRef(),
                           &services.GetEventObserverManagerRef());
  FeatureRefComponents components(services, services.GetCurrentSettingsRef(), services.GetFeaturePoliciesRef(),
                                  capabilities, defaults);
  // Built on the same current settings that are filled below and that both translators read;
  // services on other settings would resolve nothing that is stored here.
  SpecialPagesServices pages(components, services.GetCurrentSettingsRef());
  Settings& settings = services.GetCurrentSettingsRef();
  // One stored exception over two ranges, and one insert placed after page 4.
  settings.SetRangeOfIntegerList(Path({kPageOverrides, -1, kPages}), {RangeOfInteger(5, 6), RangeOfInteger(1, 2)});
  // This belongs to the one stored exception, which covers two ranges. Stored, it is written once;
  // expanded, once for each range, so twice.
  settings.SetIntegerValue(Path({kPageOverrides, -1, kCopies}), 2);
  // Builds the path step by step: the first insert, then the first entry of its placement list
  // under feature 808. The three values that follow are stored below that entry.
  FeatureIdWithContext placement(F(kInsertSheet), ListOfValuesItemId(0));
  placement.PushFeature(F(808), ListOfValuesItemId(0));
  settings.SetIntegerValue(FeatureIdWithContext(placement, F(189)), 4);
  settings.SetIntegerValue(FeatureIdWithContext(placement, F(kInsertCount)), 2);
  settings.SetIntegerValue(FeatureIdWithContext(placement, F(810)), 0);
  // Makes a translator over the shared settings. A null argument gives the export as stored, the
  // services give the export that can resolve exceptions and inserts.
  auto translator = [&](SpecialPagesServices* special) {
    return std::make_unique<XmlTestTranslator>(
        services.CreateAttributeFilter(FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE), services,
        services.GetFeaturePoliciesRef(), services.GetTranslatorUpgradeServicesRef(), settings, special);
  };
  std::string const asStored = Body(translator(nullptr)->Export());
  auto xml = translator(&pages);
  // The services alone are not relied on to expand; the translator is told to do so before its
  // export.
  xml->expand = Xml::E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS;
  std::string const expanded = Body(xml->Export());
  // Counts occurrences of a text. Searching for an opening tag without its closing bracket finds
  // start tags whatever their attributes, and no end tags, since those begin with a slash.
  auto count = [](std::string const& text, std::string const& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(asStored, "<copies syntax=\"integer\">2</copies>"), 1u) << asStored;
  EXPECT_EQ(count(expanded, "<copies syntax=\"integer\">2</copies>"), 2u) << "one exception item per range: " << expanded;
  std::size_t const first = expanded.find("<lower-bound syntax=\"integer\">1</lower-bound>");
  std::size_t const second = expanded.find("<lower-bound syntax=\"integer\">5</lower-bound>");
  ASSERT_NE(first, std::string::npos) << expanded;
  ASSERT_NE(second, std::string::npos) << expanded;
  // The ranges were stored as 5 to 6 and then 1 to 2, so finding 1 first shows that expansion
  // sorts by page and does not follow the stored order.
  EXPECT_LT(first, second) << "in page order";
  EXPECT_NE(expanded.find("<insert-after-page-number syntax=\"integer\">4</insert-after-page-number>"), std::string::npos)
      << "the insert's placement is written on its item: " << expanded;
  EXPECT_EQ(count(asStored, "<insert-after-page-number"), 1u) << "as stored: inside its placement list only";
  // Once in the placement list as before, and once more on the insert's own item.
  EXPECT_EQ(count(expanded, "<insert-after-page-number"), 2u) << expanded;
  std::vector<RangeOfInteger> stored;
  settings.GetRangeOfIntegerList(Path({kPageOverrides, -1, kPages}), stored);
  EXPECT_EQ(stored.size(), 2u) << "the settings are not changed by an export";
}

// ---- Files --------------------------------------------------------------------------------------

TEST(AttributeTranslatorForXmlTest, ExportFileWritesAFileOnlyItsOwnerCanRead) {
  tlm::testing::TempRoot root;
  namespace fs = std::filesystem;
  // The exports below use names such as C:\tickets\new.xml, which land in this folder: the drive
  // letter becomes the directory c under the temporary root.
  const fs::path folder = root.Path() / "c" / "tickets";
  fs::create_directories(folder);
  std::string written;
  {
    Fixture f;
    PopulateNested(f.model.settings);
    written = f.translator.Export(Xml::E_EACH_LINE_STARTS_WITH_ZVTK_PJL_COMMENT, true);
    // Over an existing file that others could read, and through a link to another.
    std::ofstream(folder / "old.xml") << "old";
    // Readable by others on purpose: replacing the contents must also narrow the permissions,
    // which the loop further down checks for new and existing files alike.
    fs::permissions(folder / "old.xml", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    std::ofstream(folder / "target.xml") << "old";
    // Exporting to the link has to write the file it points to and leave the link a link; both are
    // checked below.
    fs::create_symlink(folder / "target.xml", folder / "link.xml");
    for (char16_t const* name : {u"C:\\tickets\\new.xml", u"C:\\tickets\\old.xml", u"C:\\tickets\\link.xml"})
      f.translator.ExportFile(CXString(name), Xml::E_EACH_LINE_STARTS_WITH_ZVTK_PJL_COMMENT, true);
    // A folder or a FIFO where the file belongs is refused.
    fs::create_directory(folder / "dir.xml");
    // A FIFO is a case of its own because opening one for writing normally waits for a reader, so
    // without a refusal the export could hang here.
    ASSERT_EQ(mkfifo((folder / "fifo.xml").c_str(), 0600), 0);
    for (char16_t const* name : {u"C:\\tickets\\dir.xml", u"C:\\tickets\\fifo.xml"})
      EXPECT_ANY_THROW(f.translator.ExportFile(CXString(name), Xml::E_RAW_XML_OUTPUT, false)) << Utf8(CXString(name));
    // A failing export leaves the file as it was: a page size is no value of this format.
    Attribute* copies = f.model.settings.GetRootList()->FindAttribute(F(kCopies));
    ASSERT_NE(copies, nullptr);
    // Puts a value into the settings that can't be written as an element, so the export fails
    // while building the document. The file target.xml was written just before and must still hold
    // that earlier text.
    copies->ReplaceValue(std::make_unique<PageSizeValue>());
    const short code = ParseCodeOf([&] { f.translator.ExportFile(CXString(u"C:\\tickets\\target.xml"), Xml::E_RAW_XML_OUTPUT, false); });
    EXPECT_EQ(code, JotfParseException::DOMEXCEPTION_DURING_NODE_CREATION);
  }
  for (char const* name : {"new.xml", "old.xml", "target.xml"}) {
    std::ifstream in(folder / name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), written) << name;
    // Masked with all permission bits, so this is an exact match: reading and writing for the
    // owner, and nothing for group or others.
    EXPECT_EQ(fs::status(folder / name).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write) << name;
  }
  EXPECT_TRUE(fs::is_symlink(folder / "link.xml"));
  std::size_t entries = 0;
  // A hidden entry counts as 100, so a forgotten temporary file with a leading dot stands out in
  // the number reported. The six expected are new, old, target, link, dir and fifo.
  for (auto const& entry : fs::directory_iterator(folder)) entries += entry.path().filename().string()[0] == '.' ? 100 : 1;
  EXPECT_EQ(entries, 6u) << "no temporary file is left";

  Fixture target;
  ByteBuffer bytes;
  {
    std::string raw;
    Fixture source;
    PopulateNested(source.model.settings);
    raw = source.translator.Export(Xml::E_RAW_XML_OUTPUT, true);
    // Written in binary mode so that the CR LF line ends reach the file as the export made them.
    std::ofstream(folder / "raw.xml", std::ios::binary) << raw;
  }
  Fixture reader;
  reader.translator.ImportFile(CXString(u"C:\\tickets\\raw.xml"), AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION,
                               AttributeTranslator::E_ACTION_REPLACE);
  EXPECT_EQ(IntegerOf(reader.model.settings, Path({kCopies})), "2");
}

}  // namespace

namespace {

// Every value's text is bounded: a longer one, however it is made up, ends the import with a
// message naming the element and the line where it began; the bound itself is read.
TEST(AttributeTranslatorForXmlTest, AValueLongerThanTheBoundIsRefusedWithItsElementAndLine) {
  const int bound = Xml::kMaxValueTextLength;
  struct Case {
    char const* what;
    std::string element;
    std::string message;  // empty: imported
  } const cases[] = {
      {"a name at the bound", "<job-name syntax=\"name\">" + std::string(bound, 'n') + "</job-name>", ""},
      {"a name one past it", "<job-name syntax=\"name\">" + std::string(bound + 1, 'n') + "</job-name>",
       "the value of job-name on line 4 is 65537 characters long; values hold at most 65536"},
      {"ten megabytes of a name", "<job-name syntax=\"name\">" + std::string(10u << 20, 'n') + "</job-name>",
       "the value of job-name on line 4 is 10485760 characters long; values hold at most 65536"},
      {"a name made of CDATA sections", "<job-name syntax=\"name\"><![CDATA[" + std::string(bound, 'n') + "]]><!-- c --><![CDATA[n]]></job-name>",
       "the value of job-name on line 4 is 65537 characters long; values hold at most 65536"},
      {"an octet string", "<job-password syntax=\"octetString\">" + std::string(bound + 2, 'A') + "</job-password>",
       "the value of job-password on line 4 is 65538 characters long; values hold at most 65536"},
      {"a bound of a range", "<page-ranges syntax=\"1setOf\"><value syntax=\"rangeOfInteger\"><lower-bound syntax=\"integer\">" +
                                std::string(bound + 1, '1') + "</lower-bound><upper-bound syntax=\"integer\">2</upper-bound></value></page-ranges>",
       "the value of lower-bound on line 4 is 65537 characters long; values hold at most 65536"},
  };
  for (Case const& c : cases) {
    Fixture f;
    // Stays as it is when no exception arrives, and is what a case with an empty expected message
    // is compared with.
    std::string message = "imported";
    try {
      f.translator.Import(std::string(kDeclaration) + "<tlm-test version=\"1\">\n<copies syntax=\"integer\">2</copies>\n" +
                          c.element + "</tlm-test>");
    } catch (JotfParseException const& e) {
      EXPECT_EQ(e.GetCode(), JotfParseException::DOMEXCEPTION_DURING_NODE_CONVERSION) << c.what;
      message = Utf8(e.GetExceptionMesage());
    }
    EXPECT_EQ(message, c.message.empty() ? "imported" : c.message) << c.what;
    // What came before the refused value is kept, and the refused value is nowhere.
    EXPECT_EQ(IntegerOf(f.model.settings, Path({kCopies})), "2") << c.what;
    // Applies to the refused cases. In those that carry a job name, it shows that no shortened
    // part of the text was stored.
    if (!c.message.empty()) {
      EXPECT_EQ(TextOf(f.model.settings, Path({kJobName})), "unset") << c.what;
    }
  }
}

}  // namespace
