// The print-capabilities document: ParameterDef, Feature and Option shapes compared with golden
// files after xmllint's canonicalisation, display-name replacement, the option and scored-property
// queries below a feature, and the deletion of definitions.
#include <functional>

#include "PrintCapabilitiesXmlDocument.h"
#include "TicketDocFixture.h"

using namespace ticketdoc_test;

namespace {

constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

struct CapabilitiesTest : testing::Test {
  Apartment apartment;
  tlm::testing::TempRoot root;
  ComRef<IXMLDOMDocument2> dom;

  PrintCapabilitiesXmlDocument Load(const std::string& fixture) {
    *dom.Out() = LoadDom(ReadFixture(fixture));
    return PrintCapabilitiesXmlDocument(dom.Get());
  }
  std::string Canonical(const std::filesystem::path& file) {
    auto out = tlm::testing::RunTool({"xmllint", "--nonet", "--c14n", file.string()});
    EXPECT_TRUE(out) << file;
    return out.value_or("");
  }
  void ExpectGolden(const std::string& golden) {
    const auto written = WriteDocument(dom.Get(), root, "built.xml");
    EXPECT_EQ(Canonical(written), Canonical(std::filesystem::path(TLM_TICKETDOC_FIXTURES) / "golden" / golden))
        << golden;
  }
  // The node the XPath selects in the document.
  ComRef<IXMLDOMNode> Select(const char16_t* xpath) {
    ComRef<IXMLDOMNode> node;
    CComBSTR query(xpath);
    EXPECT_EQ(dom->selectSingleNode(query, node.Out()), S_OK) << Narrow(xpath);
    return node;
  }
};

using Build = std::function<void(PrintCapabilitiesXmlDocument&, IXMLDOMElement**)>;

TEST_F(CapabilitiesTest, BuildersWriteTheirGoldenShapes) {
  CComBSTR psk(u"psk:"), tlmk(u"tlmk:"), none, unconditional(u"Unconditional"), optional(u"Optional");
  CComBSTR copies(u"copies"), base64(u"base64"), scaleUnit(u"percent");
  struct Case {
    const char* golden;
    Build build;
  } cases[] = {
      // Multiple 1 follows UnitType; the display name, in the keywords namespace, comes last.
      {"caps-integer.xml",
       [&](auto& doc, auto** e) {
         doc.CreateIntegerParameterDef(psk, CComBSTR(u"JobCopiesAllDocuments"), unconditional, CComBSTR(u"Copies"), 1, 1,
                                       999, 1, copies, e);
       }},
      // Multiple 0 or below and an empty display name write neither; negatives by "%i".
      {"caps-integer-bare.xml",
       [&](auto& doc, auto** e) {
         doc.CreateIntegerParameterDef(psk, CComBSTR(u"Offset"), optional, none, -5, -10, 10, -1, copies, e);
       }},
      // The provider's private job data: no display name, an empty default last.
      {"caps-string.xml",
       [&](auto& doc, auto** e) {
         doc.CreateStringParameterDef(tlmk, CComBSTR(u"JobData"), optional, none, none, 0, 3500000, base64, e);
       }},
      {"caps-string-named.xml",
       [&](auto& doc, auto** e) {
         doc.CreateStringParameterDef(none, CComBSTR(u"Comment"), optional, CComBSTR(u"Comment"), CComBSTR(u"a&b"), 1, 64,
                                      base64, e);
       }},
      // DefaultValue 1.50 typed string, limits 10.25 and 0.00 typed decimal, Multiple 0.50.
      {"caps-real.xml",
       [&](auto& doc, auto** e) {
         doc.CreateRealParameterDef(psk, CComBSTR(u"Scale"), unconditional, CComBSTR(u"Scale"), 1.5f, 0.0f, 10.25f, 0.5f,
                                    scaleUnit, e);
       }},
      {"caps-real-bare.xml",
       [&](auto& doc, auto** e) {
         doc.CreateRealParameterDef(psk, CComBSTR(u"Gamma"), optional, none, 2.5f, 0.0f, 4.0f, 0.0f, scaleUnit, e);
       }},
      // A PickOne feature with an option appended by the document and one appended here; the
      // feature's name is in the keywords namespace even when it looks private.
      {"caps-feature.xml",
       [&](auto& doc, auto** e) {
         doc.CreatePickOneFeature(CComBSTR(u"JobDuplexAllDocumentsContiguously"), CComBSTR(u"Duplex"), e);
         doc.CreateAndAppendOption(CComBSTR(u"OneSided"), psk, CComBSTR(u"One sided"), CComBSTR(u"None"), *e);
         ComRef<IXMLDOMElement> option;
         doc.CreateOption(CComBSTR(u"Booklet"), tlmk, none, none, option.Out());
         doc.AppendChild(*e, option.Get());
         ComRef<IXMLDOMElement> plain;
         doc.CreateFeature(CComBSTR(u"tlmk:Odd"), none, plain.Out());
         doc.AppendChildToRootNode(plain.Get());
       }},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.golden);
    PrintCapabilitiesXmlDocument doc = Load("capabilities-bare.xml");
    ComRef<IXMLDOMElement> element;
    c.build(doc, element.Out());
    ASSERT_TRUE(element);
    doc.AppendChildToRootNode(element.Get());
    ExpectGolden(c.golden);
  }
}

TEST_F(CapabilitiesTest, OptionArgumentsAreCheckedBeforeAnythingIsMade) {
  PrintCapabilitiesXmlDocument doc = Load("capabilities-bare.xml");
  CComBSTR name(u"OneSided"), psk(u"psk:"), none;
  ComRef<IXMLDOMElement> option;
  EXPECT_EQ(Raised([&] { doc.CreateOption(none, psk, none, none, option.Out()); }), E_INVALIDARG);
  EXPECT_EQ(Raised([&] { doc.CreateOption(name, none, none, none, option.Out()); }), E_INVALIDARG);
  EXPECT_FALSE(option);
}

TEST_F(CapabilitiesTest, DisplayNamesAreReplacedWhereTheyExist) {
  PrintCapabilitiesXmlDocument doc = Load("capabilities-features.xml");
  ComRef<IXMLDOMNode> feature = Select(u"//psf:Feature[@name = 'psk:PageResolution']");
  ComRef<IXMLDOMNode> plain = Select(u"//psf:Option[@name = 'psk:Plain']");
  CComBSTR psk(u"psk:"), text(u"Quality"), draft(u"Draft"), plainName(u"Plain"), missing(u"Missing");
  EXPECT_EQ(doc.ReplaceDisplayNamePropertyValue(feature.Get(), text), S_OK);
  EXPECT_EQ(doc.ReplaceDisplayNamePropertyValue(plain.Get(), text), kNotFound);
  EXPECT_EQ(Raised([&] { doc.ReplaceDisplayNamePropertyValue(nullptr, text); }), E_INVALIDARG);
  struct Case {
    BSTR option;
    HRESULT hr;
  } cases[] = {{draft, S_OK}, {plainName, S_OK}, {missing, S_FALSE}};
  CComBSTR renamed(u"Fast");
  for (auto const& c : cases) EXPECT_EQ(doc.ReplaceOptionDisplayNamePropertyValue(feature.Get(), psk, c.option, renamed), c.hr);
  EXPECT_EQ(Raised([&] { doc.ReplaceOptionDisplayNamePropertyValue(nullptr, psk, draft, renamed); }), E_POINTER);
  auto file = WriteDocument(dom.Get(), root, "renamed.xml");
  struct Text {
    const char16_t* query;
    const char* answer;
  } texts[] = {
      {u"string(//psf:Feature[@name = 'psk:PageResolution']/psf:Property/psf:Value)", "Quality"},
      {u"string(//psf:Option[@name = 'psk:Draft']/psf:Property/psf:Value)", "Fast"},
      // An option without a display name gets none.
      {u"count(//psf:Option[@name = 'psk:Plain']/psf:Property)", "0"},
  };
  for (auto const& t : texts) EXPECT_EQ(XmllintXPath(file, ForXmllint(t.query)), t.answer) << Narrow(t.query);
}

TEST_F(CapabilitiesTest, OptionsAndScoredPropertiesBelowAFeatureAreRead) {
  PrintCapabilitiesXmlDocument doc = Load("capabilities-features.xml");
  ComRef<IXMLDOMNode> feature = Select(u"//psf:Feature[@name = 'psk:PageResolution']");
  ComRef<IXMLDOMNodeList> options = doc.GetChildOptionNodes(feature.Get());
  long count = 0;
  options->get_length(&count);
  EXPECT_EQ(count, 3);  // direct children only: not the nested option
  CComBSTR psk(u"psk:"), resolution(u"ResolutionX"), empty(u"Empty"), absent(u"ResolutionY");
  struct Case {
    const char16_t* option;
    int integer;
  } cases[] = {
      {u"Draft", 600},  // leading digits
      {u"Plain", 0},    // no leading digits
      {u"Nested", 1200},  // the first in document order, at any depth
  };
  for (auto const& c : cases) {
    ComRef<IXMLDOMNode> option;
    CComBSTR name(c.option);
    ASSERT_EQ(doc.GetChildOptionNodeIfExists(feature.Get(), psk, name, option.Out()), S_OK);
    EXPECT_EQ(doc.GetChildScoredPropertyValueAsInteger(option.Get(), resolution), c.integer) << Narrow(c.option);
  }
  ComRef<IXMLDOMNode> nested, none;
  CComBSTR nestedName(u"Nested"), missing(u"Missing");
  doc.GetChildOptionNodeIfExists(feature.Get(), psk, nestedName, nested.Out());
  EXPECT_EQ(Raised([&] { doc.GetChildScoredPropertyValueAsString(nested.Get(), empty); }), E_FAIL);
  EXPECT_EQ(Raised([&] { doc.GetChildScoredPropertyValueAsInteger(nested.Get(), absent); }), E_FAIL);
  EXPECT_EQ(doc.GetChildOptionNodeIfExists(feature.Get(), psk, missing, none.Out()), S_FALSE);
  EXPECT_FALSE(none);
}

TEST_F(CapabilitiesTest, OnlyTheFirstDefinitionOfANameIsDeleted) {
  PrintCapabilitiesXmlDocument doc = Load("capabilities-features.xml");
  CComBSTR psk(u"psk:"), copies(u"JobCopiesAllDocuments"), other(u"Other");
  EXPECT_EQ(doc.DeleteParameterDefNodeIfExists(psk, copies), S_OK);
  auto file = WriteDocument(dom.Get(), root, "deleted.xml");
  EXPECT_EQ(XmllintXPath(file, ForXmllint(u"string(//psf:ParameterDef/psf:Property/@name)")), "psf:UnitType");
  EXPECT_EQ(doc.DeleteParameterDefNodeIfExists(psk, other), S_FALSE);
}

}  // namespace
