// The SAX reader: replays a DOM document of this area as SAX events into the handlers given.
#include <string>
#include <utility>
#include <vector>

#include "ComObject.h"
#include "DomObjects.h"
#include "XmlClasses.h"
#include "tlmwin/msxml.h"

namespace tlm::platform::xml {
namespace {

constexpr char16_t kLexicalHandler[] = u"http://xml.org/sax/properties/lexical-handler";
constexpr char16_t kDeclarationHandler[] = u"http://xml.org/sax/properties/declaration-handler";

int Length(const std::u16string& s) { return static_cast<int>(s.size()); }

// The attributes of one element for startElement.
class SaxAttributes final : public ISAXAttributes, public RefCount {
 public:
  explicit SaxAttributes(const Node& element) {
    for (const auto& a : element.attributes) items_.emplace_back(a->name, a->value);
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    return Answer<ISAXAttributes>(riid == IID_IUnknown || riid == IID_ISAXAttributes ? this : nullptr, ppv);
  }
  TLM_XML_REFCOUNT
  HRESULT STDMETHODCALLTYPE getLength(int* length) override {
    if (!length) return E_POINTER;
    *length = static_cast<int>(items_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE getQName(int index, const WCHAR** qName, int* qNameLength) override {
    return Item(index, true, qName, qNameLength);
  }
  HRESULT STDMETHODCALLTYPE getValue(int index, const WCHAR** value, int* valueLength) override {
    return Item(index, false, value, valueLength);
  }

 private:
  HRESULT Item(int index, bool name, const WCHAR** text, int* length) {
    if (!text || !length) return E_POINTER;
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return E_INVALIDARG;
    const std::u16string& s = name ? items_[static_cast<std::size_t>(index)].first : items_[static_cast<std::size_t>(index)].second;
    *text = s.c_str();
    *length = Length(s);
    return S_OK;
  }
  std::vector<std::pair<std::u16string, std::u16string>> items_;
};

class SaxReaderObject final : public ISAXXMLReader, public RefCount {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    return Answer<ISAXXMLReader>(riid == IID_IUnknown || riid == IID_ISAXXMLReader ? this : nullptr, ppv);
  }
  TLM_XML_REFCOUNT

  HRESULT STDMETHODCALLTYPE putContentHandler(ISAXContentHandler* handler) override {
    content_ = ComRef<ISAXContentHandler>(handler);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE putDTDHandler(ISAXDTDHandler* handler) override {
    dtd_ = ComRef<ISAXDTDHandler>(handler);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE putErrorHandler(ISAXErrorHandler* handler) override {
    error_ = ComRef<ISAXErrorHandler>(handler);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE putProperty(const WCHAR* name, VARIANT value) override {
    std::u16string_view n = name ? std::u16string_view(name) : std::u16string_view();
    IUnknown* object = (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) ? value.punkVal : nullptr;
    if (value.vt != VT_DISPATCH && value.vt != VT_UNKNOWN && value.vt != VT_EMPTY) return E_INVALIDARG;
    if (n == kLexicalHandler) return Take(object, IID_ISAXLexicalHandler, lexical_);
    if (n == kDeclarationHandler) return Take(object, IID_ISAXDeclHandler, declaration_);
    return E_INVALIDARG;
  }

  HRESULT STDMETHODCALLTYPE parse(VARIANT input) override {
    if (input.vt != VT_DISPATCH && input.vt != VT_UNKNOWN) return E_INVALIDARG;
    NodePtr document = NodeOf(input.punkVal);
    if (!document || document->type != NODE_DOCUMENT) return E_INVALIDARG;
    return Guarded([&] {
      HRESULT hr = content_ ? content_->startDocument() : S_OK;
      for (std::size_t i = 0; SUCCEEDED(hr) && i < document->children.size(); ++i) hr = Replay(*document->children[i]);
      if (SUCCEEDED(hr) && content_) hr = content_->endDocument();
      return hr;
    });
  }

 private:
  template <class Interface>
  static HRESULT Take(IUnknown* object, REFIID iid, ComRef<Interface>& slot) {
    if (!object) {
      slot = ComRef<Interface>();
      return S_OK;
    }
    Interface* p = nullptr;
    HRESULT hr = object->QueryInterface(iid, reinterpret_cast<void**>(&p));
    if (FAILED(hr)) return E_INVALIDARG;
    slot = ComRef<Interface>::Adopt(p);
    return S_OK;
  }

  HRESULT Replay(const Node& node) {
    switch (node.type) {
      case NODE_ELEMENT: return Element(node);
      case NODE_TEXT: return content_ ? content_->characters(node.value.c_str(), Length(node.value)) : S_OK;
      case NODE_CDATA_SECTION: {
        HRESULT hr = lexical_ ? lexical_->startCDATA() : S_OK;
        if (SUCCEEDED(hr) && content_) hr = content_->characters(node.value.c_str(), Length(node.value));
        if (SUCCEEDED(hr) && lexical_) hr = lexical_->endCDATA();
        return hr;
      }
      case NODE_COMMENT: return lexical_ ? lexical_->comment(node.value.c_str(), Length(node.value)) : S_OK;
      case NODE_PROCESSING_INSTRUCTION:
        if (node.name == u"xml" || !content_) return S_OK;
        return content_->processingInstruction(node.name.c_str(), Length(node.name), node.value.c_str(),
                                               Length(node.value));
      case NODE_ENTITY_REFERENCE: {
        if (!lexical_) return S_OK;
        HRESULT hr = lexical_->startEntity(node.name.c_str(), Length(node.name));
        for (std::size_t i = 0; SUCCEEDED(hr) && i < node.children.size(); ++i) hr = Replay(*node.children[i]);
        return SUCCEEDED(hr) ? lexical_->endEntity(node.name.c_str(), Length(node.name)) : hr;
      }
      case NODE_DOCUMENT_TYPE: return DocumentType(node);
      default: return S_OK;
    }
  }

  HRESULT Element(const Node& node) {
    std::size_t colon = node.name.find(u':');
    std::u16string local = node.name.substr(colon == std::u16string::npos ? 0 : colon + 1);
    HRESULT hr = S_OK;
    if (content_) {
      ComRef<ISAXAttributes> attributes = ComRef<ISAXAttributes>::Adopt(new SaxAttributes(node));
      hr = content_->startElement(u"", 0, local.c_str(), Length(local), node.name.c_str(), Length(node.name),
                                  attributes.Get());
    }
    for (std::size_t i = 0; SUCCEEDED(hr) && i < node.children.size(); ++i) hr = Replay(*node.children[i]);
    if (SUCCEEDED(hr) && content_)
      hr = content_->endElement(u"", 0, local.c_str(), Length(local), node.name.c_str(), Length(node.name));
    return hr;
  }

  HRESULT DocumentType(const Node& node) {
    if (!lexical_) return S_OK;
    HRESULT hr = lexical_->startDTD(node.name.c_str(), Length(node.name), node.publicId.c_str(), Length(node.publicId),
                                    node.systemId.c_str(), Length(node.systemId));
    for (std::size_t i = 0; SUCCEEDED(hr) && i < node.declarations.size(); ++i) hr = Declaration(node.declarations[i]);
    return SUCCEEDED(hr) ? lexical_->endDTD() : hr;
  }

  HRESULT Declaration(const DtdDeclaration& d) {
    std::u16string name = d.parameter ? u"%" + d.name : d.name;
    switch (d.kind) {
      case DtdDeclaration::kElement:
        return declaration_ ? declaration_->elementDecl(name.c_str(), Length(name), d.text.c_str(), Length(d.text)) : S_OK;
      case DtdDeclaration::kAttributeList:
        if (!declaration_) return S_OK;
        return declaration_->attributeDecl(d.name.c_str(), Length(d.name), d.attribute.c_str(), Length(d.attribute),
                                           d.text.c_str(), Length(d.text), d.defaultKind.c_str(), Length(d.defaultKind),
                                           d.hasDefaultValue ? d.defaultValue.c_str() : nullptr,
                                           d.hasDefaultValue ? Length(d.defaultValue) : 0);
      case DtdDeclaration::kInternalEntity:
        return declaration_ ? declaration_->internalEntityDecl(name.c_str(), Length(name), d.text.c_str(), Length(d.text))
                            : S_OK;
      case DtdDeclaration::kExternalEntity:
        if (!d.notation.empty())
          return dtd_ ? dtd_->unparsedEntityDecl(name.c_str(), Length(name), d.publicId.c_str(), Length(d.publicId),
                                                 d.systemId.c_str(), Length(d.systemId), d.notation.c_str(),
                                                 Length(d.notation))
                      : S_OK;
        return declaration_ ? declaration_->externalEntityDecl(name.c_str(), Length(name), d.publicId.c_str(),
                                                               Length(d.publicId), d.systemId.c_str(), Length(d.systemId))
                            : S_OK;
      case DtdDeclaration::kNotation:
        return dtd_ ? dtd_->notationDecl(name.c_str(), Length(name), d.publicId.c_str(), Length(d.publicId),
                                         d.systemId.c_str(), Length(d.systemId))
                    : S_OK;
    }
    return S_OK;
  }

  ComRef<ISAXContentHandler> content_;
  ComRef<ISAXDTDHandler> dtd_;
  ComRef<ISAXErrorHandler> error_;
  ComRef<ISAXLexicalHandler> lexical_;
  ComRef<ISAXDeclHandler> declaration_;
};

}  // namespace

HRESULT CreateSaxReaderObject(IUnknown** out) {
  if (!out) return E_POINTER;
  *out = new (std::nothrow) SaxReaderObject();
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace tlm::platform::xml
