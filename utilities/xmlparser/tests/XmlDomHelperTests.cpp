// The search, count, conversion and insertion helpers of XmlDomNode and the byte-buffer output
// sink, on documents loaded through the parser.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MicrosoftXmlParser.h"
#include "XmlDomNode.h"
#include "XmlOutputCallback.h"

namespace {

// A parser over one document, with its root element as a node handle.
class Doc {
 public:
  // The order matters: the handles are taken after the parse, because they refer to the document
  // that the parser holds then. If the parse throws, no Doc comes into being and the test fails.
  explicit Doc(const std::string& xml) : parser_(u"xxx", false) {
    parser_.parse(reinterpret_cast<const unsigned char*>(xml.data()), static_cast<unsigned long>(xml.size()));
    document_ = parser_.getDocument();
    root_ = document_->getDocumentElement()->getAsDomNode();
  }
  XmlDomNode& Root() { return *root_; }
  XmlDomDocument& Document() { return *document_; }
  std::string Plain() {
    ByteBuffer out;
    XmlOutputByteBufferCallback sink(out);
    parser_.convertToXmlStream(sink);
    return std::string(out.begin(), out.end());
  }

 private:
  // Declared before the handles and therefore destroyed after them.
  MicrosoftXmlParser parser_;
  std::unique_ptr<XmlDomDocument> document_;
  std::unique_ptr<XmlDomNode> root_;
};

// GetAttribute leaves its argument alone when the attribute is missing, so a node without an id
// gives an empty string.
CXString IdOf(XmlDomNode& node) {
  CXString id;
  node.GetAttribute(u"id", id);
  return id;
}

}  // namespace

TEST(XmlDomNodeHelpers, NoElementChildren) {
  Doc doc("<r>text<!--c--></r>");
  EXPECT_FALSE(*doc.Root().FindNamedChildElementNode(u"x"));
  // A null name counts elements of any name. The text and the comment are children too but no
  // elements, so both counts stay 0.
  EXPECT_EQ(0, doc.Root().GetNumberOfElementNodes(nullptr));
  EXPECT_EQ(0, doc.Root().GetNumberOfElementNodesRecursive(nullptr));
}

TEST(XmlDomNodeHelpers, NameMatchIsExactAndUntrimmedOnTheSearchSide) {
  Doc doc("<r><!--x--><a id='1'/><a id='2'/><b/></r>");
  struct Case {
    // Neither blanks nor case are forgiven in the name searched for. Of several matches the first
    // in document order is found, hence id 1 below.
    const char16_t* name;
    bool found;
  } cases[] = {{u"a", true}, {u" a", false}, {u"a ", false}, {u"A", false}, {u"b", true}, {u"c", false}};
  for (const auto& c : cases) {
    auto node = doc.Root().FindNamedChildElementNode(c.name);
    EXPECT_EQ(c.found, static_cast<bool>(*node));
  }
  EXPECT_EQ(CXString(u"1"), IdOf(*doc.Root().FindNamedChildElementNode(u"a")));
  EXPECT_EQ(2, doc.Root().GetNumberOfElementNodes(u"a"));
  EXPECT_EQ(3, doc.Root().GetNumberOfElementNodes(nullptr));
}

TEST(XmlDomNodeHelpers, RecursiveSearchSkipsMatchesInsideMatchesButCountDoesNot) {
  // The search doesn't go down into a match: index 0 is "outer", "nested" is passed over, and
  // index 1 is "inB". The count does go down, which gives three A, or four elements with B. An
  // index past the last match or below 0 gives the null node.
  Doc doc("<r><A id='outer'><A id='nested'/></A><B><A id='inB'/></B></r>");
  struct Case {
    int index;
    const char16_t* id;  // null: the null node
  } cases[] = {{0, u"outer"}, {1, u"inB"}, {2, nullptr}, {-1, nullptr}, {INT32_MIN, nullptr}};
  for (const auto& c : cases) {
    auto found = doc.Root().FindNamedChildElementNodeRecursive(u"A", c.index);
    ASSERT_EQ(c.id != nullptr, static_cast<bool>(*found)) << c.index;
    if (c.id) {
      EXPECT_EQ(CXString(c.id), IdOf(*found));
    }
  }
  EXPECT_EQ(3, doc.Root().GetNumberOfElementNodesRecursive(u"A"));
  EXPECT_EQ(4, doc.Root().GetNumberOfElementNodesRecursive(nullptr));
}

TEST(XmlDomNodeHelpers, TextAndLongValues) {
  // The text is taken from text nodes, so a CDATA section alone gives nothing. The number is read
  // from the front and stops at the first other character: "-7abc" gives -7 and "x12" gives 0. Too
  // large a value is held at 2147483647, even where long has 64 bits.
  struct Case {
    const char* xml;
    const char16_t* text;
    long number;
  } cases[] = {
      {"<r>  12</r>", u"  12", 12},          {"<r>x12</r>", u"x12", 0},
      {"<r>-7abc</r>", u"-7abc", -7},        {"<r><![CDATA[5]]></r>", u"", 0},
      {"<r/>", u"", 0},                      {"<r><!--c-->42</r>", u"42", 42},
      {"<r>99999999999</r>", u"99999999999", 2147483647L},
  };
  for (const auto& c : cases) {
    Doc doc(c.xml);
    EXPECT_EQ(CXString(c.text), doc.Root().GetTextValue()) << c.xml;
    EXPECT_EQ(c.number, doc.Root().GetLongValue()) << c.xml;
  }
}

TEST(XmlDomNodeHelpers, GetAttribute) {
  Doc doc("<r a='x &amp; y'/>");
  CXString value(u"untouched");
  EXPECT_FALSE(doc.Root().GetAttribute(u"missing", value));
  EXPECT_EQ(CXString(u"untouched"), value);
  EXPECT_TRUE(doc.Root().GetAttribute(u"a", value));
  EXPECT_EQ(CXString(u"x & y"), value);
}

TEST(XmlDomNodeHelpers, InsertNodeBetweenThisAndItsChildren) {
  Doc doc("<r><a/>t<b/></r>");
  // The wrapper is made by the same document that it is inserted into. It takes over all children
  // in their order, the text included, and becomes the only child of r. Without children it is
  // still inserted.
  auto wrapper = doc.Document().createElement(u"w")->getAsDomNode();
  doc.Root().insertNodeBetweenThisAndItsChildren(*wrapper);
  EXPECT_NE(std::string::npos, doc.Plain().find("<r><w><a/>t<b/></w></r>"));

  Doc empty("<r/>");
  auto only = empty.Document().createElement(u"w")->getAsDomNode();
  empty.Root().insertNodeBetweenThisAndItsChildren(*only);
  EXPECT_NE(std::string::npos, empty.Plain().find("<r><w/></r>"));
}

TEST(XmlOutputByteBufferCallback, AppendsInOrderAfterExistingBytes) {
  ByteBuffer buffer;
  buffer.push_back('>');
  XmlOutputByteBufferCallback sink(buffer);
  EXPECT_FALSE(sink.ExpectingEnhancedLegibilityXml());
  const unsigned char first[] = {'a', 'b'};
  const unsigned char second[] = {'c'};
  // A length of 0 adds nothing, even with a valid pointer. The byte put in beforehand stays in
  // front, so one buffer can collect several outputs.
  sink.HandleOutput(first, 0);
  EXPECT_EQ(1u, buffer.size());
  sink.HandleOutput(first, 2);
  sink.HandleOutput(second, 1);
  EXPECT_EQ(std::string(">abc"), std::string(buffer.begin(), buffer.end()));
  sink.SetXmlStreamLegibility(true);
  EXPECT_TRUE(sink.ExpectingEnhancedLegibilityXml());
}
