// TalmoDomDocument: indentation levels, line breaks and the grouping parents of an export.
#include "TalmoDomDocument.h"

#include <utility>

#include "XmlDomNode.h"

namespace {

/// A whitespace text that the layout wrote: a line break followed by indentation.
bool IsLayoutText(CXString const& text, CXString const& unit) {
  // An empty text has no first character, so this check must come before GetAt(0).
  if (text.IsEmpty()) return false;
  const WCHAR first = text.GetAt(0);
  if (first != u'\r' && first != u'\n') return false;
  // With a unit of two blanks, a line break plus two blanks counts as layout, while a bare line
  // break does not and is left unshifted by ReindentNode.
  return text.Find(unit) >= 0 || text.Find(u'\t') >= 0;
}

}  // namespace

TalmoDomDocument::TalmoDomDocument(std::unique_ptr<XmlDomDocument> document, CXString indentUnit, int prettyPrint)
    : m_pDocument(std::move(document)), m_indentUnit(std::move(indentUnit)), m_iPrettyPrint(prettyPrint) {}

TalmoDomDocument::~TalmoDomDocument() {
  // The handles into the document go before the document itself.
  m_parentCache.clear();
  m_preparedElements.clear();
  m_pDocument.reset();
}

// A name that is already present gets its element replaced.
void TalmoDomDocument::TakePreparedElements(PreparedElements elements) {
  for (auto& [name, element] : elements) m_preparedElements[name] = std::move(element);
}

// Depth, indentation and the break flag grow together, and DecreaseIndent undoes all three.
void TalmoDomDocument::IncreaseIndent() {
  ++m_iDepth;
  m_currentIndent += m_indentUnit;
  m_levelNeedsBreak.push_back(0);
}

void TalmoDomDocument::DecreaseIndent(XmlDomElement& element, bool closePendingParents) {
  if (closePendingParents) ClosePendingParents();
  // Without an open level there is nothing to undo.
  if (m_iDepth == 0) return;
  int needsBreak = 0;
  if (!m_levelNeedsBreak.empty()) {
    needsBreak = m_levelNeedsBreak.back();
    m_levelNeedsBreak.pop_back();
  }
  --m_iDepth;
  m_currentIndent = m_currentIndent.Left(m_currentIndent.GetLength() - m_indentUnit.GetLength());
  // Comes after the indentation was shortened, so the end tag lines up with the start tag.
  if (needsBreak == 1) AppendLineBreak(element, m_currentIndent);
}

void TalmoDomDocument::MarkLevelHasChildren() {
  if (!m_levelNeedsBreak.empty()) m_levelNeedsBreak.back() = 1;
}

XmlDomElement& TalmoDomDocument::GetParentNode(XmlDomElement& parent, CXString const& name, unsigned int depth) {
  // The name alone is the key: on a hit, the parent and depth passed in are not looked at.
  auto found = m_parentCache.find(name);
  if (found != m_parentCache.end()) return *found->second.element;
  const bool first = m_parentCache.empty();
  if (!first) {
    CXString indent = m_parentBaseIndent;
    // Depth 1 adds nothing, depth 3 adds two units.
    for (unsigned int i = 1; i < depth; ++i) indent += m_indentUnit;
    AppendLineBreak(parent, indent);
  } else {
    MarkLevelHasChildren();
    AppendLineBreak(parent, m_currentIndent);
    // Remembered for later siblings, because IncreaseIndent below moves m_currentIndent one unit
    // deeper.
    m_parentBaseIndent = m_currentIndent;
  }
  m_uiLastParentDepth = depth;
  std::unique_ptr<XmlDomElement> made;
  auto prepared = m_preparedElements.find(name);
  if (prepared != m_preparedElements.end()) {
    made = std::move(prepared->second);
    // The element was moved out, so its entry must go too.
    m_preparedElements.erase(prepared);
  } else {
    made = m_pDocument->createElement(name);
  }
  std::shared_ptr<XmlDomElement> appended(parent.appendChild(*made).release());
  m_parentCache.emplace(name, CachedParent{appended, depth});
  // All grouping parents share one level, which only the first of them opens.
  if (first) IncreaseIndent();
  return *appended;
}

void TalmoDomDocument::AppendLineBreak(XmlDomElement& element, CXString const& indent) {
  if (m_iPrettyPrint == 0) return;
  CXString text(u"\r\n");
  text += indent;
  std::unique_ptr<XmlDomText> node = m_pDocument->createTextNode(text);
  element.appendChild(*node);
}

void TalmoDomDocument::ClosePendingParents() {
  // Afterwards an open level is always marked, so the DecreaseIndent that follows writes its line
  // break.
  if ((m_iDepth == 0 || m_levelNeedsBreak.empty() || m_levelNeedsBreak.back() == 0) && !m_levelNeedsBreak.empty())
    m_levelNeedsBreak.back() = 1;
  if (m_parentCache.empty()) return;
  bool first = true;
  for (auto& [name, parent] : m_parentCache) {
    if (first) {
      // Closes the one shared level; the other parents then only need a line break at the
      // indentation this leaves. The first is the first by name, not by creation.
      DecreaseIndent(*parent.element, false);
      first = false;
    } else {
      AppendLineBreak(*parent.element, m_currentIndent);
    }
    ReindentChildren(*parent.element, parent.depth);
  }
}

void TalmoDomDocument::ReindentChildren(XmlDomElement& element, unsigned int depth) {
  if (m_iPrettyPrint == 0 || depth <= 1) return;
  CXString shift;
  // Depth 3 with a unit of two blanks gives a shift of four blanks.
  for (unsigned int i = 1; i < depth; ++i) shift += m_indentUnit;
  std::unique_ptr<XmlDomNode> node = element.getAsDomNode();
  if (node && *node) ReindentNode(*node, shift);
}

void TalmoDomDocument::ReindentNode(XmlDomNode& node, CXString const& shift) {
  for (std::unique_ptr<XmlDomNode> child = node.getFirstChild(); child && *child; child = child->getNextSibling()) {
    if (child->isTextNode()) {
      CXString text = child->getNodeValue();
      // Indentation ends a layout text, so appending the shift deepens the line that follows.
      // Other texts are content and stay unchanged.
      if (IsLayoutText(text, m_indentUnit)) child->setNodeValue(text + shift);
    } else if (child->isElementNode()) {
      ReindentNode(*child, shift);
    }
  }
}
