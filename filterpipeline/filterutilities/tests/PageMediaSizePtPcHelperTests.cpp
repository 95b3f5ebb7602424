// The page-media-size helper: the forms list filtered for tickets, records found by size, option
// names and namespaces, the PageMediaSize shapes written into a ticket (counted by xmllint), a
// failed replacement leaving the ticket as it was, and the forms list fetched under a token.
// DeviceCapabilitiesW is answered here for one printer, as its plug-in answers the forms query.
#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include "PageMediaSizePtPcHelper.h"
#include "PageSizeDictionary.h"
#include "PrintTicketXmlDocument.h"
#include "TicketDocFixture.h"
#include "tlmwin/handles.h"
#include "tlmwin/kernel.h"
#include "tlmwin/security.h"
#include "tlmwin/spooler.h"

using namespace ticketdoc_test;

namespace {

constexpr char16_t kFormsPrinter[] = u"Forms Printer";

/// What this program's DeviceCapabilitiesW answers for the forms printer.
struct PlantedForms {
  std::vector<_tag_FormsInfoRec> records;
  int secondAnswer = 0;  ///< 0: the number of records written
  int asked = 0;
};
PlantedForms& Planted() {
  static PlantedForms planted;
  return planted;
}

_tag_FormsInfoRec Record(WORD paper, DWORD width, DWORD height, LONG value, LONG kind, const char16_t* name = u"") {
  _tag_FormsInfoRec record{};
  record.paperNumber = paper;
  record.width = width;
  record.height = height;
  record.value = value;
  record.pageSizeType = kind;
  std::u16string text(name);
  std::memcpy(record.name, text.c_str(), std::min<std::size_t>(text.size(), 63) * 2);
  return record;
}

// The records of the filter's example list.
const _tag_FormsInfoRec kA4 = Record(9, 2100, 2970, 6436, FormsInfo::kStandard, u"A4");
const _tag_FormsInfoRec kEnv10 = Record(20, 1048, 2413, 6441, FormsInfo::kEnvelope, u"Env10");
const _tag_FormsInfoRec kA4Alias = Record(9, 2100, 2970, 6436, FormsInfo::kFormNameAlias, u"A4 form");
const _tag_FormsInfoRec kA4UserForm = Record(300, 2100, 2970, 10300, FormsInfo::kUserForm, u"Mine");
const _tag_FormsInfoRec kDriverCustom = Record(301, 1000, 1500, 10301, FormsInfo::kDriverCustom, u"Card");
const _tag_FormsInfoRec kCustom = Record(256, 2159, 2794, 6730, FormsInfo::kCustomSize, u"Custom");

std::vector<std::u16string> Names(FormsInfoList const& list) {
  std::vector<std::u16string> names;
  for (auto const& record : list) names.emplace_back(record.name);
  return names;
}

}  // namespace

// This program's DeviceCapabilitiesW: the planted records for the forms printer, else the layer's.
extern "C" int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output,
                                   const DEVMODEW* devmode) {
  if (device && std::u16string(device) == kFormsPrinter && capability == FormsInfo::kCapability) {
    PlantedForms& planted = Planted();
    ++planted.asked;
    const int count = static_cast<int>(planted.records.size());
    if (!output) return count;
    if (planted.secondAnswer) return planted.secondAnswer;
    std::memcpy(output, planted.records.data(), planted.records.size() * sizeof(_tag_FormsInfoRec));
    return count;
  }
  using Function = int (*)(LPCWSTR, LPCWSTR, WORD, LPWSTR, const DEVMODEW*);
  auto next = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "DeviceCapabilitiesW"));
  return next ? next(device, port, capability, output, devmode) : -1;
}

namespace {

TEST(PageMediaSizeFilter, OffersStandardAndCustomThenSizesNotYetOffered) {
  struct Case {
    const char* what;
    FormsInfoList input;
    std::vector<std::u16string> expected;
  };
  const _tag_FormsInfoRec secondUserForm = Record(302, 2100, 2970, 10302, FormsInfo::kUserForm, u"Also mine");
  const _tag_FormsInfoRec letterUserForm = Record(303, 2159, 2794, 10303, FormsInfo::kUserForm, u"Letterish");
  const _tag_FormsInfoRec turnedUserForm = Record(304, 2970, 2100, 10304, FormsInfo::kUserForm, u"Turned");
  const Case cases[] = {
      // The envelope is dropped; the alias and the user form of A4's size are not offered again.
      {"example list", {kA4, kEnv10, kA4Alias, kA4UserForm, kDriverCustom, kCustom}, {u"A4", u"Custom", u"Card"}},
      // Of two user forms of one size only the first; the custom record's size counts too.
      {"two user forms", {secondUserForm, kA4UserForm, letterUserForm, kCustom}, {u"Custom", u"Also mine"}},
      // Orientation counts: a landscape record is another size.
      {"turned", {kA4, turnedUserForm}, {u"A4", u"Turned"}},
      // Aliases win over user forms, user forms over driver custom sizes, whatever the order.
      {"precedence",
       {Record(305, 1000, 1500, 1, FormsInfo::kDriverCustom, u"D"), Record(306, 1000, 1500, 2, FormsInfo::kUserForm, u"U"),
        Record(307, 1000, 1500, 3, FormsInfo::kFormNameAlias, u"A")},
       {u"A"}},
      {"unknown kind", {Record(1, 100, 100, 1, 25006, u"X"), Record(1, 100, 100, 1, 25007, u"Y")}, {}},
      {"empty", {}, {}},
  };
  for (Case const& c : cases)
    EXPECT_EQ(Names(PageMediaSizePtPcHelper::FilterPaperSizeListForPrintTicket(c.input)), c.expected) << c.what;
}

TEST(PageMediaSizeFind, FindsBySizeThenValueElseTheCustomRecordWithTheSize) {
  const _tag_FormsInfoRec a4Other = Record(9, 2100, 2970, 6999, FormsInfo::kStandard, u"A4 other");
  const FormsInfoList list = {kEnv10, a4Other, kA4, kCustom};
  struct Case {
    int width, height;
    LONG value;
    HRESULT result;
    std::u16string name;
    DWORD width10, height10;
  };
  const Case cases[] = {
      {210000, 297000, 5001, S_OK, u"A4 other", 2100, 2970},  // the wildcard takes the first of the size
      {210000, 297000, 6436, S_OK, u"A4", 2100, 2970},        // an exact value wins over the first
      {210000, 297000, 1234, S_OK, u"A4 other", 2100, 2970},  // a value no record has: the first of the size
      {210099, 297099, 6436, S_OK, u"A4", 2100, 2970},        // microns are truncated to tenths
      {215000, 215000, 5001, S_FALSE, u"Custom", 2150, 2150},  // no size: the custom record with it
      {215900, 279400, 6730, S_FALSE, u"Custom", 2159, 2794},  // the custom record never matches by size
  };
  for (Case const& c : cases) {
    _tag_FormsInfoRec out{};
    EXPECT_EQ(PageMediaSizePtPcHelper::FindFormInfoRect(list, c.width, c.height,
                                                        static_cast<DataModelIds::tagValueEnum>(c.value), &out),
              c.result)
        << c.width << " x " << c.height;
    EXPECT_EQ(std::u16string(out.name), c.name) << c.width << " x " << c.height;
    EXPECT_EQ(out.width, c.width10);
    EXPECT_EQ(out.height, c.height10);
  }
  // Without a custom record nothing is written.
  _tag_FormsInfoRec untouched = kEnv10;
  EXPECT_EQ(PageMediaSizePtPcHelper::FindFormInfoRect({kA4}, 1, 1, static_cast<DataModelIds::tagValueEnum>(5001),
                                                      &untouched),
            S_FALSE);
  EXPECT_EQ(std::u16string(untouched.name), u"Env10");
}

TEST(PageMediaSizeOptionName, NamesAndNamespacesByKind) {
  PageSizeDictionary dictionary(nullptr, false);
  constexpr auto kKeywords = PrintSchema::PrintSchemaKeywordsNamespace;
  constexpr auto kPrivate = PrintSchema::PrintSchemaUserKeywordsNamespace;
  struct Case {
    bool custom, postScript;
    _tag_FormsInfoRec record;
    std::u16string name;
    PrintSchema::MsPrintTicketNamespacesEnum nameSpace;
  };
  const Case cases[] = {
      {false, false, kA4, u"ISOA4", kKeywords},
      {false, false, kEnv10, u"NorthAmericaNumber10Envelope", kKeywords},
      {false, false, kA4Alias, u"ISOA4", kKeywords},
      // A Print Schema name the dictionary does not count as predefined lives in the private namespace.
      {false, false, Record(0, 3048, 4569, 6515, FormsInfo::kStandard), u"NorthAmericaOversizedTabloid", kPrivate},
      {false, false, Record(300, 1000, 1500, 1, FormsInfo::kDriverCustom), u"DriverCustomSize_300_1000x1500", kPrivate},
      {false, false, Record(300, 1000, 1500, 1, FormsInfo::kUserForm), u"UserForm_300_1000x1500", kPrivate},
      // The custom flag ignores the record.
      {true, false, kEnv10, u"CustomMediaSize", kKeywords},
      {true, true, Record(0, 0, 0, 0, 0), u"PSCustomMediaSize", kKeywords},
      // A standard size the dictionary lacks: no name, no failure.
      {false, false, Record(9, 1234, 5678, 6436, FormsInfo::kStandard), u"", kKeywords},
  };
  for (Case const& c : cases) {
    CXString name;
    auto nameSpace = PrintSchema::PrintSchemaFrameworkNamespace;
    PageMediaSizePtPcHelper::GetMsPageMediaSizeOptionName(c.custom, c.postScript, dictionary, c.record, &name,
                                                          &nameSpace);
    EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(name)), c.name);
    EXPECT_EQ(nameSpace, c.nameSpace) << Narrow(c.name);
  }

  CXString name;
  auto nameSpace = kKeywords;
  EXPECT_EQ(Raised([&] {
              PageMediaSizePtPcHelper::GetMsPageMediaSizeOptionName(false, false, dictionary, kCustom, &name,
                                                                    &nameSpace);
            }),
            E_FAIL);
  EXPECT_EQ(Raised([&] {
              PageMediaSizePtPcHelper::GetMsPageMediaSizeOptionName(true, false, dictionary, kA4, nullptr, &nameSpace);
            }),
            E_POINTER);
  EXPECT_EQ(Raised([&] { PageMediaSizePtPcHelper::GetMsPageMediaSizeOptionName(true, false, kA4, &name, nullptr); }),
            E_POINTER);
}

struct PageMediaSizeTicketTest : testing::Test {
  Apartment apartment;
  tlm::testing::TempRoot root;
  PageSizeDictionary dictionary{nullptr, false};
  ComRef<IXMLDOMDocument2> dom;

  // A ticket holding a PageMediaSize and all seven of its initialisers.
  PrintTicketXmlDocument Ticket() {
    std::string xml = ReadFixture("ticket-bare.xml");
    std::string initialisers;
    for (const char* name : {"PSWidth", "PSHeight", "PSWidthOffset", "PSHeightOffset", "PSOrientation",
                             "MediaSizeWidth", "MediaSizeHeight"})
      initialisers += std::string("<psf:ParameterInit name=\"psk:PageMediaSize") + name +
                      "\"><psf:Value xsi:type=\"xsd:integer\">7</psf:Value></psf:ParameterInit>";
    xml.insert(xml.rfind("</psf:PrintTicket>"),
               initialisers + "<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Portrait\"/></psf:Feature>");
    *dom.Out() = LoadDom(xml);
    return PrintTicketXmlDocument(dom.Get());
  }
  std::string Count(const std::string& file, const std::string& xpath) {
    return XmllintXPath(root.Path() / file, "count(" + ForXmllint(Wide(xpath)) + ")").value_or("no answer");
  }
};

TEST_F(PageMediaSizeTicketTest, ShapesOfTheFiveKinds) {
  const std::string feature = "/psf:PrintTicket/psf:Feature[@name='psk:PageMediaSize']";
  struct Case {
    const char* what;
    _tag_FormsInfoRec record;
    bool postScript;
    std::string option;  // the option's name attribute
    std::vector<std::string> properties;
    std::vector<std::string> initialisers;  // "name=value"
  };
  const Case cases[] = {
      {"standard", kA4, false, "psk:ISOA4", {"MediaSizeWidth=210000", "MediaSizeHeight=297000"}, {}},
      {"driver custom", kDriverCustom, false, "tlmk:DriverCustomSize_301_1000x1500",
       {"MediaSizeWidth=100000", "MediaSizeHeight=150000"}, {}},
      {"user form", kA4UserForm, false, "tlmk:UserForm_300_2100x2970",
       {"MediaSizeWidth=210000", "MediaSizeHeight=297000"}, {}},
      {"custom", kCustom, false, "psk:CustomMediaSize",
       {"MediaSizeWidth>PageMediaSizeMediaSizeWidth", "MediaSizeHeight>PageMediaSizeMediaSizeHeight"},
       {"PageMediaSizeMediaSizeWidth=215900", "PageMediaSizeMediaSizeHeight=279400"}},
      {"PostScript custom", kCustom, true, "psk:PSCustomMediaSize",
       {"PSWidth>PageMediaSizePSWidth", "PSHeight>PageMediaSizePSHeight", "PSWidthOffset>PageMediaSizePSWidthOffset",
        "PSHeightOffset>PageMediaSizePSHeightOffset", "PSOrientation>PageMediaSizePSOrientation"},
       {"PageMediaSizePSWidth=215900", "PageMediaSizePSHeight=279400", "PageMediaSizePSWidthOffset=0",
        "PageMediaSizePSHeightOffset=0", "PageMediaSizePSOrientation=1"}},
  };
  for (Case const& c : cases) {
    PrintTicketXmlDocument ticket = Ticket();
    _tag_FormsInfoRec record = c.record;
    ASSERT_EQ(PageMediaSizePtPcHelper::AddOrReplacePageMediaSize(ticket, c.postScript, dictionary, record), S_OK)
        << c.what;
    const std::string file = std::string(c.what) + ".xml";
    WriteDocument(dom.Get(), root, file);
    EXPECT_EQ(Count(file, feature), "1") << c.what;
    EXPECT_EQ(Count(file, feature + "/psf:Option[@name='" + c.option + "']"), "1") << c.what;
    // Appended after the ticket's other children: only its own initialisers follow it.
    EXPECT_EQ(Count(file, feature + "/following-sibling::*[not(self::psf:ParameterInit)]"), "0") << c.what;
    EXPECT_EQ(Count(file, feature + "/preceding-sibling::psf:Feature[@name='psk:PageOrientation']"), "1") << c.what;
    EXPECT_EQ(Count(file, feature + "/psf:Option/psf:ScoredProperty"), std::to_string(c.properties.size())) << c.what;
    for (std::size_t i = 0; i < c.properties.size(); ++i) {
      const std::string& p = c.properties[i];
      const std::size_t split = p.find_first_of("=>");
      const std::string step = feature + "/psf:Option/psf:ScoredProperty[" + std::to_string(i + 1) + "][@name='psk:" +
                               p.substr(0, split) + "']";
      const std::string tail = p[split] == '='
                                   ? "/psf:Value[.='" + p.substr(split + 1) + "']"
                                   : "/psf:ParameterRef[@name='psk:" + p.substr(split + 1) + "']";
      EXPECT_EQ(Count(file, step + tail), "1") << c.what << ": " << p;
    }
    // Only the new option's initialisers stay, after the feature, in order.
    EXPECT_EQ(Count(file, "/psf:PrintTicket/psf:ParameterInit"), std::to_string(c.initialisers.size())) << c.what;
    for (std::size_t i = 0; i < c.initialisers.size(); ++i) {
      const std::string& p = c.initialisers[i];
      const std::size_t split = p.find('=');
      EXPECT_EQ(Count(file, feature + "/following-sibling::psf:ParameterInit[" + std::to_string(i + 1) +
                                "][@name='psk:" + p.substr(0, split) + "']/psf:Value[.='" + p.substr(split + 1) +
                                "']"),
                "1")
          << c.what << ": " << p;
    }
  }
}

TEST_F(PageMediaSizeTicketTest, AFailedReplacementLeavesTheOldPageMediaSize) {
  struct Case {
    const char* what;
    _tag_FormsInfoRec record;
    HRESULT result;
  };
  const Case cases[] = {
      {"a standard size the dictionary lacks", Record(9, 1234, 5678, 6436, FormsInfo::kStandard), E_INVALIDARG},
      {"a kind without a name", Record(9, 2100, 2970, 6436, 25006), E_FAIL},
  };
  for (Case const& c : cases) {
    PrintTicketXmlDocument ticket = Ticket();
    CComBSTR before;
    ASSERT_EQ(ticket.get_xml(&before), S_OK);
    _tag_FormsInfoRec record = c.record;
    EXPECT_EQ(PageMediaSizePtPcHelper::AddOrReplacePageMediaSize(ticket, false, dictionary, record), c.result)
        << c.what;
    CComBSTR after;
    ASSERT_EQ(ticket.get_xml(&after), S_OK);
    EXPECT_EQ(Narrow(after.View()), Narrow(before.View())) << c.what;
  }
}

TEST_F(PageMediaSizeTicketTest, DeletingRemovesTheFeatureAndItsInitialisersOnly) {
  PrintTicketXmlDocument ticket = Ticket();
  EXPECT_EQ(PageMediaSizePtPcHelper::DeletePageMediaSizeAndItsParameterInitsIfExist(ticket), S_OK);
  WriteDocument(dom.Get(), root, "deleted.xml");
  EXPECT_EQ(Count("deleted.xml", "//psf:Feature[@name='psk:PageMediaSize']"), "0");
  EXPECT_EQ(Count("deleted.xml", "//psf:ParameterInit"), "0");
  EXPECT_EQ(Count("deleted.xml", "//psf:Feature[@name='psk:PageOrientation']"), "1");
  // Nothing left to delete is no failure.
  EXPECT_EQ(PageMediaSizePtPcHelper::DeletePageMediaSizeAndItsParameterInitsIfExist(ticket), S_OK);
}

struct FormsListTest : testing::Test {
  tlm::testing::TempRoot root;
  HANDLE token = tlm::platform::MakeTokenHandle(u"S-1-22-1-65534");

  void SetUp() override {
    Planted() = PlantedForms{{kA4, kEnv10, kA4Alias, kA4UserForm, kDriverCustom, kCustom}, 0, 0};
    ASSERT_NE(token, nullptr);
  }
  void TearDown() override {
    SetThreadToken(nullptr, nullptr);
    CloseHandle(token);
  }
  static bool ThreadImpersonates() {
    HANDLE held = nullptr;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &held)) return false;
    CloseHandle(held);
    return true;
  }
};

TEST_F(FormsListTest, EmptyUnlessTheThreadImpersonates) {
  EXPECT_TRUE(PageMediaSizePtPcHelper::GetPaperInfoForAnXpsFilter(kFormsPrinter).empty());
  EXPECT_EQ(Planted().asked, 0);  // the driver is not even asked
  ASSERT_TRUE(SetThreadToken(nullptr, token));
  EXPECT_EQ(PageMediaSizePtPcHelper::GetPaperInfoForAnXpsFilter(kFormsPrinter).size(), 6u);
  EXPECT_EQ(Planted().asked, 2);
}

TEST_F(FormsListTest, TheTokenIsOnlyOnTheThreadForTheCall) {
  EXPECT_EQ(Names(PageMediaSizePtPcHelper::GetFilteredPaperInfoForAnXpsFilter(kFormsPrinter, token)),
            (std::vector<std::u16string>{u"A4", u"Custom", u"Card"}));
  EXPECT_FALSE(ThreadImpersonates());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_TOKEN));

  // Without a real token nothing is asked and nothing stays on the thread.
  for (HANDLE none : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
    EXPECT_TRUE(PageMediaSizePtPcHelper::GetFilteredPaperInfoForAnXpsFilter(kFormsPrinter, none).empty());
    EXPECT_FALSE(ThreadImpersonates());
  }
  // A thread that impersonates already keeps its token.
  ASSERT_TRUE(SetThreadToken(nullptr, token));
  EXPECT_EQ(PageMediaSizePtPcHelper::GetFilteredPaperInfoForAnXpsFilter(kFormsPrinter, token).size(), 3u);
  EXPECT_TRUE(ThreadImpersonates());
}

TEST_F(FormsListTest, AFailedOrShortSecondAnswerIsNeverACount) {
  ASSERT_TRUE(SetThreadToken(nullptr, token));
  Planted().secondAnswer = -1;
  EXPECT_TRUE(PageMediaSizePtPcHelper::GetPaperInfoForAnXpsFilter(kFormsPrinter).empty());
  Planted().secondAnswer = 2;
  EXPECT_EQ(PageMediaSizePtPcHelper::GetPaperInfoForAnXpsFilter(kFormsPrinter).size(), 2u);
  // A driver that claims more than the buffer holds is held to the buffer.
  Planted().secondAnswer = 1000;
  EXPECT_EQ(PageMediaSizePtPcHelper::GetPaperInfoForAnXpsFilter(kFormsPrinter).size(), 16u);
  // A printer without an answer gives nothing.
  EXPECT_TRUE(PageMediaSizePtPcHelper::GetPaperInfoForAnXpsFilter(u"No Such Printer").empty());
}

}  // namespace
