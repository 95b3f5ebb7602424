// TalmoDomDocument: levels, line breaks and grouping parents as the serialised bytes show them.
#include <gtest/gtest.h>

#include <string>

#include "JotfDomDocument.h"
#include "MicrosoftXmlParser.h"
#include "VcdlDomDocument.h"
#include "XmlOutputCallback.h"

namespace {

// Pairs a parser holding a one-element document with a handle to its root. A layout gets its own
// handle from getDocument(), yet its edits show up in Text(), because both work on the same tree.
struct Built {
  MicrosoftXmlParser parser{CXString(), false};
  std::unique_ptr<XmlDomElement> root;

  Built() {
    static constexpr char kTemplate[] = "<r/>";
    // The size leaves out the literal's terminating NUL, so the parser sees just the 4 bytes of
    // "<r/>".
    parser.parse(reinterpret_cast<unsigned char const*>(kTemplate), sizeof kTemplate - 1);
    root = parser.getDocument()->getDocumentElement();
  }
  std::string Text() {
    ByteBuffer out;
    XmlOutputByteBufferCallback callback(out);
    // Serialises from the parser rather than the layout, so a test can still read the result after
    // moving its document handle away.
    parser.convertToXmlStream(callback);
    return std::string(out.begin(), out.end());
  }
};

/// Writes two grouped elements, the second group asked for twice, and closes the top level.
void WriteGroups(TalmoDomDocument& layout, XmlDomElement& root) {
  layout.OpenLevel();
  for (char16_t const* group : {u"b-group", u"a-group", u"b-group"}) {
    // The third pass asks for b-group again and gets the element from the first pass, so b-group
    // ends with two items and a-group with one, in order of first request.
    XmlDomElement& parent = layout.GetGroupElement(root, CXString(group), 1);
    layout.MarkLevelHasChildren();
    layout.AppendIndentation(parent, layout.GetCurrentIndent());
    std::unique_ptr<XmlDomElement> item = layout.GetDocument().createElement(CXString(u"item"));
    // The element stays in the tree after this local handle is destroyed at the end of the pass.
    parent.appendChild(*item);
  }
  layout.CloseLevel(root, true);
}

TEST(TalmoDomDocumentTest, GroupingParentsAreMadeOnceAndClosedOnLinesOfTheirOwn) {
  Built built;
  JotfDomDocument layout(built.parser.getDocument(), 1);
  WriteGroups(layout, *built.root);
  EXPECT_EQ(built.Text(), "<r>\r\n\t<b-group>\r\n\t\t<item/>\r\n\t\t<item/>\r\n\t</b-group>\r\n\t<a-group>\r\n\t\t<item/>"
                          "\r\n\t</a-group>\r\n</r>");
  EXPECT_EQ(layout.GetDepth(), 0);
}

TEST(TalmoDomDocumentTest, WithoutPrettyPrintNoWhiteSpaceIsAdded) {
  Built built;
  JotfDomDocument layout(built.parser.getDocument(), 0);
  WriteGroups(layout, *built.root);
  EXPECT_EQ(built.Text(), "<r><b-group><item/><item/></b-group><a-group><item/></a-group></r>");
}

TEST(TalmoDomDocumentTest, PreparedElementsAreTakenWhenFirstNeeded) {
  Built built;
  TalmoDomDocument::PreparedElements prepared;
  std::unique_ptr<XmlDomDocument> document = built.parser.getDocument();
  // Must be created before the document handle is moved into the layout below.
  std::unique_ptr<XmlDomElement> group = document->createElement(CXString(u"a-group"));
  group->setAttribute(CXString(u"kind"), CXString(u"prepared"));
  prepared.emplace(CXString(u"a-group"), std::move(group));
  JotfDomDocument layout(std::move(document), 0, std::move(prepared));
  WriteGroups(layout, *built.root);
  // The attribute proves the prepared element was used; its place after b-group shows it was
  // attached on request, not at construction.
  EXPECT_EQ(built.Text(), "<r><b-group><item/><item/></b-group><a-group kind=\"prepared\"><item/></a-group></r>");
}

TEST(TalmoDomDocumentTest, TheCapabilitiesLayoutIndentsByTwoBlanksFromSectionTwo) {
  Built built;
  VcdlDomDocument layout(built.parser.getDocument(), 1);
  EXPECT_EQ(layout.GetCurrentSection(), 2);
  layout.OpenLevel();
  layout.OpenLevel();
  // Two open levels at two blanks each give four.
  EXPECT_EQ(std::u16string(layout.GetCurrentIndent(), static_cast<std::size_t>(layout.GetCurrentIndent().GetLength())),
            u"    ");
  // Closing more levels than were opened stops at the top.
  for (int i = 0; i < 3; ++i) layout.CloseLevel(*built.root, false);
  // Three closes follow two opens, so the depth goes 2, 1, 0 and stays at 0 instead of reaching
  // -1.
  EXPECT_EQ(layout.GetDepth(), 0);
}

}  // namespace
