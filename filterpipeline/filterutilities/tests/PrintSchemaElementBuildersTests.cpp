// The Print Schema element builders: Property, ScoredProperty and ParameterRef shapes appended to
// small tickets and compared with golden files after xmllint's canonicalisation, and the
// arguments each builder refuses, with nothing appended when a member fails.
#include <functional>

#include "TicketDocFixture.h"

using namespace ticketdoc_test;

namespace {

using PrintSchema::PrintSchemaKeywordsNamespace;
using PrintSchema::PrintSchemaUserKeywordsNamespace;

/// The builders opened to the tests.
class BuilderDocument : public TestDocument {
 public:
  using TestDocument::TestDocument;
  using PrintSchemaXmlDocument::CreateIntegerScoredProperty;
  using PrintSchemaXmlDocument::CreateProperty;
  using PrintSchemaXmlDocument::CreateRealScoredProperty;
  using PrintSchemaXmlDocument::CreateScoredProperty;
  using PrintSchemaXmlDocument::CreateStringScoredProperty;
};

// The apartment is declared before dom, and members are destroyed in reverse order, so the
// document pointer is released while the apartment object still exists. Keep that order when
// adding members.
struct BuilderTest : testing::Test {
  Apartment apartment;
  tlm::testing::TempRoot root;
  ComRef<IXMLDOMDocument2> dom;

  // The returned document works on the same DOM that dom holds, which is how ExpectGolden and
  // RootChildren see what a builder appended. rootName has to match the root element of the
  // fixture, so a capabilities fixture needs its name passed in.
  BuilderDocument Load(const std::string& fixture, const WCHAR* rootName = u"PrintTicket") {
    *dom.Out() = LoadDom(ReadFixture(fixture));
    return BuilderDocument(rootName, dom.Get());
  }
  // xmllint's canonical form of a file.
  std::string Canonical(const std::filesystem::path& file) {
    // Canonical XML sorts attributes and namespace declarations and settles quotes and empty tags,
    // so a difference that remains is one of content and not of how the DOM happened to serialise
    // it.
    auto out = tlm::testing::RunTool({"xmllint", "--nonet", "--c14n", file.string()});
    EXPECT_TRUE(out) << file;
    // A failed run has been recorded by the expectation above. The empty string merely lets the
    // test go on, and two failed runs comparing equal cannot turn it green.
    return out.value_or("");
  }
  void ExpectGolden(const std::string& golden) {
    const auto written = WriteDocument(dom.Get(), root, "built.xml");
    // Both sides take the same route through xmllint, so the golden file may be kept in a readable
    // layout as long as its canonical form, whitespace between elements included, stays the same.
    EXPECT_EQ(Canonical(written), Canonical(std::filesystem::path(TLM_TICKETDOC_FIXTURES) / "golden" / golden))
        << golden;
  }
  long RootChildren() {
    ComRef<IXMLDOMNodeList> children;
    CComBSTR all(u"/*/*");
    EXPECT_EQ(dom->selectNodes(all, children.Out()), S_OK);
    // Starts at -1 so that a get_length that writes nothing cannot be taken for an empty root.
    long count = -1;
    children->get_length(&count);
    return count;
  }
};

// Appends a built element to the root and releases it.
void Append(BuilderDocument& doc, IXMLDOMElement* element) {
  // A fatal assertion leaves this helper and not the calling test, so the test carries on with its
  // next builder. It is here to keep the null pointer from being used below.
  ASSERT_NE(element, nullptr);
  doc.AppendChildToRootNode(element);
  // Gives back the reference that the Create call handed out. The caller's pointer must not be
  // used after this; the tests only pass its address to the next Create call.
  element->Release();
}

}  // namespace

TEST_F(BuilderTest, PropertiesHaveTheirGoldenShapes) {
  BuilderDocument doc = Load("builders.xml");
  IXMLDOMElement* element = nullptr;
  EXPECT_EQ(doc.CreateProperty(PrintSchemaKeywordsNamespace, CComBSTR(u"ImageableSizeWidth"), &element), S_OK);
  Append(doc, element);
  // The private namespace gets the prefix the construction gave it.
  EXPECT_EQ(doc.CreateProperty(PrintSchemaUserKeywordsNamespace, CComBSTR(u"Sample"), &element), S_OK);
  Append(doc, element);
  // The root is used as a borrowed pointer: nothing here releases it, unlike the elements that
  // come from the Create calls.
  IXMLDOMNode* parent = doc.GetRootNode();
  // A negative number, so the golden file also fixes how the sign is written.
  doc.AppendChildIntegerProperty(parent, PrintSchemaKeywordsNamespace, CComBSTR(u"PageImageableWidth"), -5);
  // A null text is accepted for a plain string property, whereas CreateStringScoredProperty
  // refuses an empty value in the last test of this fixture.
  doc.AppendChildStringProperty(parent, PrintSchemaKeywordsNamespace, CComBSTR(u"JobName"), nullptr);
  // The angle brackets and the ampersand must come out escaped and the quotes unharmed; otherwise
  // the written file would not parse or would differ from the golden text.
  doc.AppendChildStringProperty(parent, PrintSchemaUserKeywordsNamespace, CComBSTR(u"Comment"),
                                CComBSTR(u"a <b> & \"c\""));
  ExpectGolden("property.xml");
}

TEST_F(BuilderTest, ScoredPropertiesHaveTheirGoldenShapes) {
  BuilderDocument doc = Load("builders.xml");
  IXMLDOMElement* element = nullptr;
  // 2.5 has an exact binary form, so rounding plays no part in the expected text. The 0.126 in the
  // bare-prefix test covers the other kind.
  EXPECT_EQ(doc.CreateRealScoredProperty(CComBSTR(u"MediaSizeWidth"), 2.5f, &element), S_OK);
  Append(doc, element);
  EXPECT_EQ(doc.CreateIntegerScoredProperty(CComBSTR(u"MediaSizeHeight"), -297000, &element), S_OK);
  Append(doc, element);
  // The keywords prefix goes in front whatever the name looks like.
  EXPECT_EQ(doc.CreateStringScoredProperty(CComBSTR(u"tlmk:Odd"), CComBSTR(u"Plain"), &element), S_OK);
  Append(doc, element);
  IXMLDOMNode* parent = doc.GetRootNode();
  doc.AppendChildQNameScoredProperty(parent, CComBSTR(u"MediaType"), CComBSTR(u"PageMediaSizeCustom"));
  ComRef<IXMLDOMElement> inner;
  // The reference becomes the child of the scored property built next. inner keeps its own
  // reference and drops it at the end of the test, so Append has just the outer element to
  // release.
  doc.CreateParameterRef(CComBSTR(u"psk:"), CComBSTR(u"Inner"), inner.Out());
  EXPECT_EQ(doc.CreateScoredProperty(CComBSTR(u"Holder"), inner.Get(), &element), S_OK);
  Append(doc, element);
  // The largest 32-bit signed integer, to show that the number is written in full.
  doc.AppendChildIntegerScoredProperty(parent, CComBSTR(u"Copies"), 2147483647);
  ExpectGolden("scored-property.xml");
}

TEST_F(BuilderTest, ParameterRefsHaveTheirGoldenShapes) {
  BuilderDocument doc = Load("builders.xml");
  IXMLDOMElement* element = nullptr;
  doc.CreateParameterRef(CComBSTR(u"psk:"), CComBSTR(u"PageMediaSizeMediaSizeWidth"), &element);
  Append(doc, element);
  // The scored property takes exactly the prefix it is given, an empty one too.
  doc.CreateParameterRefScoredProperty(nullptr, CComBSTR(u"Width"), CComBSTR(u"tlmk:"), CComBSTR(u"CustomWidth"),
                                       &element);
  Append(doc, element);
  doc.AppendChildParameterRefScoredProperty(doc.GetRootNode(), CComBSTR(u"tlmk:"), CComBSTR(u"Height"),
                                            CComBSTR(u"psk:"), CComBSTR(u"PageMediaSizeMediaSizeHeight"));
  ExpectGolden("parameter-ref.xml");
}

// A document with its own prefixes and no XML Schema declarations: plain "type" and bare types.
TEST_F(BuilderTest, OtherPrefixesAndUndeclaredSchemaNamespaces) {
  // This fixture has another root element, so the default PrintTicket would not fit it.
  BuilderDocument doc = Load("builders-bare.xml", u"PrintCapabilities");
  IXMLDOMNode* parent = doc.GetRootNode();
  doc.AppendChildIntegerProperty(parent, PrintSchemaKeywordsNamespace, CComBSTR(u"PageImageableWidth"), 12);
  IXMLDOMElement* element = nullptr;
  // 0.126 cannot be held exactly in a float, so the golden file pins the decimal text that the
  // builder makes of it.
  EXPECT_EQ(doc.CreateRealScoredProperty(CComBSTR(u"MediaSizeWidth"), 0.126f, &element), S_OK);
  Append(doc, element);
  // The caller passes the prefixes complete with their colon, and here they have to be the
  // document's own kw: and not the usual psk:.
  doc.AppendChildParameterRefScoredProperty(parent, CComBSTR(u"kw:"), CComBSTR(u"Size"), CComBSTR(u"kw:"),
                                            CComBSTR(u"Width"));
  ExpectGolden("bare-prefixes.xml");
}

TEST_F(BuilderTest, RefusedArgumentsRaiseAndAppendNothing) {
  BuilderDocument doc = Load("builders.xml");
  // This local hides the fixture's temporary directory of the same name; in this test root means
  // the ticket's root node.
  IXMLDOMNode* root = doc.GetRootNode();
  // The lambdas in the table capture these by reference, so they must be declared before it and
  // live until the loop has finished.
  const CComBSTR name(u"Name"), psk(u"psk:"), empty(u""), type(u"string"), value(u"v");
  IXMLDOMElement* element = nullptr;
  // Each row is one call that must raise. A missing out pointer or a null node to insert gives
  // E_POINTER. Empty or null names, an unknown namespace and a null parent of the typed append
  // helpers give E_INVALIDARG.
  struct Case {
    const char* call;
    std::function<void()> body;
    HRESULT expected;
  } cases[] = {
      {"CreateProperty, no out", [&] { doc.CreateProperty(PrintSchemaKeywordsNamespace, name, nullptr); }, E_POINTER},
      {"CreateProperty, empty name", [&] { doc.CreateProperty(PrintSchemaKeywordsNamespace, empty, &element); },
       E_INVALIDARG},
      {"CreateProperty, unknown namespace",
       [&] { doc.CreateProperty(static_cast<PrintSchema::MsPrintTicketNamespacesEnum>(3), name, &element); },
       E_INVALIDARG},
      {"typed CreateProperty, empty type",
       [&] { doc.CreateProperty(PrintSchemaKeywordsNamespace, name, empty, value, &element); }, E_INVALIDARG},
      {"CreateScoredProperty, null name", [&] { doc.CreateScoredProperty(nullptr, &element); }, E_INVALIDARG},
      {"typed CreateScoredProperty, empty value", [&] { doc.CreateScoredProperty(name, type, empty, &element); },
       E_INVALIDARG},
      {"CreateScoredProperty, null child",
       [&] { doc.CreateScoredProperty(name, static_cast<IXMLDOMNode*>(nullptr), &element); }, E_POINTER},
      {"CreateStringScoredProperty, empty value", [&] { doc.CreateStringScoredProperty(name, empty, &element); },
       E_INVALIDARG},
      {"CreateIntegerScoredProperty, no out", [&] { doc.CreateIntegerScoredProperty(name, 1, nullptr); }, E_POINTER},
      {"CreateRealScoredProperty, empty name", [&] { doc.CreateRealScoredProperty(empty, 1.0f, &element); },
       E_INVALIDARG},
      {"CreateParameterRef, empty prefix", [&] { doc.CreateParameterRef(empty, name, &element); }, E_INVALIDARG},
      {"CreateParameterRef, no out", [&] { doc.CreateParameterRef(psk, name, nullptr); }, E_POINTER},
      {"CreateParameterRefScoredProperty, no out",
       [&] { doc.CreateParameterRefScoredProperty(psk, name, psk, name, nullptr); }, E_POINTER},
      {"AppendChildToRootNode, null", [&] { doc.AppendChildToRootNode(nullptr); }, E_POINTER},
      {"AppendChild, null child", [&] { doc.AppendChild(root, nullptr); }, E_POINTER},
      {"AppendChildIntegerProperty, null parent",
       [&] { doc.AppendChildIntegerProperty(nullptr, PrintSchemaKeywordsNamespace, name, 1); }, E_INVALIDARG},
      {"AppendChildStringProperty, null parent",
       [&] { doc.AppendChildStringProperty(nullptr, PrintSchemaKeywordsNamespace, name, value); }, E_INVALIDARG},
      {"AppendChildIntegerScoredProperty, null parent", [&] { doc.AppendChildIntegerScoredProperty(nullptr, name, 1); },
       E_INVALIDARG},
      {"AppendChildQNameScoredProperty, null parent", [&] { doc.AppendChildQNameScoredProperty(nullptr, name, value); },
       E_INVALIDARG},
      {"AppendChildParameterRefScoredProperty, null parent",
       [&] { doc.AppendChildParameterRefScoredProperty(nullptr, psk, name, psk, name); }, E_INVALIDARG},
      // Failures after the outer element is built: the parent gets nothing.
      {"AppendChildIntegerProperty, empty name",
       [&] { doc.AppendChildIntegerProperty(root, PrintSchemaKeywordsNamespace, empty, 1); }, E_INVALIDARG},
      {"AppendChildParameterRefScoredProperty, empty reference",
       [&] { doc.AppendChildParameterRefScoredProperty(root, psk, name, psk, empty); }, E_INVALIDARG},
      {"AppendChildQNameScoredProperty, empty name", [&] { doc.AppendChildQNameScoredProperty(root, empty, value); },
       E_INVALIDARG},
  };
  for (auto const& c : cases) {
    // Cleared before each call, so the release below can only concern something that this row's
    // call handed out.
    element = nullptr;
    EXPECT_EQ(Raised(c.body), c.expected) << c.call;
    if (element) element->Release();
    // The document is loaded once for the whole table, so the root must still be empty after each
    // row. A stray element would fail the row that left it and the rows after it.
    EXPECT_EQ(RootChildren(), 0) << c.call;
  }
}
