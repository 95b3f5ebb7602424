// TalmoDomDocument: the layout of an exported XML document. It owns the DOM being built, keeps
// it readable (line breaks and indentation as whitespace text nodes, one level per open list)
// and creates the grouping parent elements of the top level on demand.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "CXString.h"
#include "XmlDomDocument.h"

class TalmoDomDocument {
 public:
  /// Prepared elements by name, taken out by GetParentNode when first needed.
  using PreparedElements = std::map<CXString, std::unique_ptr<XmlDomElement>>;

  /// Takes the document over; with `prettyPrint` 0 no whitespace text is ever added.
  TalmoDomDocument(std::unique_ptr<XmlDomDocument> document, CXString indentUnit, int prettyPrint);
  TalmoDomDocument(TalmoDomDocument const&) = delete;
  TalmoDomDocument& operator=(TalmoDomDocument const&) = delete;
  virtual ~TalmoDomDocument();

  /// The DOM, for creating elements, texts and attributes.
  XmlDomDocument& GetDocument() { return *m_pDocument; }
  CXString const& GetIndentUnit() const { return m_indentUnit; }
  CXString const& GetCurrentIndent() const { return m_currentIndent; }
  int GetDepth() const { return m_iDepth; }

  /// Opens a level: one indentation unit deeper.
  void IncreaseIndent();
  /// Closes a level (after the pending grouping parents when asked); the element gets the line
  /// break before its end tag when the level received children.
  void DecreaseIndent(XmlDomElement& element, bool closePendingParents);
  /// The grouping parent `name` below `parent`, created (or taken from the prepared elements)
  /// and appended on first request.
  XmlDomElement& GetParentNode(XmlDomElement& parent, CXString const& name, unsigned int depth);
  /// Appends "\r\n" and `indent` as a text node to `element` (nothing without pretty-print).
  void AppendLineBreak(XmlDomElement& element, CXString const& indent);
  /// Closes the grouping parents: each gets its closing line break and its children's
  /// whitespace shifted to its depth.
  void ClosePendingParents();
  /// Shifts the whitespace text below `element` by depth - 1 levels.
  void ReindentChildren(XmlDomElement& element, unsigned int depth);
  /// Marks the current level as having children, so that closing it breaks the line.
  void MarkLevelHasChildren();

  /// The names the translators use for the same operations.
  void OpenLevel() { IncreaseIndent(); }
  void CloseLevel(XmlDomElement& element, bool finishGroups) { DecreaseIndent(element, finishGroups); }
  void AppendIndentation(XmlDomElement& element, CXString const& indent) { AppendLineBreak(element, indent); }
  XmlDomElement& GetGroupElement(XmlDomElement& parent, CXString const& name, unsigned int depth) {
    return GetParentNode(parent, name, depth);
  }

 protected:
  /// Copies the translator's prepared elements in.
  void TakePreparedElements(PreparedElements elements);

 private:
  struct CachedParent {
    std::shared_ptr<XmlDomElement> element;
    unsigned int depth;
  };
  void ReindentNode(XmlDomNode& node, CXString const& shift);

  std::unique_ptr<XmlDomDocument> m_pDocument;
  CXString m_indentUnit;
  int m_iPrettyPrint;
  int m_iDepth = 0;
  std::vector<int> m_levelNeedsBreak;
  CXString m_currentIndent;
  unsigned int m_uiLastParentDepth = 0;
  CXString m_parentBaseIndent;
  std::map<CXString, CachedParent> m_parentCache;
  PreparedElements m_preparedElements;
};
