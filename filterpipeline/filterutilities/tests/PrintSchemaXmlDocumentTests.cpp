// The Print Schema document base over fixture tickets: construction and prefixes, the private
// prefix fix-up, queries beside xmllint's answers, values and parameter references, deletions.
#include "PrintTicketQueryBuilder.h"
#include "TicketDocFixture.h"

using namespace ticketdoc_test;

namespace {

// The Win32 code wrapped as a failing HRESULT, 0x80070490. It is distinct from the S_FALSE that
// the deletions return, so a lookup without a result can be caught with FAILED.
constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

struct DocumentTest : testing::Test {
  Apartment apartment;
  tlm::testing::TempRoot root;
  ComRef<IXMLDOMDocument2> dom;

  // Each call replaces the DOM held in dom. Ours and WriteDocument therefore work on the fixture
  // loaded last, including whatever the document's constructor changed in it.
  TestDocument Load(const std::string& fixture, const WCHAR* rootName = u"PrintTicket") {
    *dom.Out() = LoadDom(ReadFixture(fixture));
    return TestDocument(rootName, dom.Get());
  }
  // The number of nodes our selectNodes finds, and the text of the first.
  std::pair<long, std::string> Ours(std::u16string const& query) {
    ComRef<IXMLDOMNodeList> list;
    CComBSTR text(query);
    EXPECT_EQ(dom->selectNodes(text, list.Out()), S_OK) << Narrow(query);
    long count = 0;
    list->get_length(&count);
    std::string first;
    ComRef<IXMLDOMNode> node;
    // Asking an empty list for item 0 gives S_FALSE and no node, so first stays empty for a query
    // that selects nothing.
    if (list->get_item(0, node.Out()) == S_OK) {
      CComBSTR value;
      node->get_text(&value);
      first = Narrow(value.View());
    }
    return {count, first};
  }
  // Wraps the query in count() unless it already starts with it: //a is sent as count(//a), while
  // count(//a) goes out as it is. The deletion table passes the second form.
  long XmllintCount(const std::filesystem::path& file, const std::string& query) {
    auto out = XmllintXPath(file, query.rfind("count(", 0) == 0 ? query : "count(" + query + ")");
    EXPECT_TRUE(out) << query;
    // No node count is negative, so -1 also makes the caller's comparison fail when xmllint gave
    // no answer.
    return out ? std::stol(*out) : -1;
  }
};

// Runs the steps on a fresh builder, so no part of one query can leak into the next. The text is
// copied out because the BSTR is freed when this function returns.
std::u16string QueryOf(std::function<void(PrintTicketQueryBuilder&)> const& steps) {
  PrintTicketQueryBuilder builder(CComBSTR(u"psf:"));
  steps(builder);
  CComBSTR query;
  builder.GetQuery(&query);
  return std::u16string(query.View());
}

}  // namespace

TEST_F(DocumentTest, BuiltQueriesSelectWhatXmllintSelects) {
  TestDocument doc = Load("ticket.xml");
  // Written after the construction, as the constructor may change the DOM. Both engines then
  // answer for the same tree.
  const auto file = WriteDocument(dom.Get(), root, "ticket.xml");
  // The null string stands for no prefix: the name is then matched bare, as with
  // JobCopiesAllDocuments in the second row.
  const CComBSTR psk(u"psk:"), none;
  struct Case {
    // Names the row in failure messages. The query is built while the table is initialised, so an
    // exception from the builder would end the test before the first row is compared.
    const char* use;
    std::u16string query;
    long expected;
  } cases[] = {
      {"feature", QueryOf([&](auto& b) { b.AddFeature(psk, CComBSTR(u"PageMediaSize")); }), 3},
      {"feature without prefix", QueryOf([&](auto& b) { b.AddFeature(none, CComBSTR(u"JobCopiesAllDocuments")); }), 1},
      {"option union", QueryOf([&](auto& b) {
         b.AddFeature(psk, CComBSTR(u"JobDuplexAllDocumentsContiguously"));
         b.AddOption(psk);
       }), 1},  // its option; the option-name branch looks for a scored property of the feature itself
      {"option of the first media size", QueryOf([&](auto& b) {
         b.AddFeature(psk, CComBSTR(u"PageMediaSize"));
         b.AddOption(psk);
       }), 3},
      {"scored property", QueryOf([&](auto& b) {
         b.AddFeature(psk, CComBSTR(u"PageMediaSize"));
         b.AddScoredProperty(psk, CComBSTR(u"MediaSizeWidth"));
       }), 1},
      {"property at any depth", QueryOf([&](auto& b) { b.AddProperty(psk, CComBSTR(u"JobID")); }), 2},
      {"parameter reference", QueryOf([&](auto& b) { b.AddParameterRef(psk, CComBSTR(u"PageMediaSizeMediaSizeHeight")); }), 1},
      {"parameter value", QueryOf([&](auto& b) {
         b.AddParameterInit(psk, CComBSTR(u"PageScale"));
         b.AddValue();
       }), 1},
      {"no definition", QueryOf([&](auto& b) { b.AddParameterDef(psk, CComBSTR(u"PageScale")); }), 0},
      // Names holding quotes select exactly their own feature.
      {"double quote", QueryOf([&](auto& b) { b.AddFeature(none, CComBSTR(u"My \"Letter\"")); }), 1},
      {"single quote", QueryOf([&](auto& b) { b.AddFeature(none, CComBSTR(u"My 'Letter'")); }), 1},
      {"both quotes", QueryOf([&](auto& b) { b.AddFeature(none, CComBSTR(u"Bob's \"A4\"")); }), 1},
      {"a quote that is not there", QueryOf([&](auto& b) { b.AddFeature(none, CComBSTR(u"Bob's A4\"")); }), 0},
  };
  for (const auto& c : cases) {
    auto [count, first] = Ours(c.query);
    EXPECT_EQ(count, c.expected) << c.use;
    const std::string converted = ForXmllint(c.query);
    // Compared with our own count and not with the table's number, so the messages show whether
    // the two engines disagree or the expectation is off.
    EXPECT_EQ(XmllintCount(file, converted), count) << c.use << ": " << converted;
    // With nothing selected both texts would be empty and equal, which proves nothing, so only
    // queries with a result are compared by text.
    if (count > 0) {
      // The string() of a node set is the text of its first node, which is what Ours returns
      // beside the count. The question mark stands for a failed run.
      EXPECT_EQ(XmllintXPath(file, "string(" + converted + ")").value_or("?"), first) << c.use;
    }
  }
  // A relative query from a found node.
  ComRef<IXMLDOMNode> feature;
  // Fatal, because the found node is dereferenced below.
  ASSERT_EQ(doc.GetFeatureNodeIfExists(psk, CComBSTR(u"PageMediaSize"), feature.Out()), S_OK);
  // The second argument replaces the default start of the path. With a dot the query begins at the
  // node it is run on, here the feature found above, and not at the top of the document.
  PrintTicketQueryBuilder relative(CComBSTR(u"psf:"), CComBSTR(u"."));
  relative.AddChildOptionName(psk, CComBSTR(u"ISOA4"));
  CComBSTR query;
  relative.GetQuery(&query);
  ComRef<IXMLDOMNode> option;
  EXPECT_EQ(feature->selectSingleNode(query, option.Out()), S_OK);
  // selectSingleNode reports a miss with S_FALSE and a null node, so the code and the pointer are
  // both checked.
  EXPECT_TRUE(option);
}

TEST_F(DocumentTest, ConstructionLearnsThePrefixesTheDocumentUses) {
  TestDocument usual = Load("ticket.xml");
  EXPECT_EQ(usual.GetFrameworkNsPrefix().View(), u"psf:");
  EXPECT_EQ(usual.GetKeywordsNsPrefix().View(), u"psk:");
  // This ticket's private prefix is ns0000: and not the tlmk: of the fix-up tests, so code has to
  // ask the document for the prefix and must not assume one.
  EXPECT_EQ(usual.GetNsPrefix(PrintSchema::PrintSchemaUserKeywordsNamespace).View(), u"ns0000:");
  // A value that names none of the known namespaces raises; it is not answered with an empty
  // prefix.
  EXPECT_EQ(Raised([&] { usual.GetNsPrefix(static_cast<PrintSchema::MsPrintTicketNamespacesEnum>(3)); }), E_INVALIDARG);

  TestDocument other = Load("other-prefixes.xml");
  EXPECT_EQ(other.GetFrameworkNsPrefix().View(), u"fw:");
  EXPECT_EQ(other.GetKeywordsNsPrefix().View(), u"kw:");
  ComRef<IXMLDOMNode> feature;
  EXPECT_EQ(other.GetFeatureNodeIfExists(CComBSTR(u"kw:"), CComBSTR(u"PageMediaSize"), feature.Out()), S_OK);
  // An XPath prefix has to be bound before a query may use it. That fw: resolves here shows that
  // the construction bound the document's own prefixes for selection.
  EXPECT_EQ(other.QueryNode(CComBSTR(u"//fw:Feature/fw:Option")), S_OK);

  // Roots and fixtures that the constructor must refuse by raising. S_FALSE counts as success for
  // the SUCCEEDED macro, so whoever catches a wrong root has to compare the code itself.
  struct Refused {
    const char* fixture;
    const WCHAR* rootName;
    HRESULT expected;
  } refused[] = {
      {"default-framework.xml", u"PrintTicket", E_FAIL},  // the framework as the default namespace
      {"ticket.xml", u"PrintCapabilities", S_FALSE},      // another root
      {"capabilities.xml", u"PrintTicket", S_FALSE},
  };
  for (const auto& r : refused) {
    *dom.Out() = LoadDom(ReadFixture(r.fixture));
    // The document is a local of the lambda because only its constructor matters: the code
    // compared is the one raised before any object exists.
    EXPECT_EQ(Raised([&] { TestDocument doc(r.rootName, dom.Get()); }), r.expected) << r.fixture;
  }

  // A null DOM is accepted at construction, and the lack shows only on use: HasDomDocument is
  // false, get_xml returns E_FAIL, and GetNode raises E_PENDING where get_xml just returned its
  // code.
  TestDocument empty(u"PrintTicket", nullptr);
  EXPECT_FALSE(empty.HasDomDocument());
  CComBSTR xml;
  EXPECT_EQ(empty.get_xml(&xml), E_FAIL);
  ComRef<IXMLDOMNode> node;
  EXPECT_EQ(Raised([&] { empty.GetNode(CComBSTR(u"//x"), node.Out()); }), E_PENDING);
}

TEST_F(DocumentTest, ThePrivateNamespaceBecomesTlmkAndEveryOldNameStaysBound) {
  const std::string privateUri = Narrow(GetPrivateKeywordsNamespaceUri());
  {
    // The constructor does the renaming in the shared DOM itself, so the result stays in dom after
    // this wrapper is gone and can be written out below.
    TestDocument doc = Load("private-ns0001.xml");
    EXPECT_EQ(doc.GetUserKeywordsNsPrefix().View(), u"tlmk:");
  }
  const auto file = WriteDocument(dom.Get(), root, "fixed.xml");
  // The checks are left to xmllint on the written file, so a second parser judges the bindings.
  // Its namespace axis lists what is in scope at a node, including declarations inherited from an
  // ancestor.
  struct Check {
    const char* what;
    std::string xpath;
    std::string expected;
  } checks[] = {
      {"tlmk declared", "string(/*/namespace::*[name()='tlmk'])", privateUri},
      {"names renamed", "count(//*[starts-with(@name, 'tlmk:')])", "3"},
      {"no old names", "count(//*[starts-with(@name, 'ns0001:')])", "0"},
      {"keywords untouched", "count(//*[@name='psk:PageMediaSize'])", "1"},
      // The QName value and the other attribute keep ns0001, which still names the namespace.
      {"QName value kept", "string(//*[local-name()='Value'][1])", "ns0001:Upper"},
      {"QName value bound", "string(//*[local-name()='Value'][1]/namespace::*[name()='ns0001'])", privateUri},
      {"other attribute bound", "string(//*[@label='ns0001:Kept']/namespace::*[name()='ns0001'])", privateUri},
      {"one tlmk declaration", "count(/*/namespace::*[name()='tlmk'])", "1"},
  };
  // The answers are compared as text, which is why the counts in the table are strings.
  for (const auto& c : checks) EXPECT_EQ(XmllintXPath(file, c.xpath).value_or("?"), c.expected) << c.what;

  // A second construction of the written ticket gives the same document.
  CComBSTR written, first;
  dom->get_xml(&written);
  *dom.Out() = LoadDom(Narrow(written.View()));
  // Taken after the reparse but before the second construction. Comparing it with the later text
  // leaves the constructor as the one thing that could have made a difference.
  dom->get_xml(&first);
  {
    TestDocument again(u"PrintTicket", dom.Get());
    EXPECT_EQ(again.GetUserKeywordsNsPrefix().View(), u"tlmk:");
  }
  CComBSTR second;
  dom->get_xml(&second);
  // Tickets may be wrapped more than once on their way, so the fix-up has to settle: applied to
  // its own result, it must add no declaration and rename nothing.
  EXPECT_EQ(Narrow(second.View()), Narrow(first.View()));
}

// The fix-up renames a name only where its prefix stands for the private namespace, and never
// takes a prefix that the ticket binds to another namespace: every name keeps its meaning.
TEST_F(DocumentTest, ThePrivatePrefixFixUpKeepsWhatEveryNameMeans) {
  const std::string privateUri = Narrow(GetPrivateKeywordsNamespaceUri());
  // The start tag is left open on purpose: each case goes on with its own declarations and
  // attributes before closing it.
  const std::string head = "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/"
                           "printschemaframework\" xmlns:ns0001=\"" + privateUri + "\"";
  struct Check {
    std::string xpath;
    std::string expected;
  };
  struct Case {
    const char* what;
    std::string xml;
    // The prefix the fix-up must settle on. It is tlmk: when the ticket leaves that free, and
    // tlmk1: when tlmk stands for urn:other, even if that binding is only on an inner element.
    const char16_t* prefix;
    // In the last case ns0001:Stapling becomes tlmk:Stapling, but ns0001:Foreign and the option
    // inside it stay, since the inner declaration gives ns0001 another meaning for both. Hence the
    // count of 1 for names starting with tlmk:.
    std::vector<Check> checks;
  } cases[] = {
      {"tlmk bound to another namespace at the root",
       head + " xmlns:tlmk=\"urn:other\" version=\"1\"><psf:Feature name=\"ns0001:Stapling\">"
              "<psf:Option name=\"tlmk:Theirs\"/></psf:Feature></psf:PrintTicket>",
       u"tlmk1:",
       {{"string(/*/namespace::*[name()='tlmk'])", "urn:other"},
        {"string(//*[@name='tlmk1:Stapling']/namespace::*[name()='tlmk1'])", privateUri},
        {"string(//*[@name='tlmk:Theirs']/namespace::*[name()='tlmk'])", "urn:other"}}},
      {"tlmk bound to another namespace inside",
       head + " version=\"1\"><psf:Feature name=\"ns0001:Stapling\"/><psf:Feature xmlns:tlmk=\"urn:other\" "
              "name=\"tlmk:Theirs\"/></psf:PrintTicket>",
       u"tlmk1:",
       {{"string(//*[@name='tlmk1:Stapling']/namespace::*[name()='tlmk1'])", privateUri},
        {"string(//*[@name='tlmk:Theirs']/namespace::*[name()='tlmk'])", "urn:other"}}},
      {"the old prefix bound to another namespace inside",
       head + " version=\"1\"><psf:Feature name=\"ns0001:Stapling\"/><psf:Feature xmlns:ns0001=\"urn:other\" "
              "name=\"ns0001:Foreign\"><psf:Option name=\"ns0001:Inside\"/></psf:Feature></psf:PrintTicket>",
       u"tlmk:",
       {{"string(//*[@name='tlmk:Stapling']/namespace::*[name()='tlmk'])", privateUri},
        {"string(//*[@name='ns0001:Foreign']/namespace::*[name()='ns0001'])", "urn:other"},
        {"string(//*[@name='ns0001:Inside']/namespace::*[name()='ns0001'])", "urn:other"},
        {"count(//*[starts-with(@name, 'tlmk:')])", "1"}}},
  };
  // Gives each case a file of its own, so one ticket's output does not replace another's in the
  // directory.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      *dom.Out() = LoadDom(c.xml);
      // Constructing the document is the whole action under test; the prefix is read at once, and
      // the checks below work on the DOM it leaves behind.
      TestDocument fixed(u"PrintTicket", dom.Get());
      EXPECT_EQ(fixed.GetUserKeywordsNsPrefix().View(), std::u16string_view(c.prefix));
    }
    const auto file = WriteDocument(dom.Get(), root, "fixed" + std::to_string(n++) + ".xml");
    for (const auto& check : c.checks) EXPECT_EQ(XmllintXPath(file, check.xpath).value_or("?"), check.expected) << check.xpath;
  }
}

// The fix-up writes the ticket a parse gives back byte for byte (declarations before the other
// attributes, as a parse orders them), and a second construction, over the same tree or over the
// ticket read again, changes nothing.
TEST_F(DocumentTest, AFixedUpTicketKeepsItsBytes) {
  const std::string privateUri = Narrow(GetPrivateKeywordsNamespaceUri());
  // Both prefixes already stand for the private namespace and the names already use tlmk:, so the
  // fix-up has nothing to do here. The last comparison of the loop relies on that.
  const std::string declaredBoth =
      "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
      "xmlns:ns0001=\"" + privateUri + "\" xmlns:tlmk=\"" + privateUri + "\" "
      "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" version=\"1\">"
      "<psf:Feature name=\"tlmk:Stapling\"><psf:Option name=\"tlmk:TopLeft\"/></psf:Feature></psf:PrintTicket>";
  // One ticket that is already settled and one that needs renaming, because the rule about stable
  // bytes has to hold for both.
  for (const std::string& xml : {declaredBoth, ReadFixture("private-ns0001.xml")}) {
    *dom.Out() = LoadDom(xml);
    CComBSTR before, first, second;
    dom->get_xml(&before);
    { TestDocument once(u"PrintTicket", dom.Get()); }
    // The text after one construction is the reference for the three comparisons that follow: the
    // same tree wrapped again, the text parsed again, and that parsed tree wrapped once more.
    dom->get_xml(&first);
    { TestDocument twice(u"PrintTicket", dom.Get()); }
    dom->get_xml(&second);
    EXPECT_EQ(Narrow(second.View()), Narrow(first.View()));
    *dom.Out() = LoadDom(Narrow(first.View()));
    CComBSTR reread, third;
    dom->get_xml(&reread);
    // Checked before the third construction, so a change caused by the parse alone is not blamed
    // on the fix-up.
    EXPECT_EQ(Narrow(reread.View()), Narrow(first.View()));
    { TestDocument again(u"PrintTicket", dom.Get()); }
    dom->get_xml(&third);
    EXPECT_EQ(Narrow(third.View()), Narrow(first.View()));
    // Only the settled ticket has to equal its original. The other one had its names changed by
    // the first construction, so its text before and after rightly differ.
    if (xml == declaredBoth) {
      EXPECT_EQ(Narrow(first.View()), Narrow(before.View()));
    }
  }
}

TEST_F(DocumentTest, ValuesAndParameterReferencesResolve) {
  TestDocument doc = Load("ticket.xml");
  // A node that has an empty value gives S_OK, and a node without one gives the not-found code.
  // The text is empty in both cases, so a caller can tell them apart only by the result.
  struct Case {
    std::u16string xpath;
    HRESULT expected;
    std::u16string text;
  } cases[] = {
      {u"//psf:ScoredProperty[@name='psk:MediaSizeWidth']", S_OK, u"210000"},
      {u"//psf:ScoredProperty[@name='psk:MediaSizeHeight']", S_OK, u"297000"},  // through the ParameterInit
      {u"//psf:ScoredProperty[@name='psk:MediaSizeDepth']", kNotFound, u""},     // no such ParameterInit
      {u"//psf:Property[@name='psk:JobName']", S_OK, u""},                       // an empty value
      {u"//psf:Feature[@name='psk:PageMediaSize']", kNotFound, u""},             // neither Value nor reference
      {u"//psf:Property[@name='psk:Absent']", kNotFound, u""},
  };
  for (const auto& c : cases) {
    // text is new for each row, so what is compared at the end cannot be left over from the row
    // before.
    CComBSTR xpath(c.xpath), text;
    EXPECT_EQ(doc.QueryNodeValue(xpath, &text), c.expected) << Narrow(c.xpath);
    EXPECT_EQ(text.View(), c.text) << Narrow(c.xpath);
  }
  // Starts at a number the ticket does not hold, so the 12 must have been written by the call.
  int number = -1;
  EXPECT_EQ(doc.QueryNodeValue(CComBSTR(u"//psf:Property[@name='psk:JobID']"), &number), S_OK);
  EXPECT_EQ(number, 12);
  // An empty value read as an integer is 0 with S_OK, so it cannot be told from a stored zero in
  // this overload.
  EXPECT_EQ(doc.QueryNodeValue(CComBSTR(u"//psf:Property[@name='psk:JobName']"), &number), S_OK);
  EXPECT_EQ(number, 0);
  // When the lookup finds nothing, the caller's variable must keep its value. Code may therefore
  // set a default first and ignore the not-found result.
  number = 7;
  EXPECT_EQ(doc.QueryNodeValue(CComBSTR(u"//psf:Property[@name='psk:Absent']"), &number), kNotFound);
  EXPECT_EQ(number, 7);
  float real = 0;
  // The trailing /.. moves up to the parent of the initialiser. The 2.5 read next lies deeper
  // down, inside the initialiser, and must not be taken for the parent's own value.
  EXPECT_EQ(doc.QueryNodeValue(CComBSTR(u"//psf:ParameterInit[@name='psk:PageScale']/.."), &real), kNotFound);
  EXPECT_EQ(doc.QueryNodeValue(CComBSTR(u"//psf:ParameterInit[@name='psk:PageScale']"), &real), S_OK);
  EXPECT_FLOAT_EQ(real, 2.5f);
  EXPECT_EQ(doc.QueryNode(CComBSTR(u"//psf:Nothing")), kNotFound);
  // A query without a match returns a code, but a null query is a mistake by the caller and
  // raises.
  EXPECT_EQ(Raised([&] { doc.QueryNode(CComBSTR()); }), E_INVALIDARG);
  ComRef<IXMLDOMNode> node;
  // The lookup without IfExists in its name treats an absent feature as an error and raises, so it
  // suits only features the caller knows to be there.
  EXPECT_EQ(Raised([&] { doc.GetFeatureNode(CComBSTR(u"psk:"), CComBSTR(u"Absent"), node.Out()); }), E_FAIL);
}

TEST_F(DocumentTest, DeletionsRemoveExactlyWhatTheySay) {
  // Matches by local name because the counts are passed to xmllint without any prefix bindings.
  const std::string fw = "*[local-name()='Feature']";
  struct Case {
    const char* what;
    // Takes the document as an argument and does not capture one, since each row runs on a freshly
    // loaded ticket.
    std::function<HRESULT(TestDocument&)> deletion;
    // S_FALSE does not always mean that nothing went: DeletePrivateFeatures returns it for an
    // undeclared namespace, where all 10 features stay, and also for the keywords namespace, where
    // 5 of the 10 go. The count is the real check.
    HRESULT expected;
    std::string count;
    // How many matches must be left. PageMediaSize occurs three times and one call removes one, so
    // 2 stay; deleting one of the ticket's 10 features leaves 9.
    long remaining;
  } cases[] = {
      {"one duplicate of three",
       [](auto& d) { return d.DeleteFeatureNodeIfADuplicateExists(CComBSTR(u"psk:"), CComBSTR(u"PageMediaSize")); },
       S_OK, "count(//" + fw + "[@name='psk:PageMediaSize'])", 2},
      {"the first of the duplicates goes",
       [](auto& d) { return d.DeleteFeatureNodeIfADuplicateExists(CComBSTR(u"psk:"), CComBSTR(u"PageMediaSize")); },
       S_OK, "count(//*[@name='psk:ISOA4'])", 0},
      {"a single feature stays",
       [](auto& d) { return d.DeleteFeatureNodeIfADuplicateExists(CComBSTR(), CComBSTR(u"JobCopiesAllDocuments")); },
       S_OK, "count(//*[@name='JobCopiesAllDocuments'])", 1},
      {"a feature", [](auto& d) { return d.DeleteFeatureNodeIfExists(CComBSTR(), CComBSTR(u"My \"Letter\"")); }, S_OK,
       "count(//" + fw + ")", 9},
      {"an absent feature", [](auto& d) { return d.DeleteFeatureNodeIfExists(CComBSTR(u"psk:"), CComBSTR(u"None")); },
       S_FALSE, "count(//" + fw + ")", 10},
      {"properties at any depth", [](auto& d) { return d.DeletePropertyNodesIfExist(CComBSTR(u"psk:"), CComBSTR(u"JobID")); },
       S_OK, "count(//*[@name='psk:JobID'])", 0},
      {"no such property", [](auto& d) { return d.DeletePropertyNodesIfExist(CComBSTR(u"psk:"), CComBSTR(u"None")); },
       S_OK, "count(//*[local-name()='Property'])", 3},
      {"initialisers", [](auto& d) {
         ComRef<IXMLDOMNodeList> inits;
         d.GetNodes(CComBSTR(u"ParameterInit"), inits.Out());
         ComRef<IXMLDOMNode> init;
         // Only the result of the last deletion is returned, and it would be S_OK for an empty
         // list too. The expected count of 0 is what shows that no initialiser is left.
         HRESULT hr = S_OK;
         while (inits->nextNode(init.Out()) == S_OK) hr = d.DeleteNode(init.Get());
         return hr;
       }, S_OK, "count(//*[local-name()='ParameterInit'])", 0},
      {"an undeclared private namespace",
       [](auto& d) { return d.DeletePrivateFeatures(CComBSTR(GetPrivateKeywordsNamespaceUri())); }, S_FALSE,
       "count(//" + fw + ")", 10},
      {"keyword features", [](auto& d) { return d.DeletePrivateFeatures(CComBSTR(PrintSchema::kKeywordsNamespaceUri)); },
       S_FALSE, "count(//" + fw + ")", 5},
  };
  for (const auto& c : cases) {
    // Loaded anew for each row because a deletion changes the shared DOM, and the numbers in the
    // table assume the whole fixture.
    TestDocument doc = Load("ticket.xml");
    EXPECT_EQ(c.deletion(doc), c.expected) << c.what;
    const auto file = WriteDocument(dom.Get(), root, "deleted.xml");
    EXPECT_EQ(XmllintCount(file, c.count), c.remaining) << c.what;
  }
  TestDocument doc = Load("ticket.xml");
  ComRef<IXMLDOMElement> loose;
  // The element is created but not inserted anywhere, so it has no parent to be removed from.
  // DeleteNode answers with S_FALSE and does not raise.
  doc.CreateXMLElement(u"psf:Feature", PrintSchema::kFrameworkNamespaceUri, loose.Out());
  EXPECT_EQ(doc.DeleteNode(loose.Get()), S_FALSE);  // no parent
  // A null name raises, whereas a name that no property has is fine and gives S_OK, as in the
  // table.
  EXPECT_EQ(Raised([&] { doc.DeletePropertyNodesIfExist(CComBSTR(u"psk:"), CComBSTR()); }), E_FAIL);
}
