// The DOM's COM objects: nodes, elements, texts, the document, attribute maps, child lists and
// the parse error, each over a node of the shared tree.
#include "DomObjects.h"

#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "ComObject.h"
#include "DomLoader.h"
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
};

namespace {

constexpr char16_t kDtdFolderProperty[] = u"TlmDtdFolder";

HRESULT StoreBstr(BSTR* out, std::u16string_view text) {
  if (!out) return E_INVALIDARG;
  *out = AllocBstr(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

const IID& IidOf(IXMLDOMElement*) { return IID_IXMLDOMElement; }
const IID& IidOf(IXMLDOMText*) { return IID_IXMLDOMText; }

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
      if (SUCCEEDED(hr)) node_->value = std::move(text);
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
      if (child->parent) child->parent->RemoveChild(child.get());
      node_->children.push_back(child);
      child->parent = node_.get();
      if (!outNewChild) return S_OK;
      return StoreNode(outNewChild, child, node_->children.size() - 1);
    });
  }

  HRESULT STDMETHODCALLTYPE removeChild(IXMLDOMNode* childNode, IXMLDOMNode** oldChild) override {
    if (oldChild) *oldChild = nullptr;
    NodePtr child = NodeOf(childNode);
    if (!child || child->parent != node_.get() || child->type == NODE_ATTRIBUTE) return E_INVALIDARG;
    return Guarded([&] {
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

 private:
  NodePtr node_;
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

 private:
  NodePtr node_;
};

template <class Base>
HRESULT NodeObject<Base>::get_childNodes(IXMLDOMNodeList** children) {
  if (!children) return E_INVALIDARG;
  *children = new (std::nothrow) NodeListObject(node_);
  return *children ? S_OK : E_OUTOFMEMORY;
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
      if (SUCCEEDED(hr)) node_->SetAttribute(BstrView(name), text);
      return hr;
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
HRESULT ReadStream(IStream* stream, std::string& bytes) {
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
    return Guarded([&] { return StoreNode(element, std::make_shared<Node>(NODE_ELEMENT, std::u16string(BstrView(tagName)))); });
  }
  HRESULT STDMETHODCALLTYPE createTextNode(BSTR data, IXMLDOMText** text) override {
    return Guarded([&] { return StoreNode(text, std::make_shared<Node>(NODE_TEXT, u"", std::u16string(BstrView(data)))); });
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
      if (FAILED(source.punkVal->QueryInterface(IID_IStream, reinterpret_cast<void**>(&raw)))) return E_INVALIDARG;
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
    if (BstrView(name) != kDtdFolderProperty || value.vt != VT_BSTR) return E_INVALIDARG;
    return Guarded([&] {
      State().dtdFolder = BstrView(value.bstrVal);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE getProperty(BSTR name, VARIANT* value) override {
    if (!value) return E_INVALIDARG;
    VariantInit(value);
    if (BstrView(name) != kDtdFolderProperty) return E_INVALIDARG;
    return Guarded([&] {
      return StoreBstrVariant(value, State().dtdFolder);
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
  // A failed load leaves the document empty, as the DOM does.
  HRESULT Load(const unsigned char* bytes, std::size_t size, bool utf8, VARIANT_BOOL* ok) {
    DocumentState& state = State();
    LoadOptions options{state.validateOnParse, state.resolveExternals, state.dtdFolder, utf8};
    static const unsigned char kNothing = 0;
    bool loaded = LoadDocument(bytes ? bytes : &kNothing, bytes ? size : 0, options, *node_, state.lastError);
    if (!loaded) node_->ClearChildren();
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
