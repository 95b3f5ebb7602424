// The parser over the system DOM: parsing from bytes and files, validation against a DTD in
// the document's folder, the two serialisations, handles and their failures; results checked
// against xmllint where it can judge them.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "JotfParseException.h"
#include "MicrosoftDomDocument.h"
#include "MicrosoftDomElement.h"
#include "MicrosoftDomNode.h"
#include "MicrosoftXmlParser.h"
#include "../../utilitiesdll/tests/OutsideTool.h"
#include "TempRoot.h"
#include "XmlOutputCallback.h"
#include "tlmwin/unicode.h"

namespace {

namespace fs = std::filesystem;

using tlm::testing::RunTool;

// Whether xmllint can be found in PATH.
bool HaveXmllint() { return RunTool({"xmllint", "--version"}).has_value(); }

// xmllint's standard output when it accepts `args`, else nothing.
std::optional<std::string> Xmllint(std::vector<std::string> args) {
  // RunTool takes the whole command line, so the program name goes in front. The vector was passed
  // by value, so the caller's list stays as it was.
  args.insert(args.begin(), "xmllint");
  return RunTool(args);
}

// Passes the text as raw bytes with their count. No encoding is converted here, so a test can hand
// over ISO-8859-1 or broken UTF-8 just as a file would hold it.
void ParseText(TalmoXmlParser& parser, const std::string& xml) {
  parser.parse(reinterpret_cast<const unsigned char*>(xml.data()), static_cast<unsigned long>(xml.size()));
}

// The parse code of the JotfParseException that parsing `xml` raises; -1 when none.
int ParseCode(TalmoXmlParser& parser, const std::string& xml) {
  // Only JotfParseException is turned into a code. An exception of another kind leaves this
  // function and fails the test that called it, so -1 really means that the parse returned
  // normally.
  try {
    ParseText(parser, xml);
  } catch (JotfParseException const& e) {
    return e.GetCode();
  }
  return -1;
}

// Each call uses a new buffer, because the sink appends to what its buffer already holds. The
// legibility flag has to be set before convertToXmlStream, which gets its choice of form from the
// sink.
std::string Output(TalmoXmlParser& parser, bool legible) {
  ByteBuffer out;
  XmlOutputByteBufferCallback sink(out);
  sink.SetXmlStreamLegibility(legible);
  parser.convertToXmlStream(sink);
  return std::string(out.begin(), out.end());
}

// Counts the callback's calls.
class CountingCallback : public XmlOutputCallback {
 public:
  // Counts a call even when its length is 0, unlike XmlOutputByteBufferCallback, which drops such
  // calls. A needless empty output therefore shows up in the count.
  void HandleOutput(unsigned char const* bytes, unsigned long length) override {
    ++outputs;
    text.append(reinterpret_cast<const char*>(bytes), length);
  }
  void DoProcessingAtEndOfXmlOutput() override { ++ends; }
  int outputs = 0;
  int ends = 0;
  std::string text;
};

// A node handle of another implementation.
class ForeignNode : public XmlDomNode {
 public:
  unsigned int getNumChildNodes() const override { return 0; }
  CXString getNodeName() override { return CXString(u"f"); }
  CXString getNodeValue() override { return CXString(); }
  void setNodeValue(CXString const&) override {}
  std::unique_ptr<XmlDomNode> getFirstChild() override { return getNullNode(); }
  std::unique_ptr<XmlDomNode> getNextSibling() override { return getNullNode(); }
  std::unique_ptr<XmlDomNamedNodeMap> getAttributes() override { return nullptr; }
  // This and the bool conversion answer true on purpose. When a Microsoft node refuses this
  // handle, the cause can then be neither a null handle nor a handle that is no element, but only
  // its foreign class.
  bool isElementNode() const override { return true; }
  operator bool() const override { return true; }
  CXString getDomNodeTypeDebugDisplayString() override { return CXString(); }
  bool isTextNode() const override { return false; }
  bool isCDataSectionNode() const override { return false; }
  bool isEntityReferenceNode() const override { return false; }
  long getSourceLine() override { return 0; }
  std::unique_ptr<XmlDomNode> appendChild(XmlDomNode&) override { return getNullNode(); }
  std::unique_ptr<XmlDomNode> removeChild(XmlDomNode&) override { return getNullNode(); }

 protected:
  std::unique_ptr<XmlDomNode> getNullNode() override { return std::make_unique<MicrosoftDomNode>(); }
};

// A system root with a C: drive to hold the documents and their DTDs.
class ParserFiles : public ::testing::Test {
 protected:
  fs::path Drive() const { return root_.Path() / "c"; }
  // Writes `text` to <root>/c/<relative> and answers its Windows path.
  CXString Write(const std::string& relative, const std::string& text) {
    // The parent folders are made as needed, so "dtd/sub/t.dtd" works in an empty root. The stream
    // is a temporary that closes at the end of its statement, so the file is complete before its
    // path is used. Binary mode keeps line ends and non-ASCII bytes as given.
    fs::path p = Drive() / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    std::string windows = "C:\\" + relative;
    for (char& c : windows)
      if (c == '/') c = '\\';
    return CXString(windows.c_str());
  }
  fs::path Linux(const std::string& relative) const { return Drive() / relative; }

  // googletest builds a new fixture for each test, so files written by one test are never found by
  // the next.
  tlm::testing::TempRoot root_;
};

// `depth` elements, each inside the one before.
std::string Nested(int depth) {
  // All tags are alike, so the closing tags need no reversed order: Nested(2) gives
  // "<e><e></e></e>". A depth of 0 gives an empty string, which is no document.
  std::string open;
  std::string close;
  for (int i = 0; i < depth; ++i) {
    open += "<e>";
    close += "</e>";
  }
  return open + close;
}

// Under this DTD r needs at least one a, and each a needs the attribute n. So <r><a n='1'/></r> is
// valid, since #PCDATA may be empty, while <r/> and <r><a>x</a></r> are well-formed but invalid.
const char kDtd[] = "<!ELEMENT r (a+)>\n<!ELEMENT a (#PCDATA)>\n<!ATTLIST a n CDATA #REQUIRED>\n";

}  // namespace

TEST(MicrosoftXmlParser, EmptyInputChangesNothing) {
  // Null bytes with a length and bytes with length 0 both count as no input: no exception, and the
  // document parsed before stays. The "x" would be rejected if it were read, so ignoring the
  // length could not go unnoticed.
  MicrosoftXmlParser parser(u"xxx", false);
  ParseText(parser, "<r><a/></r>");
  parser.parse(nullptr, 10);
  parser.parse(reinterpret_cast<const unsigned char*>("x"), 0);
  EXPECT_EQ("<r><a/></r>", Output(parser, false));
}

TEST(MicrosoftXmlParser, RejectedDocumentsRaiseCodeTwoAndKeepTheCurrentDirectory) {
  // The current directory belongs to the whole process. A parse must leave it unchanged even when
  // it ends in an exception, with validation or without.
  fs::path before = fs::current_path();
  for (bool validate : {false, true}) {
    MicrosoftXmlParser parser(u"C:\\docs\\x.xml", validate);
    EXPECT_EQ(JotfParseException::ERROR_REPORTED_DURING_PARSE, ParseCode(parser, "<r><a></r>"));
    EXPECT_EQ(JotfParseException::ERROR_REPORTED_DURING_PARSE, ParseCode(parser, "no xml at all"));
    EXPECT_EQ(before, fs::current_path());
  }
}

TEST(MicrosoftXmlParser, WhiteSpaceBetweenElementsIsNoNode) {
  MicrosoftXmlParser parser(u"xxx", false);
  // The root has three runs of white space around and between its elements, yet only a and b count
  // as children. The blanks of " x " stay because they belong to a text with other characters, and
  // the two blanks in b stay because of xml:space='preserve'.
  ParseText(parser, "<r>\r\n  <a> x </a>\n\t<b xml:space='preserve'>  </b>\n</r>");
  auto root = parser.getDocument()->getDocumentElement()->getAsDomNode();
  EXPECT_EQ(2u, root->getNumChildNodes());
  EXPECT_EQ(CXString(u" x "), root->FindNamedChildElementNode(u"a")->GetTextValue());
  EXPECT_EQ(CXString(u"  "), root->FindNamedChildElementNode(u"b")->GetTextValue());
}

// An element's whole text joins its texts, CDATA sections and the expansions of internal
// entities; comments, processing instructions and child elements add nothing; an external
// entity, never read, leaves the text unreadable rather than cut short.
TEST(MicrosoftXmlParser, TheWholeTextOfAnElementIsItsCharacterData) {
  // The entities cover the ways of expansion: n refers to a and so gives "[A]", z is empty, and w
  // is two blanks. The external entity e names a file that Linux systems have, so a parser that
  // did read it would find text there.
  const std::string head =
      "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"A\"><!ENTITY n \"[&a;]\"><!ENTITY z \"\">"
      "<!ENTITY w \"  \"><!ENTITY e SYSTEM \"/etc/passwd\">]><r>";
  struct Case {
    const char* content;
    bool whole;
    const char16_t* text;
  } const cases[] = {
      {"xy", true, u"xy"},
      {"x<!-- c -->y", true, u"xy"},
      {"<!-- c -->5", true, u"5"},
      {"x<?pi z?>y", true, u"xy"},
      {"x<![CDATA[&y]]>", true, u"x&y"},
      {"<![CDATA[a]]><!-- c --><![CDATA[b]]>", true, u"ab"},
      {"x&a;y", true, u"xAy"},
      {"x&n;y", true, u"x[A]y"},  // a reference inside an expansion is expanded too
      {"x&z;y", true, u"xy"},     // an empty entity is read, and adds nothing
      {"x&w;y", true, u"x  y"},
      {"x<b>q</b>y", true, u"xy"},
      {" x <!-- c --> y ", true, u" x  y "},
      {"", true, u""},
      {"x&e;", false, u""},
      {"&e;", false, u""},
      {"x&n;&e;y", false, u""},
  };
  for (Case const& c : cases) {
    MicrosoftXmlParser parser(u"xxx", false);
    ParseText(parser, head + "<v>" + c.content + "</v></r>");
    auto root = parser.getDocument()->getDocumentElement()->getAsDomNode();
    auto v = root->FindNamedChildElementNode(u"v");
    // The starting value shows that GetWholeText also sets its argument when it answers false. In
    // the unreadable cases the text must come back empty, neither "before" nor the part read up to
    // the entity, such as "x" in "x&e;".
    CXString text(u"before");
    EXPECT_EQ(v->GetWholeText(text), c.whole) << c.content;
    EXPECT_EQ(text, CXString(c.text)) << c.content;
  }
}

TEST(MicrosoftXmlParser, ElementsKnowTheLineTheyBeganOn) {
  MicrosoftXmlParser parser(u"xxx", false);
  // The lines count as follows: r is on 1 and a on 2. The \r\n is one line end and the next \n
  // another, so "<b" stands on 4 and its "/>" on 5. With 70000 more line ends, c is on 70005, a
  // number too large for 16 bits.
  std::string document = "<r>\n<a/>\r\n\n<b\n/>";
  for (int i = 0; i < 70000; ++i) document += "\n";
  document += "<c/></r>";
  ParseText(parser, document);
  auto root = parser.getDocument()->getDocumentElement()->getAsDomNode();
  EXPECT_EQ(root->getSourceLine(), 1);
  EXPECT_EQ(root->FindNamedChildElementNode(u"a")->getSourceLine(), 2);
  EXPECT_EQ(root->FindNamedChildElementNode(u"b")->getSourceLine(), 5);  // where the start tag ends
  EXPECT_EQ(root->FindNamedChildElementNode(u"c")->getSourceLine(), 70005);
}

TEST(MicrosoftXmlParser, PlainOutputKeepsTheDeclarationAndDropsTheFinalLineEnd) {
  MicrosoftXmlParser parser(u"xxx", false);
  // The line ends after the declaration and the comment come out as \r\n although the input has
  // \n, and the one after </r> is gone. References in the attribute and the text stay escaped.
  ParseText(parser, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--c-->\n<r a=\"1 &lt; 2\"><b>t&amp;u</b><c/></r>\n");
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!--c-->\r\n<r a=\"1 &lt; 2\"><b>t&amp;u</b><c/></r>",
            Output(parser, false));
}

TEST(MicrosoftXmlParser, FormattedOutputIndentsWithoutDeclaration) {
  MicrosoftXmlParser parser(u"xxx", false);
  // Only elements that hold nothing but elements are spread over lines, with one tab for each
  // level: d is two levels down and gets two. b closes on its own line because it holds text, and
  // m stays whole because a break beside "x" or "y" would become part of its text.
  ParseText(parser, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"1\"><b>t</b><c><d/></c><m>x<i/>y</m>"
                    "<p xml:space=\"preserve\"><d/><e><f/></e></p></r>");
  // Inside xml:space="preserve" added white space would be content, so nothing is indented there.
  EXPECT_EQ("<r a=\"1\">\r\n\t<b>t</b>\r\n\t<c>\r\n\t\t<d/>\r\n\t</c>\r\n\t<m>x<i/>y</m>\r\n"
            "\t<p xml:space=\"preserve\"><d/><e><f/></e></p>\r\n</r>",
            Output(parser, true));
}

TEST(MicrosoftXmlParser, EachConversionCallsBackOnceAndOnceAtTheEnd) {
  MicrosoftXmlParser parser(u"xxx", false);
  for (bool legible : {false, true}) {
    CountingCallback empty;
    empty.SetXmlStreamLegibility(legible);
    // Before the first parse the indented form still makes two calls, while the plain form makes
    // none. A callback that finishes its work in DoProcessingAtEndOfXmlOutput therefore can't
    // count on that call for an empty document in the plain form.
    parser.convertToXmlStream(empty);  // an empty document
    EXPECT_EQ(legible ? 2 : 0, empty.outputs + empty.ends) << legible;  // the plain form skips an empty save
  }
  // The same parser now has content, and both forms make exactly one output call with the whole
  // document, then one end call. Both loops use one parser, so a conversion must not use up the
  // document.
  ParseText(parser, "<r><a>1</a><a>2</a></r>");
  for (bool legible : {false, true}) {
    CountingCallback sink;
    sink.SetXmlStreamLegibility(legible);
    parser.convertToXmlStream(sink);
    EXPECT_EQ(1, sink.outputs);
    EXPECT_EQ(1, sink.ends);
    EXPECT_NE(std::string::npos, sink.text.find("<a>2</a>"));
  }
}

TEST(MicrosoftXmlParser, BuildsDocumentsThatParseAgain) {
  MicrosoftXmlParser parser(u"xxx", false);
  ParseText(parser, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cfg/>");
  auto document = parser.getDocument();
  auto root = document->getDocumentElement();
  // Values are given unescaped, and escaping is the work of the save. The line end in the
  // attribute is the delicate part: written as it stands, it would be read back as a blank under
  // XML's attribute normalisation, and the comparison of the name below would fail.
  auto item = document->createElement(u"item");
  item->setAttribute(u"name", u"a\"b<c>&\n");
  auto text = document->createTextNode(u"x < y & \u00e9");
  item->appendChild(*text);
  auto added = root->appendChild(*item);
  ASSERT_TRUE(*added);
  std::string plain = Output(parser, false);

  MicrosoftXmlParser again(u"xxx", false);
  ParseText(again, plain);
  auto node = again.getDocument()->getDocumentElement()->getAsDomNode()->FindNamedChildElementNode(u"item");
  ASSERT_TRUE(*node);
  CXString name;
  ASSERT_TRUE(node->GetAttribute(u"name", name));
  EXPECT_EQ(CXString(u"a\"b<c>&\n"), name);
  EXPECT_EQ(CXString(u"x < y & \u00e9"), node->GetTextValue());
  // Saving the parsed copy must give the same bytes. This catches losses that the two value checks
  // miss, for instance in the declaration.
  EXPECT_EQ(plain, Output(again, false));
}

TEST(MicrosoftXmlParser, DocumentHandlesShareTheParsersDocument) {
  MicrosoftXmlParser parser(u"xxx", false);
  ParseText(parser, "<r/>");
  // Both handles refer to one document, so a change made through the first is seen through the
  // second. Dropping the first doesn't end the document for the second, and dropping both leaves
  // it with the parser, changes included.
  auto first = parser.getDocument();
  auto second = parser.getDocument();
  auto child = first->createElement(u"x");
  first->getDocumentElement()->appendChild(*child);
  EXPECT_EQ(1, second->getDocumentElement()->getAsDomNode()->GetNumberOfElementNodes(u"x"));
  first.reset();
  EXPECT_EQ(1, second->getDocumentElement()->getAsDomNode()->GetNumberOfElementNodes(u"x"));
  second.reset();
  EXPECT_EQ("<r><x/></r>", Output(parser, false));
  ParseText(parser, "<s/>");  // later parses are seen through new handles
  EXPECT_FALSE(*parser.getDocument()->getDocumentElement()->getAsDomNode()->FindNamedChildElementNode(u"x"));
}

TEST(MicrosoftXmlParser, HandlesOfOtherKindsAndNullHandles) {
  MicrosoftXmlParser parser(u"xxx", false);
  ParseText(parser, "<r><a/>t</r>");
  auto root = parser.getDocument()->getDocumentElement()->getAsDomNode();
  ForeignNode foreign;
  // A handle of another implementation is answered with a null node instead of an exception, and
  // the root keeps its two children, a and the text "t". Callers have to test the returned handle
  // to learn that nothing happened.
  EXPECT_FALSE(*root->appendChild(foreign));
  EXPECT_FALSE(*root->removeChild(foreign));
  EXPECT_EQ(2u, root->getNumChildNodes());

  // The text node has no attributes, yet getAttributes answers a handle that tests false rather
  // than a null pointer. Testing it is allowed, but using it raises _com_error with E_POINTER.
  // ADD_FAILURE doesn't throw, so it is reached only if getNamedItem returns.
  auto text = root->getFirstChild()->getNextSibling();
  ASSERT_TRUE(text->isTextNode());
  auto map = text->getAttributes();
  EXPECT_FALSE(*map);
  try {
    map->getNamedItem(u"a");
    ADD_FAILURE() << "no error";
  } catch (_com_error const& e) {
    EXPECT_EQ(E_POINTER, e.Error());
  }
  // Default-made handles follow the same rule: the bool test works, while getNodeName throws. A
  // null element still converts to a node handle, which is null as well.
  MicrosoftDomNode null;
  EXPECT_FALSE(null);
  EXPECT_THROW(null.getNodeName(), _com_error);
  MicrosoftDomElement nullElement;
  EXPECT_FALSE(*nullElement.getAsDomNode());
  EXPECT_FALSE(*root->getAttributes());  // an element without attributes
}

TEST(MicrosoftXmlParser, DiagnosticTexts) {
  // Declared first and so destroyed last, which lets it outlive the document and the error object
  // below.
  MicrosoftComLibrary com;
  MicrosoftDomDocument document;
  ComInterfacePtr<IXMLDOMParseError> error = document.getParseError();
  // A document that has loaded nothing still has a parse error object, with code 0, and gets a
  // text of its own. A null pointer is a misuse and throws instead.
  EXPECT_EQ(CXString(u"No MSXML Parse Error reported (error code = 0)"),
            MicrosoftDomDocument::formatParseErrorDisplayString(error.Get()));
  EXPECT_THROW(MicrosoftDomDocument::formatParseErrorDisplayString(nullptr), _com_error);

  IStream* stream = nullptr;
  const char bad[] = "<r>\n<a></b>\n</r>";
  // One byte less than the array, since the terminating zero is not part of the document. The TRUE
  // given to CreateStreamOnHGlobal makes the stream own the block and free it at its last Release,
  // so the test must not free it too.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, sizeof bad - 1);
  std::memcpy(GlobalLock(block), bad, sizeof bad - 1);
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(block, TRUE, &stream));
  document.setValidateOnParse(false);
  EXPECT_EQ(VARIANT_FALSE, document.load(stream));
  stream->Release();
  // The cast points into a temporary string that lives only to the end of this statement. It is
  // copied into text at once for that reason.
  std::u16string text(static_cast<LPCWSTR>(MicrosoftDomDocument::formatParseErrorDisplayString(document.getParseError().Get())));
  EXPECT_EQ(0u, text.find(u"MSXML Parse Error in '' on line 2 and column ")) << tlm::platform::Utf16ToUtf8(text);
  EXPECT_NE(std::u16string::npos, text.find(u"\r\n\t<a></b>\r\nError Code -1072896767/0xc00ce501: Reason="));

  // A _com_error made from a bare code has no error information object, so source and description
  // are empty and only the code and its message are filled.
  std::u16string comText(static_cast<LPCWSTR>(MicrosoftXmlParser::formatCOMExceptionDisplayString(_com_error(E_POINTER))));
  EXPECT_EQ("_com_error - Code=0x80004003. Message='Invalid pointer'. Source=''. Description=''",
            tlm::platform::Utf16ToUtf8(comText));
}

TEST(MicrosoftXmlParser, ThreadInTheMultithreadedApartmentKeepsIt) {
  // An apartment belongs to a thread, so the test uses a thread of its own and leaves the main
  // thread's COM state alone. A failed ASSERT inside returns from the lambda only, and join still
  // waits for it.
  std::thread([] {
    ASSERT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    {
      MicrosoftXmlParser parser(u"xxx", false);
      ParseText(parser, "<r/>");
      EXPECT_EQ("<r/>", Output(parser, false));
    }
    // S_FALSE says that the thread is still initialised and in the same kind of apartment, after
    // the parser in the inner block has been destroyed. S_OK here would mean that the parser had
    // undone the thread's own initialisation. S_FALSE also counts as a successful call, hence two
    // CoUninitialize calls.
    EXPECT_EQ(S_FALSE, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    CoUninitialize();
    CoUninitialize();
  }).join();
}

TEST_F(ParserFiles, ParseFromFiles) {
  MicrosoftXmlParser parser(u"xxx", false);
  // A missing file is reported by false, not by an exception. An empty file is answered with true
  // but leaves the earlier document in place, as the output at the end shows.
  EXPECT_FALSE(parser.parse(CXString(u"C:\\none\\missing.xml")));
  EXPECT_TRUE(parser.parse(Write("a.xml", "<r><x/></r>")));
  EXPECT_TRUE(parser.parse(Write("empty.xml", "")));
  EXPECT_EQ("<r><x/></r>", Output(parser, false));
}

TEST_F(ParserFiles, ValidationReadsOnlyTheDtdOfTheDocumentsFolder) {
  // The same DTD lies in four places: the document's folder, a folder below it, the drive's root
  // and, further down, the current directory. Since its content is equal everywhere, acceptance
  // depends only on whether the place may be read.
  Write("dtd/t.dtd", kDtd);
  Write("dtd/sub/t.dtd", kDtd);
  Write("outside.dtd", kDtd);
  fs::path before = fs::current_path();
  fs::current_path(root_.Path());
  std::ofstream(root_.Path() / "cwd.dtd") << kDtd;
  struct Case {
    const char* doctype;
    const char* body;
    int code;  // -1: accepted
  } cases[] = {
      {"<!DOCTYPE r SYSTEM \"t.dtd\">", "<r><a n='1'>x</a></r>", -1},
      {"<!DOCTYPE r SYSTEM \"sub/t.dtd\">", "<r><a n='1'/></r>", -1},
      {"<!DOCTYPE r SYSTEM \"t.dtd\">", "<r><a>x</a></r>", 2},                // required attribute missing
      {"<!DOCTYPE r SYSTEM \"t.dtd\">", "<r><b/></r>", 2},                    // undeclared element
      {"<!DOCTYPE r SYSTEM \"../outside.dtd\">", "<r><a n='1'/></r>", 2},     // outside the folder: not read
      {"<!DOCTYPE r SYSTEM \"missing.dtd\">", "<r><a n='1'/></r>", 2},
      {"<!DOCTYPE r SYSTEM \"cwd.dtd\">", "<r><a n='1'/></r>", 2},          // only in the current directory
      {"", "<r><a n='1'/></r>", 2},                                           // nothing to validate against
  };
  // The strict parser gets the document's path only through its constructor; the text comes from
  // memory. The lax parser must accept every case, so a DTD that is absent, out of reach or
  // violated matters only when validating.
  for (const auto& c : cases) {
    MicrosoftXmlParser parser(u"C:\\dtd\\job.xml", true);
    EXPECT_EQ(c.code, ParseCode(parser, std::string(c.doctype) + c.body)) << c.doctype << c.body;
    MicrosoftXmlParser lax(u"C:\\dtd\\job.xml", false);
    EXPECT_EQ(-1, ParseCode(lax, std::string(c.doctype) + c.body));
  }
  EXPECT_EQ(root_.Path(), fs::current_path());
  // Later tests share the process, so the directory is set back here while the temporary root
  // still exists. The checks above are EXPECTs, which don't leave the test when they fail.
  fs::current_path(before);
}

TEST_F(ParserFiles, ParsingReadsNoOtherFile) {
  Write("dtd/t.dtd", kDtd);
  Write("canary.dtd", kDtd);
  // Non-blocking, so the read loop in touched() ends once no events are left instead of waiting
  // for one. The watch is added after the file was written, so the writing itself is not reported.
  int watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, Linux("canary.dtd").c_str(), IN_OPEN | IN_ACCESS), 0);
  // Empties the queue of events and tells whether there was one. Each call therefore covers only
  // the time since the call before it, and every case starts afresh.
  auto touched = [watch] {
    char buffer[4096];
    bool any = false;
    while (read(watch, buffer, sizeof buffer) > 0) any = true;
    return any;
  };
  // An absolute file URL names the canary without going through the C: drive, so it tests another
  // way to the file than the relative "../canary.dtd".
  std::string url = "file://" + Linux("canary.dtd").string();
  struct Case {
    std::string xml;
    int code;  // validating; -1: accepted
  } cases[] = {
      {"<!DOCTYPE r SYSTEM \"../canary.dtd\"><r><a n='1'/></r>", 2},
      {"<!DOCTYPE r SYSTEM \"" + url + "\"><r><a n='1'/></r>", 2},
      {"<!DOCTYPE r SYSTEM \"t.dtd\" [<!ENTITY e SYSTEM \"" + url + "\">]><r><a n='1'>&e;</a></r>", -1},
      {"<!DOCTYPE r SYSTEM \"t.dtd\" [<!ENTITY % p SYSTEM \"../canary.dtd\"> %p;]><r><a n='1'/></r>", -1},
  };
  // As the main DTD, the canary makes validation fail, because nothing remains to validate
  // against. As an entity beside the readable t.dtd it is merely left out, and the document is
  // still accepted. In all cases the file must stay unopened, with validation or without.
  for (const auto& c : cases) {
    MicrosoftXmlParser validating(u"C:\\dtd\\job.xml", true);
    EXPECT_EQ(c.code, ParseCode(validating, c.xml)) << c.xml;
    MicrosoftXmlParser lax(u"C:\\dtd\\job.xml", false);
    EXPECT_EQ(-1, ParseCode(lax, c.xml)) << c.xml;
    EXPECT_FALSE(touched()) << c.xml;
  }
  std::ifstream(Linux("canary.dtd")).get();
  EXPECT_TRUE(touched());  // the watch does see a read
  close(watch);
}

TEST_F(ParserFiles, AgreesWithXmllint) {
  if (!HaveXmllint()) GTEST_SKIP() << "xmllint is not installed";
  Write("d/t.dtd", kDtd);
  Write("d/sub/u.dtd", kDtd);
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"well.xml", "<?xml version='1.0'?><r><a n='1'>x</a></r>"},
      {"broken.xml", "<r><a></r>"},
      {"broken2.xml", "<r a='1' a='2'/>"},
      {"broken3.xml", "<r>&undefined;</r>"},
      {"valid.xml", "<!DOCTYPE r SYSTEM 't.dtd'><r><a n='1'>x</a><a n='2'/></r>"},
      {"invalid.xml", "<!DOCTYPE r SYSTEM 't.dtd'><r><a>x</a></r>"},
      {"invalid2.xml", "<!DOCTYPE r SYSTEM 't.dtd'><r/>"},
      {"relative.xml", "<!DOCTYPE r SYSTEM 'sub/u.dtd'><r><a n='1'/></r>"},
      {"relative-invalid.xml", "<!DOCTYPE r SYSTEM 'sub/u.dtd'><r><c/></r>"},
      {"internal.xml", "<!DOCTYPE r [<!ELEMENT r EMPTY>]><r/>"},
      {"internal-invalid.xml", "<!DOCTYPE r [<!ELEMENT r EMPTY>]><r>x</r>"},
      {"reentering.xml", "<!DOCTYPE r SYSTEM '../d/sub/u.dtd'><r><a n='1'/></r>"},
      {"undefined-entity.xml", "<!DOCTYPE r SYSTEM 't.dtd'><r><a n='1'>&u;</a></r>"},
      {"entity.xml", "<!DOCTYPE r SYSTEM 't.dtd' [<!ENTITY e 'v'>]><r><a n='1'>&e;</a></r>"},
      {"prefix.xml", "<p:r xmlns:p='urn:p'><p:a/></p:r>"},
      {"undeclared-prefix.xml", "<p:r/>"},
      {"latin1.xml", "<?xml version='1.0' encoding='ISO-8859-1'?><!DOCTYPE r SYSTEM 't.dtd'><r><a n='\xe9'/></r>"},
      {"bad-utf8.xml", "<r>\xc3\x28</r>"},
      {"control.xml", "<r>&#1;</r>"},
      {"deep.xml", Nested(300)},  // deeper than the parser's nesting limit
      {"nested.xml", Nested(200)},
  };
  // Each document is judged four times: by xmllint and by the parser, each with and without
  // validation. No verdict is written down in the table; xmllint supplies it. "reentering.xml"
  // leaves the folder d and comes back, so its DTD does lie inside the folder once the path is
  // resolved.
  for (const auto& c : cases) {
    CXString windows = Write(std::string("d/") + c.name, c.text);
    std::string linux = Linux(std::string("d/") + c.name).string();
    for (bool validate : {false, true}) {
      std::vector<std::string> args = {"--noout", "--nonet", linux};
      if (validate) args.insert(args.begin(), "--valid");
      bool lintAccepts = Xmllint(args).has_value();
      // The path is needed twice: the constructor takes the folder for DTDs from it, and parse
      // reads the file. Since the file was just written, a rejection can only arrive as an
      // exception.
      MicrosoftXmlParser parser(windows, validate);
      bool weAccept = true;
      try {
        parser.parse(windows);
      } catch (JotfParseException const&) {
        weAccept = false;
      }
      EXPECT_EQ(lintAccepts, weAccept) << c.name << (validate ? " validating" : "");
    }
  }
}

// A document whose root's content model is a sequence of `count` elements, with that content.
std::string LongContentModel(int count) {
  // LongContentModel(3) gives the model "a,a,a" and three <a/> in the body, so the document is
  // valid. With 3000 the model is 1 + 2999 * 2 = 5999 characters long. A count below 1 still gives
  // one element.
  std::string model = "a";
  std::string body = "<a/>";
  for (int i = 1; i < count; ++i) {
    model += ",a";
    body += "<a/>";
  }
  return "<!DOCTYPE r [<!ELEMENT r (" + model + ")><!ELEMENT a EMPTY>]><r>" + body + "</r>";
}

TEST_F(ParserFiles, OutputsKeepTheCanonicalTree) {
  if (!HaveXmllint()) GTEST_SKIP() << "xmllint is not installed";
  const std::string documents[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><jt v=\"2\"><job a=\"x&amp;y\" b='&quot;q&quot;'><n>1</n><e/>"
      "<t>a &lt; b &gt; c ]]&gt;</t></job><!--note--><?pi data?><m>mixed<i>in</i>text</m><l><i>x</i>tail</l></jt>",
      "<?pi first?><!--c--><r xmlns=\"urn:a\" xmlns:p=\"urn:p\"><p:x p:y=\"1\"><![CDATA[<raw> & ]]]]><![CDATA[>]]></p:x>"
      "<t xmlns=\"\">\u00e9\u4e2d\U0001F600</t></r><!--after-->",
      "<!DOCTYPE r [<!ENTITY e \"ent\"><!ELEMENT r ANY><!ATTLIST r d CDATA \"dflt\">]><r>&e;<s>tab\tline\nend</s></r>",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xe9\">\xe9t\xe9</r>",
      "<r a=\"cr&#13;lf&#10;tab&#9;\">cr&#13;x\r\ny</r>",
      // references in namespace names and in attribute defaults
      "<!DOCTYPE r [<!ENTITY e \"E\"><!ATTLIST r d CDATA \"x&amp;y&#38;z&lt;&e;\">]>"
      "<r xmlns=\"urn:a?b&amp;c&#38;&e;\" xmlns:p=\"urn:&e;\"><p:s/></r>",
      "<r><p xml:space=\"preserve\"> <a/> <b><c/></b></p><q xml:space=\"preserve\"><a/><b><c/></b></q></r>",
      // valid against its internal subset, notation and unparsed entity included
      "<!DOCTYPE r [<!ELEMENT r (a*)><!ELEMENT a EMPTY><!NOTATION gif SYSTEM \"viewer\">"
      "<!ENTITY img SYSTEM \"a.gif\" NDATA gif><!ATTLIST a i ENTITY #REQUIRED t (x|y) \"x\">]><r><a i=\"img\"/></r>",
      "<!DOCTYPE r [<!ELEMENT r (#PCDATA|a)*><!ELEMENT a ((b|c)+,(d,e)?)><!ELEMENT b EMPTY><!ELEMENT c EMPTY>"
      "<!ELEMENT d EMPTY><!ELEMENT e EMPTY>]><r>t<a><c/><b/><d/><e/></a></r>",
      LongContentModel(3000),  // a declaration far longer than any fixed buffer
  };
  // Canonical XML settles quotes, attribute order, empty-element tags, entity references and
  // default attributes in one way, so equal strings mean equal content however the save wrote it.
  auto canonical = [](const fs::path& file, bool noBlanks) {
    std::vector<std::string> args = {"--nonet", "--c14n", file.string()};
    if (noBlanks) args.insert(args.begin(), "--noblanks");
    return Xmllint(args).value_or("(rejected)");
  };
  auto valid = [](const fs::path& file) {
    return Xmllint({"--nonet", "--valid", "--noout", file.string()}).has_value();
  };
  int i = 0;
  for (const std::string& text : documents) {
    std::string in = "c14n/in" + std::to_string(i) + ".xml";
    CXString input = Write(in, text);
    for (bool legible : {false, true}) {
      // Parsed without validation, because several of the documents have no DTD and would be
      // refused otherwise. Validity is compared separately below, through xmllint.
      MicrosoftXmlParser parser(u"xxx", false);
      ASSERT_TRUE(parser.parse(input));
      std::string out = "c14n/out" + std::to_string(i) + (legible ? "f" : "p") + ".xml";
      Write(out, Output(parser, legible));
      // The indented form adds white space between elements, which a reader drops again.
      std::string expected = canonical(Linux(in), legible);
      // Without this check an input that xmllint refuses would equal an output that it refuses
      // too, and the comparison would pass without having compared anything.
      ASSERT_NE("(rejected)", expected) << text.substr(0, 300);
      EXPECT_EQ(expected, canonical(Linux(out), legible)) << text.substr(0, 300) << (legible ? " formatted" : " plain");
      // The output has to keep the DOCTYPE with its declarations to stay valid. Documents without
      // a DTD are invalid before and after, which also counts as equal.
      EXPECT_EQ(valid(Linux(in)), valid(Linux(out))) << text.substr(0, 300) << (legible ? " formatted" : " plain");
    }
    ++i;
  }
}

TEST_F(ParserFiles, BuiltDocumentsAreCanonicalForXmllint) {
  if (!HaveXmllint()) GTEST_SKIP() << "xmllint is not installed";
  MicrosoftXmlParser parser(u"xxx", false);
  ParseText(parser, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cfg/>");
  auto document = parser.getDocument();
  auto root = document->getDocumentElement();
  auto item = document->createElement(u"item");
  // Tab, CR and LF in an attribute would be read back as blanks unless written as references. The
  // text below has a CR, which would turn into LF, and a "]]>", whose last character has to be
  // escaped in character data.
  item->setAttribute(u"name", u"a\"b<c>&'\t\r\n");
  auto text = document->createTextNode(u"x < y & z > ]]> \u00e9\r");
  item->appendChild(*text);
  auto inner = document->createElement(u"inner");
  item->appendChild(*inner);
  root->appendChild(*item);
  const char expected[] =
      "<cfg><item name=\"a&quot;b&lt;c>&amp;'&#x9;&#xD;&#xA;\">x &lt; y &amp; z &gt; ]]&gt; \xc3\xa9&#xD;<inner></inner>"
      "</item></cfg>";
  for (bool legible : {false, true}) {
    std::string out = legible ? "built-f.xml" : "built-p.xml";
    Write(out, Output(parser, legible));
    std::vector<std::string> args = {"--c14n", Linux(out).string()};
    // cfg holds only item, so the indented form puts white space around item that the built tree
    // doesn't have. xmllint drops it again, and both forms can be held against one expected text.
    if (legible) args.insert(args.begin(), "--noblanks");
    EXPECT_EQ(expected, Xmllint(args).value_or("(rejected)")) << (legible ? "formatted" : "plain");
  }
}

// Layout that a writer puts between elements (a line break and indentation) comes out as it
// stands; line breaks inside values come out as character references, so that they survive a
// parse (which would normalise them) and can never end a line of the output.
TEST(MicrosoftXmlParser, LayoutWhiteSpaceIsWrittenAsItStandsAndLineBreaksInValuesAsReferences) {
  MicrosoftXmlParser parser(u"xxx", false);
  ParseText(parser, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>");
  auto document = parser.getDocument();
  auto root = document->getDocumentElement();
  // White space alone among the children of r is taken as layout and appears unescaped in the
  // output, here in front of <a>.
  auto layout = document->createTextNode(u"\r\n\t");
  root->appendChild(*layout);
  auto item = document->createElement(u"a");
  // Other characters stand beside these line breaks, so they are part of a value: "x\r\ny\nz\r"
  // comes out as "x&#13;&#10;y&#10;z&#13;".
  auto value = document->createTextNode(u"x\r\ny\nz\r");
  item->appendChild(*value);
  root->appendChild(*item);
  // White space that is the whole value of an element keeping its space is a value.
  auto kept = document->createElement(u"p");
  kept->setAttribute(u"xml:space", u"preserve");
  auto blank = document->createTextNode(u"\r\n ");
  kept->appendChild(*blank);
  root->appendChild(*kept);
  // White space alone in an element that does not keep it is layout.
  auto empty = document->createElement(u"e");
  auto alone = document->createTextNode(u"\r\n");
  empty->appendChild(*alone);
  root->appendChild(*empty);
  auto end = document->createTextNode(u"\r\n");
  root->appendChild(*end);
  // The plain form adds no layout of its own inside the root: <p> follows </a> directly, and the
  // only breaks there are the text nodes put in above. In p the CR and LF become references while
  // the blank stays a blank.
  const std::string plain = Output(parser, false);
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r>\r\n\t<a>x&#13;&#10;y&#10;z&#13;</a>"
            "<p xml:space=\"preserve\">&#13;&#10; </p><e>\r\n</e>\r\n</r>",
            plain);
  MicrosoftXmlParser reread(u"xxx", false);
  ParseText(reread, plain);
  auto p = reread.getDocument()->getDocumentElement()->getAsDomNode()->FindNamedChildElementNode(u"p");
  ASSERT_TRUE(*p);
  EXPECT_EQ(CXString(u"\r\n "), p->GetTextValue());

  MicrosoftXmlParser again(u"xxx", false);
  ParseText(again, plain);
  auto a = again.getDocument()->getDocumentElement()->getAsDomNode()->FindNamedChildElementNode(u"a");
  ASSERT_TRUE(*a);
  EXPECT_EQ(CXString(u"x\r\ny\nz\r"), a->GetTextValue());
}

// What the save writes parses back to a document that saves the same bytes.
TEST(MicrosoftXmlParser, SavedDocumentsAreAFixedPointOfParseAndSave) {
  // The cases gather the places where a second parse may see other nodes than the first: CDATA
  // sections side by side, with blanks, an empty section or an entity between them, and white
  // space that is kept or dropped. The sections "x]]" and ">" can't be joined in one, as "]]>"
  // would end it.
  const char* const cases[] = {
      "<a><![CDATA[x]]><![CDATA[y]]></a>",
      "<a><![CDATA[x]]> <![CDATA[y]]></a>",
      "<a><![CDATA[x]]>\r\n\t<![CDATA[y]]><b/> <![CDATA[z]]></a>",
      "<a><![CDATA[x]]>t<![CDATA[y]]></a>",
      "<a><![CDATA[]]><![CDATA[y]]></a>",
      "<a><![CDATA[x]]]]><![CDATA[>]]></a>",
      "<a xml:space=\"preserve\">\r\n<b/>\r<c/>\n </a>",
      "<a xml:space=\"preserve\"> <b> \t</b></a>",
      "<a>x&#13;&#10;<b/>&#13;</a>",
      "<a><b/><![CDATA[x]]><![CDATA[y]]><c/></a>",
      "<a><![CDATA[x]]><!--c--><![CDATA[y]]></a>",
      "<!DOCTYPE a [<!ENTITY e \"\">]><a><![CDATA[x]]>&e;<![CDATA[y]]></a>",
      "<!DOCTYPE a [<!ENTITY e \"<![CDATA[z]]>\">]><a><![CDATA[x]]>&e;</a>",
  };
  for (const char* xml : cases) {
    for (bool legible : {false, true}) {
      MicrosoftXmlParser first(u"xxx", false);
      ParseText(first, xml);
      // The first save is the yardstick, not the source text, since a save may write the same
      // content differently. What must hold is that the second round changes nothing more, in
      // either form.
      const std::string once = Output(first, legible);
      MicrosoftXmlParser second(u"xxx", false);
      ParseText(second, once);
      EXPECT_EQ(once, Output(second, legible)) << xml << (legible ? " (formatted)" : " (plain)");
    }
  }
}
