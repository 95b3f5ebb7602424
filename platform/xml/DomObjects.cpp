// The DOM's COM objects: nodes, elements, texts, the document, attribute maps, child lists and
// the parse error, each over a node of the shared tree.
#include "DomObjects.h"

#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "ComObject.h"
#include "DomLoader.h"
#include "DomXPath.h"
#include "XmlClasses.h"
#include "XmlWriting.h"
#include "tlmwin/memory.h"
#include "tlmwin/unicode.h"

namespace tlm::platform::xml {

/// The settings of one DOM document and the report of its last load.
struct DocumentState {
  bool async = true;
  bool validateOnParse = false;
  bool resolveExternals = false;
  std::u16string dtdFolder;
  ParseErrorInfo lastError;
  // XPath: the prefixes of the queries, the mirror of the tree, the tree's change count it was
  // built at, and why the last query failed.
  std::u16string selectionNamespacesText;
  std::vector<XPathNamespace> selectionNamespaces;
  std::uint64_t generation = 0;
  XPathCache xpath;
  std::u16string lastSelectionError;
};

namespace {

constexpr char16_t kDtdFolderProperty[] = u"TlmDtdFolder";
constexpr char16_t kSelectionLanguageProperty[] = u"SelectionLanguage";
constexpr char16_t kSelectionNamespacesProperty[] = u"SelectionNamespaces";
constexpr char16_t kSelectionErrorProperty[] = u"TlmSelectionError";

// The top of the tree that holds `node` (the node itself when it is in none).
Node* TopOf(Node* node) {
  while (node->parent) node = node->parent;
  return node;
}

// A change of the tree that holds `node`: the document's XPath mirror is out of date.
void Touch(Node* node) {
  if (!node) return;
  Node* top = TopOf(node);
  if (top->state) ++top->state->generation;
}

// The document whose settings apply to queries from `top`: the document itself, or the one that
// made a node that is in no document yet.
NodePtr SettingsDocumentOf(Node* top) {
  if (top->state) return top->shared_from_this();
  NodePtr owner = top->ownerDocument.lock();
  return owner && owner->state ? owner : nullptr;
}

// The namespace URI `prefix` stands for at `node` (declarations in scope); empty when none.
std::u16string NamespaceInScope(const Node* node, std::u16string_view prefix) {
  const std::u16string declaration = prefix.empty() ? std::u16string(u"xmlns") : u"xmlns:" + std::u16string(prefix);
  for (const Node* n = node; n; n = n->parent)
    if (n->type == NODE_ELEMENT)
      if (auto a = n->FindAttribute(declaration)) return a->value;
  return {};
}

HRESULT StoreBstr(BSTR* out, std::u16string_view text) {
  if (!out) return E_INVALIDARG;
  *out = AllocBstr(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

const IID& IidOf(IXMLDOMElement*) { return IID_IXMLDOMElement; }
const IID& IidOf(IXMLDOMText*) { return IID_IXMLDOMText; }
const IID& IidOf(IXMLDOMAttribute*) { return IID_IXMLDOMAttribute; }

// Answers a wrapped node (S_OK) or null (S_FALSE) through `out`.
template <class Interface>
HRESULT StoreNode(Interface** out, const NodePtr& node, std::size_t hint = 0) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!node) return S_FALSE;
  IXMLDOMNode* wrapped = WrapNode(node, hint);
  if (!wrapped) return E_OUTOFMEMORY;
  HRESULT hr = S_OK;
  if constexpr (std::is_same_v<Interface, IXMLDOMNode>) {
    *out = wrapped;
  } else {
    hr = wrapped->QueryInterface(IidOf(static_cast<Interface*>(nullptr)), reinterpret_cast<void**>(out));
    wrapped->Release();
  }
  return hr;
}

bool IsNameStart(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u':' || c >= 0xC0;
}

bool IsName(std::u16string_view name) {
  if (name.empty() || !IsNameStart(name[0])) return false;
  for (char16_t c : name)
    if (!IsNameStart(c) && !(c >= u'0' && c <= u'9') && c != u'-' && c != u'.' && c != 0xB7) return false;
  return true;
}

bool HasCharacterData(DOMNodeType t) {
  return t == NODE_TEXT || t == NODE_CDATA_SECTION || t == NODE_COMMENT || t == NODE_ATTRIBUTE ||
         t == NODE_PROCESSING_INSTRUCTION;
}

// The value of a variant as text, for the setters.
HRESULT VariantText(const VARIANT& value, std::u16string& text) {
  VARIANT converted;
  VariantInit(&converted);
  HRESULT hr = VariantChangeType(&converted, &value, 0, VT_BSTR);
  if (FAILED(hr)) return hr;
  text = BstrView(converted.bstrVal);
  VariantClear(&converted);
  return S_OK;
}

template <class Base>
class NodeObject : public Base, public ITlmXmlNodeSource, public NodeAccess, public RefCount {
 public:
  NodeObject(NodePtr node, std::size_t hint) : node_(std::move(node)), hint_(hint) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IXMLDOMNode)
      return Answer<IXMLDOMNode>(this, ppv);
    if (riid == IID_ITlmXmlNodeSource) return Answer<ITlmXmlNodeSource>(this, ppv);
    return QueryMore(riid, ppv);
  }
  TLM_XML_REFCOUNT

  HRESULT STDMETHODCALLTYPE get_sourceLine(long* line) override {
    if (!line) return E_INVALIDARG;
    *line = node_->type == NODE_ELEMENT ? node_->line : 0;
    return S_OK;
  }

  NodePtr DataNode() const override { return node_; }

  HRESULT STDMETHODCALLTYPE get_nodeName(BSTR* name) override {
    return Guarded([&] { return StoreBstr(name, node_->NodeName()); });
  }

  HRESULT STDMETHODCALLTYPE get_nodeValue(VARIANT* value) override {
    if (!value) return E_INVALIDARG;
    VariantInit(value);
    if (!HasCharacterData(node_->type)) {
      value->vt = VT_NULL;
      return S_FALSE;
    }
    return Guarded([&] {
      return StoreBstrVariant(value, node_->value);
    });
  }

  HRESULT STDMETHODCALLTYPE put_nodeValue(VARIANT value) override {
    if (!HasCharacterData(node_->type)) return E_FAIL;
    return Guarded([&] {
      std::u16string text;
      HRESULT hr = VariantText(value, text);
      if (SUCCEEDED(hr)) {
        node_->value = std::move(text);
        Touch(node_.get());
      }
      return hr;
    });
  }

  HRESULT STDMETHODCALLTYPE get_nodeType(DOMNodeType* type) override {
    if (!type) return E_INVALIDARG;
    *type = node_->type;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_parentNode(IXMLDOMNode** parent) override {
    return Guarded([&] {
      Node* p = node_->type == NODE_ATTRIBUTE ? nullptr : node_->parent;
      return StoreNode(parent, p ? p->shared_from_this() : NodePtr());
    });
  }

  HRESULT STDMETHODCALLTYPE get_childNodes(IXMLDOMNodeList** children) override;

  HRESULT STDMETHODCALLTYPE get_firstChild(IXMLDOMNode** child) override {
    return Guarded([&] { return StoreNode(child, node_->children.empty() ? NodePtr() : node_->children.front(), 0); });
  }

  HRESULT STDMETHODCALLTYPE get_nextSibling(IXMLDOMNode** sibling) override {
    return Guarded([&] {
      Node* p = node_->type == NODE_ATTRIBUTE ? nullptr : node_->parent;
      if (!p) return StoreNode(sibling, NodePtr());
      auto& list = p->children;
      std::size_t i = hint_ < list.size() && list[hint_] == node_ ? hint_ : list.size();
      if (i == list.size())
        for (i = 0; i < list.size() && list[i] != node_; ++i) {
        }
      hint_ = i;
      return StoreNode(sibling, i + 1 < list.size() ? list[i + 1] : NodePtr(), i + 1);
    });
  }

  HRESULT STDMETHODCALLTYPE get_attributes(IXMLDOMNamedNodeMap** attributes) override;

  HRESULT STDMETHODCALLTYPE appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) override {
    if (outNewChild) *outNewChild = nullptr;
    NodePtr child = NodeOf(newChild);
    if (!child) return E_INVALIDARG;
    DOMNodeType t = node_->type;
    if (t != NODE_ELEMENT && t != NODE_DOCUMENT && t != NODE_DOCUMENT_FRAGMENT) return E_FAIL;
    if (child->type == NODE_ATTRIBUTE || child->type == NODE_DOCUMENT || node_->IsWithin(child.get())) return E_FAIL;
    if (t == NODE_DOCUMENT) {
      if (child->type == NODE_TEXT || child->type == NODE_CDATA_SECTION || child->type == NODE_ENTITY_REFERENCE)
        return E_FAIL;
      if (child->type == NODE_ELEMENT)
        for (const auto& c : node_->children)
          if (c->type == NODE_ELEMENT && c != child) return E_FAIL;
    }
    return Guarded([&] {
      if (child->parent) {
        Touch(child.get());
        child->parent->RemoveChild(child.get());
      }
      node_->children.push_back(child);
      child->parent = node_.get();
      Touch(node_.get());
      if (!outNewChild) return S_OK;
      return StoreNode(outNewChild, child, node_->children.size() - 1);
    });
  }

  HRESULT STDMETHODCALLTYPE insertBefore(IXMLDOMNode* newChild, VARIANT refChild, IXMLDOMNode** outNewChild) override {
    if (refChild.vt == VT_EMPTY || refChild.vt == VT_NULL) return appendChild(newChild, outNewChild);
    if (outNewChild) *outNewChild = nullptr;
    if ((refChild.vt != VT_UNKNOWN && refChild.vt != VT_DISPATCH) || !refChild.punkVal) return E_INVALIDARG;
    NodePtr child = NodeOf(newChild);
    NodePtr before = NodeOf(refChild.punkVal);
    if (!child || !before || before->parent != node_.get() || before->type == NODE_ATTRIBUTE) return E_INVALIDARG;
    DOMNodeType t = node_->type;
    if (t != NODE_ELEMENT && t != NODE_DOCUMENT && t != NODE_DOCUMENT_FRAGMENT) return E_FAIL;
    if (child->type == NODE_ATTRIBUTE || child->type == NODE_DOCUMENT || node_->IsWithin(child.get())) return E_FAIL;
    if (t == NODE_DOCUMENT && child->type != NODE_COMMENT && child->type != NODE_PROCESSING_INSTRUCTION) return E_FAIL;
    return Guarded([&] {
      if (child != before) {
        if (child->parent) {
          Touch(child.get());
          child->parent->RemoveChild(child.get());
        }
        auto& list = node_->children;
        std::size_t i = 0;
        while (i < list.size() && list[i] != before) ++i;
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), child);
        child->parent = node_.get();
        Touch(node_.get());
      }
      return outNewChild ? StoreNode(outNewChild, child) : S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE put_text(BSTR text) override {
    return Guarded([&] {
      if (HasCharacterData(node_->type)) {
        node_->value = BstrView(text);
      } else if (node_->type == NODE_ELEMENT || node_->type == NODE_DOCUMENT_FRAGMENT) {
        node_->ClearChildren();
        if (!BstrView(text).empty()) {
          auto t = std::make_shared<Node>(NODE_TEXT, u"", std::u16string(BstrView(text)));
          t->parent = node_.get();
          node_->children.push_back(std::move(t));
        }
      } else {
        return E_FAIL;
      }
      Touch(node_.get());
      return S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE get_nodeTypedValue(VARIANT* value) override {
    if (!value) return E_INVALIDARG;
    VariantInit(value);
    if (node_->type == NODE_ELEMENT) return Guarded([&] { return StoreBstrVariant(value, node_->Text()); });
    return get_nodeValue(value);
  }

  HRESULT STDMETHODCALLTYPE get_xml(BSTR* xml) override {
    return Guarded([&] { return StoreBstr(xml, SerializeNode(*node_)); });
  }

  HRESULT STDMETHODCALLTYPE selectNodes(BSTR query, IXMLDOMNodeList** result) override;
  HRESULT STDMETHODCALLTYPE selectSingleNode(BSTR query, IXMLDOMNode** result) override;

  HRESULT STDMETHODCALLTYPE get_namespaceURI(BSTR* uri) override {
    if (!uri) return E_INVALIDARG;
    *uri = nullptr;
    if (node_->type != NODE_ELEMENT && node_->type != NODE_ATTRIBUTE) return S_FALSE;
    return Guarded([&] {
      std::u16string_view name = node_->name;
      std::size_t colon = name.find(u':');
      std::u16string_view prefix = colon == std::u16string_view::npos ? std::u16string_view() : name.substr(0, colon);
      // Declarations are in no namespace here; an unprefixed attribute is in none.
      if (name == u"xmlns" || prefix == u"xmlns" || (node_->type == NODE_ATTRIBUTE && prefix.empty()))
        return node_->namespaceUri.empty() ? S_FALSE : StoreBstr(uri, node_->namespaceUri);
      if (prefix == u"xml") return StoreBstr(uri, u"http://www.w3.org/XML/1998/namespace");
      std::u16string found = NamespaceInScope(node_->type == NODE_ATTRIBUTE ? node_->parent : node_.get(), prefix);
      if (found.empty()) found = node_->namespaceUri;
      return found.empty() ? S_FALSE : StoreBstr(uri, found);
    });
  }

  HRESULT STDMETHODCALLTYPE get_baseName(BSTR* name) override {
    return Guarded([&] {
      std::u16string_view full = node_->name;
      std::size_t colon = full.find(u':');
      return StoreBstr(name, colon == std::u16string_view::npos ? full : full.substr(colon + 1));
    });
  }

  HRESULT STDMETHODCALLTYPE removeChild(IXMLDOMNode* childNode, IXMLDOMNode** oldChild) override {
    if (oldChild) *oldChild = nullptr;
    NodePtr child = NodeOf(childNode);
    if (!child || child->parent != node_.get() || child->type == NODE_ATTRIBUTE) return E_INVALIDARG;
    return Guarded([&] {
      Touch(node_.get());
      node_->RemoveChild(child.get());
      return oldChild ? StoreNode(oldChild, child) : S_OK;
    });
  }

  HRESULT STDMETHODCALLTYPE get_text(BSTR* text) override {
    return Guarded([&] { return StoreBstr(text, node_->Text()); });
  }

 protected:
  virtual HRESULT QueryMore(REFIID, void** ppv) { return Answer<IXMLDOMNode>(nullptr, ppv); }

  NodePtr node_;
  std::size_t hint_;
};

class NodeListObject final : public IXMLDOMNodeList, public RefCount {
 public:
  explicit NodeListObject(NodePtr node) : node_(std::move(node)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IXMLDOMNodeList)
      return Answer<IXMLDOMNodeList>(this, ppv);
    return Answer<IXMLDOMNodeList>(nullptr, ppv);
  }
  TLM_XML_REFCOUNT
  HRESULT STDMETHODCALLTYPE get_item(long index, IXMLDOMNode** item) override {
    return Guarded([&] {
      bool inside = index >= 0 && static_cast<std::size_t>(index) < node_->children.size();
      return StoreNode(item, inside ? node_->children[static_cast<std::size_t>(index)] : NodePtr(),
                       static_cast<std::size_t>(index));
    });
  }
  HRESULT STDMETHODCALLTYPE get_length(long* length) override {
    if (!length) return E_INVALIDARG;
    *length = static_cast<long>(node_->children.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** item) override {
    return Guarded([&] {
      NodePtr next = next_ < node_->children.size() ? node_->children[next_] : NodePtr();
      if (next) ++next_;
      return StoreNode(item, next, next_ - 1);
    });
  }
  HRESULT STDMETHODCALLTYPE reset() override {
    next_ = 0;
    return S_OK;
  }

 private:
  NodePtr node_;
  std::size_t next_ = 0;
};

// What a query selected: the nodes as they were found; later changes of the tree do not show.
class SelectionListObject final : public IXMLDOMNodeList, public RefCount {
 public:
  explicit SelectionListObject(std::vector<NodePtr> nodes) : nodes_(std::move(nodes)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IXMLDOMNodeList)
      return Answer<IXMLDOMNodeList>(this, ppv);
    return Answer<IXMLDOMNodeList>(nullptr, ppv);
  }
  TLM_XML_REFCOUNT
  HRESULT STDMETHODCALLTYPE get_item(long index, IXMLDOMNode** item) override {
    return Guarded([&] {
      bool inside = index >= 0 && static_cast<std::size_t>(index) < nodes_.size();
      return StoreNode(item, inside ? nodes_[static_cast<std::size_t>(index)] : NodePtr());
    });
  }
  HRESULT STDMETHODCALLTYPE get_length(long* length) override {
    if (!length) return E_INVALIDARG;
    *length = static_cast<long>(nodes_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** item) override {
    return Guarded([&] { return StoreNode(item, next_ < nodes_.size() ? nodes_[next_++] : NodePtr()); });
  }
  HRESULT STDMETHODCALLTYPE reset() override {
    next_ = 0;
    return S_OK;
  }

 private:
  std::vector<NodePtr> nodes_;
  std::size_t next_ = 0;
};

class NamedNodeMapObject final : public IXMLDOMNamedNodeMap, public RefCount {
 public:
  explicit NamedNodeMapObject(NodePtr node) : node_(std::move(node)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IXMLDOMNamedNodeMap)
      return Answer<IXMLDOMNamedNodeMap>(this, ppv);
    return Answer<IXMLDOMNamedNodeMap>(nullptr, ppv);
  }
  TLM_XML_REFCOUNT
  HRESULT STDMETHODCALLTYPE getNamedItem(BSTR name, IXMLDOMNode** item) override {
    return Guarded([&] { return StoreNode(item, node_->FindAttribute(BstrView(name))); });
  }
  HRESULT STDMETHODCALLTYPE get_item(long index, IXMLDOMNode** item) override {
    return Guarded([&] {
      bool inside = index >= 0 && static_cast<std::size_t>(index) < node_->attributes.size();
      return StoreNode(item, inside ? node_->attributes[static_cast<std::size_t>(index)] : NodePtr());
    });
  }
  HRESULT STDMETHODCALLTYPE get_length(long* length) override {
    if (!length) return E_INVALIDARG;
    *length = static_cast<long>(node_->attributes.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE removeNamedItem(BSTR name, IXMLDOMNode** item) override {
    if (item) *item = nullptr;
    return Guarded([&] {
      auto& list = node_->attributes;
      for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i]->name != BstrView(name)) continue;
        NodePtr removed = list[i];
        Touch(node_.get());
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        removed->parent = nullptr;
        if (i < next_) --next_;
        return item ? StoreNode(item, removed) : S_OK;
      }
      return S_FALSE;
    });
  }
  HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** item) override {
    return Guarded([&] {
      return StoreNode(item, next_ < node_->attributes.size() ? node_->attributes[next_++] : NodePtr());
    });
  }
  HRESULT STDMETHODCALLTYPE reset() override {
    next_ = 0;
    return S_OK;
  }

 private:
  NodePtr node_;
  std::size_t next_ = 0;
};

template <class Base>
HRESULT NodeObject<Base>::get_childNodes(IXMLDOMNodeList** children) {
  if (!children) return E_INVALIDARG;
  *children = new (std::nothrow) NodeListObject(node_);
  return *children ? S_OK : E_OUTOFMEMORY;
}

template <class Base>
HRESULT NodeObject<Base>::selectNodes(BSTR query, IXMLDOMNodeList** result) {
  if (!result) return E_INVALIDARG;
  *result = nullptr;
  return Guarded([&] {
    Node* top = TopOf(node_.get());
    NodePtr settings = SettingsDocumentOf(top);
    std::vector<XPathNamespace> none;
    const auto& namespaces = settings ? settings->state->selectionNamespaces : none;
    XPathCache* cache = top->state ? &top->state->xpath : nullptr;
    std::vector<NodePtr> nodes;
    std::u16string error;
    HRESULT hr = SelectNodes(*top, cache, top->state ? top->state->generation : 0, *node_, BstrView(query),
                             namespaces, nodes, error);
    if (settings) settings->state->lastSelectionError = error;
    if (FAILED(hr)) return hr;
    *result = new SelectionListObject(std::move(nodes));
    return S_OK;
  });
}

template <class Base>
HRESULT NodeObject<Base>::selectSingleNode(BSTR query, IXMLDOMNode** result) {
  if (!result) return E_INVALIDARG;
  *result = nullptr;
  IXMLDOMNodeList* list = nullptr;
  HRESULT hr = selectNodes(query, &list);
  if (FAILED(hr)) return hr;
  hr = list->get_item(0, result);
  list->Release();
  return hr;
}

template <class Base>
HRESULT NodeObject<Base>::get_attributes(IXMLDOMNamedNodeMap** attributes) {
  if (!attributes) return E_INVALIDARG;
  *attributes = nullptr;
  if (node_->type != NODE_ELEMENT) return S_FALSE;
  *attributes = new (std::nothrow) NamedNodeMapObject(node_);
  return *attributes ? S_OK : E_OUTOFMEMORY;
}

class PlainNodeObject final : public NodeObject<IXMLDOMNode> {
 public:
  using NodeObject::NodeObject;
};

class ElementObject final : public NodeObject<IXMLDOMElement> {
 public:
  using NodeObject::NodeObject;
  HRESULT STDMETHODCALLTYPE get_tagName(BSTR* tagName) override {
    return Guarded([&] { return StoreBstr(tagName, node_->name); });
  }
  HRESULT STDMETHODCALLTYPE getAttribute(BSTR name, VARIANT* value) override {
    if (!value) return E_INVALIDARG;
    VariantInit(value);
    return Guarded([&] {
      NodePtr a = node_->FindAttribute(BstrView(name));
      if (!a) {
        value->vt = VT_NULL;
        return S_FALSE;
      }
      return StoreBstrVariant(value, a->value);
    });
  }
  HRESULT STDMETHODCALLTYPE setAttribute(BSTR name, VARIANT value) override {
    if (!IsName(BstrView(name))) return E_INVALIDARG;
    return Guarded([&] {
      std::u16string text;
      HRESULT hr = VariantText(value, text);
      if (SUCCEEDED(hr)) {
        node_->SetAttribute(BstrView(name), text);
        Touch(node_.get());
      }
      return hr;
    });
  }
  HRESULT STDMETHODCALLTYPE setAttributeNode(IXMLDOMAttribute* attribute, IXMLDOMAttribute** attributeOut) override {
    if (attributeOut) *attributeOut = nullptr;
    NodePtr a = NodeOf(attribute);
    if (!a || a->type != NODE_ATTRIBUTE) return E_INVALIDARG;
    if (a->parent) return a->parent == node_.get() ? S_OK : E_FAIL;
    return Guarded([&] {
      NodePtr replaced;
      for (auto& slot : node_->attributes) {
        if (slot->name != a->name) continue;
        // Same name: the new node takes the old one's place, so the order of the others stays.
        replaced = slot;
        replaced->parent = nullptr;
        slot = a;
        break;
      }
      if (!replaced) node_->attributes.push_back(a);
      a->parent = node_.get();
      Touch(node_.get());
      return attributeOut ? StoreNode(attributeOut, replaced) : S_OK;
    });
  }

 protected:
  HRESULT QueryMore(REFIID riid, void** ppv) override {
    return Answer<IXMLDOMElement>(riid == IID_IXMLDOMElement ? this : nullptr, ppv);
  }
};

template <class Base>
class CharacterDataObject : public NodeObject<Base> {
 public:
  using NodeObject<Base>::NodeObject;
  HRESULT STDMETHODCALLTYPE get_data(BSTR* data) override {
    return Guarded([&] { return StoreBstr(data, this->node_->value); });
  }

 protected:
  HRESULT QueryMore(REFIID riid, void** ppv) override {
    if (riid == IID_IXMLDOMCharacterData) return Answer<IXMLDOMCharacterData>(this, ppv);
    if constexpr (std::is_same_v<Base, IXMLDOMText>)
      if (riid == IID_IXMLDOMText) return Answer<IXMLDOMText>(this, ppv);
    return Answer<IXMLDOMNode>(nullptr, ppv);
  }
};

class AttributeObject final : public NodeObject<IXMLDOMAttribute> {
 public:
  using NodeObject::NodeObject;
  HRESULT STDMETHODCALLTYPE get_name(BSTR* name) override {
    return Guarded([&] { return StoreBstr(name, node_->name); });
  }
  HRESULT STDMETHODCALLTYPE get_value(VARIANT* value) override {
    if (!value) return E_INVALIDARG;
    VariantInit(value);
    return Guarded([&] { return StoreBstrVariant(value, node_->value); });
  }
  HRESULT STDMETHODCALLTYPE put_value(VARIANT value) override { return put_nodeValue(value); }

 protected:
  HRESULT QueryMore(REFIID riid, void** ppv) override {
    return Answer<IXMLDOMAttribute>(riid == IID_IXMLDOMAttribute ? this : nullptr, ppv);
  }
};

class ParseErrorObject final : public IXMLDOMParseError, public RefCount {
 public:
  explicit ParseErrorObject(ParseErrorInfo info) : info_(std::move(info)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IXMLDOMParseError)
      return Answer<IXMLDOMParseError>(this, ppv);
    return Answer<IXMLDOMParseError>(nullptr, ppv);
  }
  TLM_XML_REFCOUNT
  HRESULT STDMETHODCALLTYPE get_errorCode(long* v) override { return Number(v, info_.code); }
  HRESULT STDMETHODCALLTYPE get_url(BSTR* v) override { return Guarded([&] { return StoreBstr(v, info_.url); }); }
  HRESULT STDMETHODCALLTYPE get_reason(BSTR* v) override { return Guarded([&] { return StoreBstr(v, info_.reason); }); }
  HRESULT STDMETHODCALLTYPE get_srcText(BSTR* v) override {
    return Guarded([&] { return StoreBstr(v, info_.srcText); });
  }
  HRESULT STDMETHODCALLTYPE get_line(long* v) override { return Number(v, info_.line); }
  HRESULT STDMETHODCALLTYPE get_linepos(long* v) override { return Number(v, info_.linepos); }
  HRESULT STDMETHODCALLTYPE get_filepos(long* v) override { return Number(v, info_.filepos); }

 private:
  static HRESULT Number(long* out, long value) {
    if (!out) return E_INVALIDARG;
    *out = value;
    return S_OK;
  }
  ParseErrorInfo info_;
};

// Reads the whole stream.
HRESULT ReadStream(ISequentialStream* stream, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    ULONG got = 0;
    HRESULT hr = stream->Read(buffer, sizeof buffer, &got);
    if (FAILED(hr)) return hr;
    bytes.append(buffer, got);
    if (got == 0 || hr == S_FALSE) return S_OK;
  }
}

class DocumentObject final : public NodeObject<IXMLDOMDocument2> {
 public:
  using NodeObject::NodeObject;

  HRESULT STDMETHODCALLTYPE get_documentElement(IXMLDOMElement** element) override {
    return Guarded([&] {
      NodePtr root;
      for (const auto& c : node_->children)
        if (c->type == NODE_ELEMENT) root = c;
      return StoreNode(element, root);
    });
  }
  HRESULT STDMETHODCALLTYPE createElement(BSTR tagName, IXMLDOMElement** element) override {
    if (!element) return E_INVALIDARG;
    *element = nullptr;
    if (!IsName(BstrView(tagName))) return E_INVALIDARG;
    return Guarded([&] { return StoreNode(element, Made(NODE_ELEMENT, BstrView(tagName), {}, {})); });
  }
  HRESULT STDMETHODCALLTYPE createTextNode(BSTR data, IXMLDOMText** text) override {
    return Guarded([&] { return StoreNode(text, Made(NODE_TEXT, u"", BstrView(data), {})); });
  }
  HRESULT STDMETHODCALLTYPE createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node) override {
    if (!node) return E_INVALIDARG;
    *node = nullptr;
    VARIANT number;
    VariantInit(&number);
    if (FAILED(VariantChangeType(&number, &type, 0, VT_I4))) return E_INVALIDARG;
    if (number.lVal != NODE_ELEMENT && number.lVal != NODE_ATTRIBUTE) return E_NOTIMPL;
    if (!IsName(BstrView(name))) return E_FAIL;
    return Guarded([&] {
      return StoreNode(node, Made(static_cast<DOMNodeType>(number.lVal), BstrView(name), {}, BstrView(namespaceURI)));
    });
  }
  HRESULT STDMETHODCALLTYPE get_parseError(IXMLDOMParseError** errorObj) override {
    if (!errorObj) return E_INVALIDARG;
    return Guarded([&] {
      *errorObj = new ParseErrorObject(State().lastError);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE put_async(VARIANT_BOOL v) override { return SetFlag(State().async, v); }
  HRESULT STDMETHODCALLTYPE put_validateOnParse(VARIANT_BOOL v) override { return SetFlag(State().validateOnParse, v); }
  HRESULT STDMETHODCALLTYPE put_resolveExternals(VARIANT_BOOL v) override { return SetFlag(State().resolveExternals, v); }

  HRESULT STDMETHODCALLTYPE load(VARIANT source, VARIANT_BOOL* ok) override {
    if (ok) *ok = VARIANT_FALSE;
    if ((source.vt != VT_UNKNOWN && source.vt != VT_DISPATCH) || !source.punkVal) return E_INVALIDARG;
    return Guarded([&] {
      IStream* raw = nullptr;
      if (FAILED(source.punkVal->QueryInterface(IID_IStream, reinterpret_cast<void**>(&raw)))) {
        // A source that reads only forward is read whole from where it stands.
        ISequentialStream* sequential = nullptr;
        if (FAILED(source.punkVal->QueryInterface(IID_ISequentialStream, reinterpret_cast<void**>(&sequential))))
          return E_INVALIDARG;
        ComRef<ISequentialStream> reader = ComRef<ISequentialStream>::Adopt(sequential);
        std::string bytes;
        HRESULT hr = ReadStream(reader.Get(), bytes);
        if (FAILED(hr)) return hr;
        return Load(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), false, ok);
      }
      ComRef<IStream> stream = ComRef<IStream>::Adopt(raw);
      // A stream over global memory is parsed in place, from its position to its end.
      HGLOBAL block = nullptr;
      ULARGE_INTEGER position{};
      if (SUCCEEDED(GetHGlobalFromStream(stream.Get(), &block)) &&
          SUCCEEDED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &position))) {
        SIZE_T size = GlobalSize(block);
        auto* data = static_cast<const unsigned char*>(GlobalLock(block));
        SIZE_T start = position.QuadPart < size ? static_cast<SIZE_T>(position.QuadPart) : size;
        HRESULT hr = Load(data ? data + start : nullptr, data ? size - start : 0, false, ok);
        if (data) GlobalUnlock(block);
        LARGE_INTEGER end{};
        stream->Seek(end, STREAM_SEEK_END, nullptr);
        return hr;
      }
      std::string bytes;
      HRESULT hr = ReadStream(stream.Get(), bytes);
      if (FAILED(hr)) return hr;
      return Load(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), false, ok);
    });
  }
  HRESULT STDMETHODCALLTYPE loadXML(BSTR xml, VARIANT_BOOL* ok) override {
    if (ok) *ok = VARIANT_FALSE;
    return Guarded([&] {
      std::string bytes = Utf16ToUtf8(BstrView(xml));
      return Load(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), true, ok);
    });
  }
  HRESULT STDMETHODCALLTYPE save(VARIANT destination) override {
    if ((destination.vt != VT_UNKNOWN && destination.vt != VT_DISPATCH) || !destination.punkVal) return E_INVALIDARG;
    return Guarded([&] {
      IStream* raw = nullptr;
      if (FAILED(destination.punkVal->QueryInterface(IID_IStream, reinterpret_cast<void**>(&raw)))) return E_INVALIDARG;
      ComRef<IStream> stream = ComRef<IStream>::Adopt(raw);
      std::string bytes = EncodeDocument(*node_);
      ULONG written = 0;
      HRESULT hr = bytes.size() > 0xFFFFFFF0u ? E_OUTOFMEMORY
                                              : stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
      return FAILED(hr) ? hr : S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE validate(IXMLDOMParseError** errorObj) override {
    if (errorObj) *errorObj = nullptr;
    return Guarded([&] {
      std::string bytes = EncodeDocument(*node_);
      LoadOptions options{true, true, State().dtdFolder, false};
      auto scratch = std::make_shared<Node>(NODE_DOCUMENT, u"");
      ParseErrorInfo info;
      bool valid = LoadDocument(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), options, *scratch, info);
      if (errorObj) *errorObj = new ParseErrorObject(info);
      return valid ? S_OK : S_FALSE;
    });
  }
  HRESULT STDMETHODCALLTYPE setProperty(BSTR name, VARIANT value) override {
    const std::u16string_view property = BstrView(name);
    if (value.vt != VT_BSTR) return E_INVALIDARG;
    return Guarded([&] {
      if (property == kDtdFolderProperty) {
        State().dtdFolder = BstrView(value.bstrVal);
      } else if (property == kSelectionLanguageProperty) {
        if (BstrView(value.bstrVal) != u"XPath") return E_FAIL;
      } else if (property == kSelectionNamespacesProperty) {
        std::vector<XPathNamespace> namespaces;
        if (!ParseSelectionNamespaces(BstrView(value.bstrVal), namespaces)) return E_FAIL;
        State().selectionNamespaces = std::move(namespaces);
        State().selectionNamespacesText = BstrView(value.bstrVal);
      } else {
        return E_INVALIDARG;
      }
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE getProperty(BSTR name, VARIANT* value) override {
    if (!value) return E_INVALIDARG;
    VariantInit(value);
    const std::u16string_view property = BstrView(name);
    return Guarded([&] {
      if (property == kDtdFolderProperty) return StoreBstrVariant(value, State().dtdFolder);
      if (property == kSelectionLanguageProperty) return StoreBstrVariant(value, u"XPath");
      if (property == kSelectionNamespacesProperty) return StoreBstrVariant(value, State().selectionNamespacesText);
      if (property == kSelectionErrorProperty) return StoreBstrVariant(value, State().lastSelectionError);
      return E_INVALIDARG;
    });
  }

 protected:
  HRESULT QueryMore(REFIID riid, void** ppv) override {
    bool document = riid == IID_IXMLDOMDocument || riid == IID_IXMLDOMDocument2;
    return Answer<IXMLDOMDocument2>(document ? this : nullptr, ppv);
  }

 private:
  DocumentState& State() {
    if (!node_->state) node_->state = std::make_shared<DocumentState>();
    return *node_->state;
  }
  // A node this document made, in no tree yet.
  NodePtr Made(DOMNodeType type, std::u16string_view name, std::u16string_view value, std::u16string_view uri) {
    auto made = std::make_shared<Node>(type, std::u16string(name), std::u16string(value));
    made->namespaceUri = uri;
    made->ownerDocument = node_;
    return made;
  }
  // A failed load leaves the document empty, as the DOM does.
  HRESULT Load(const unsigned char* bytes, std::size_t size, bool utf8, VARIANT_BOOL* ok) {
    DocumentState& state = State();
    LoadOptions options{state.validateOnParse, state.resolveExternals, state.dtdFolder, utf8};
    static const unsigned char kNothing = 0;
    bool loaded = LoadDocument(bytes ? bytes : &kNothing, bytes ? size : 0, options, *node_, state.lastError);
    if (!loaded) node_->ClearChildren();
    ++state.generation;
    if (ok) *ok = loaded ? VARIANT_TRUE : VARIANT_FALSE;
    return loaded ? S_OK : S_FALSE;
  }
};

}  // namespace

NodePtr NodeOf(IUnknown* object) {
  auto* access = dynamic_cast<NodeAccess*>(object);
  return access ? access->DataNode() : nullptr;
}

IXMLDOMNode* WrapNode(const NodePtr& node, std::size_t indexHint) {
  if (!node) return nullptr;
  switch (node->type) {
    case NODE_ELEMENT: return new (std::nothrow) ElementObject(node, indexHint);
    case NODE_TEXT:
    case NODE_CDATA_SECTION: return new (std::nothrow) CharacterDataObject<IXMLDOMText>(node, indexHint);
    case NODE_COMMENT: return new (std::nothrow) CharacterDataObject<IXMLDOMCharacterData>(node, indexHint);
    case NODE_DOCUMENT: return new (std::nothrow) DocumentObject(node, indexHint);
    case NODE_ATTRIBUTE: return new (std::nothrow) AttributeObject(node, indexHint);
    default: return new (std::nothrow) PlainNodeObject(node, indexHint);
  }
}

HRESULT CreateDomDocumentObject(IUnknown** out) {
  if (!out) return E_POINTER;
  return Guarded([&] {
    auto node = std::make_shared<Node>(NODE_DOCUMENT, u"");
    node->state = std::make_shared<DocumentState>();
    *out = WrapNode(node);
    return *out ? S_OK : E_OUTOFMEMORY;
  });
}

}  // namespace tlm::platform::xml
