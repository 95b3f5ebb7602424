// The DOM's tree: nodes with their names, values, children and attributes, the document type
// with its declarations, shared between the COM objects that refer to them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tlmwin/msxml.h"

namespace tlm::platform::xml {

/// One declaration of a document type's internal subset.
struct DtdDeclaration {
  enum Kind { kElement, kAttributeList, kInternalEntity, kExternalEntity, kNotation };
  Kind kind = kElement;
  bool parameter = false;       // a parameter entity
  std::u16string name;          // element, entity or notation name; the element of an attribute list
  std::u16string attribute;     // attribute name
  std::u16string text;          // content model, attribute type, entity value
  std::u16string defaultKind;   // "#REQUIRED", "#IMPLIED", "#FIXED" or empty
  std::u16string defaultValue;  // attribute default
  bool hasDefaultValue = false;
  std::u16string publicId;
  std::u16string systemId;
  std::u16string notation;      // notation of an unparsed entity
};

/// One node. Parents own their children and attributes; a node that is in no tree lives as
/// long as a COM object refers to it.
struct DocumentState;

struct Node : std::enable_shared_from_this<Node> {
  DOMNodeType type = NODE_INVALID;
  std::u16string name;   // tag, attribute name, PI target, entity name, document type name
  std::u16string value;  // text, attribute value, PI data, comment
  Node* parent = nullptr;
  std::vector<std::shared_ptr<Node>> children;
  std::vector<std::shared_ptr<Node>> attributes;
  // Elements and attributes made by createNode: the namespace the name was made in (the
  // declarations in scope decide for every other node).
  std::u16string namespaceUri;
  // Nodes a document made that are in no tree yet: that document, whose selection settings
  // their queries use.
  std::weak_ptr<Node> ownerDocument;
  // Element only: the line of the loaded document where its start tag ends; 0 for a made one.
  long line = 0;
  // Document type only.
  std::u16string publicId;
  std::u16string systemId;
  std::vector<DtdDeclaration> declarations;
  // Document only: the settings of the DOM document object.
  std::shared_ptr<DocumentState> state;

  Node() = default;
  Node(DOMNodeType t, std::u16string n, std::u16string v = {}) : type(t), name(std::move(n)), value(std::move(v)) {}
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  /// The DOM's node name: the fixed names for text, CDATA, comment and document.
  std::u16string NodeName() const;
  /// Whether `ancestor` is this node or one of its ancestors.
  bool IsWithin(const Node* ancestor) const;
  /// Removes `child` from this node's children; false when it is not one of them.
  bool RemoveChild(const Node* child);
  /// Removes every child.
  void ClearChildren();
  /// The attribute of that name, or null.
  std::shared_ptr<Node> FindAttribute(std::u16string_view attributeName) const;
  /// Sets (or adds) an attribute.
  void SetAttribute(std::u16string_view attributeName, std::u16string_view attributeValue);
  /// The concatenated text of the node and its descendants.
  std::u16string Text() const;
};

using NodePtr = std::shared_ptr<Node>;

/// Whether the content of an element is inside xml:space="preserve": its own xml:space value
/// decides ("preserve" or "default"), else what it inherits.
bool PreservesSpace(std::u16string_view xmlSpaceValue, bool inherited);

}  // namespace tlm::platform::xml
