// The SAX writer: turns the events it receives into XML text, plain or indented.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ComObject.h"
#include "XmlClasses.h"
#include "XmlWriting.h"
#include "tlmwin/msxml.h"

namespace tlm::platform::xml {
namespace {

// SAX strings come with a length and need no terminator. A null pointer or a length of zero or
// less gives an empty string.
std::u16string Text(const WCHAR* s, int n) { return s && n > 0 ? std::u16string(s, static_cast<std::size_t>(n)) : std::u16string(); }

// Each event appends straight to out_, while stack_ holds one frame per open element. Two things
// are held back: a start tag's ">" until content or the end tag arrives, and the document type
// until endDTD. Output is only collected in memory and handed out by get_output.
class MxWriterObject final : public IMXWriter,
                             public ISAXContentHandler,
                             public ISAXLexicalHandler,
                             public ISAXDeclHandler,
                             public ISAXDTDHandler,
                             public ISAXErrorHandler,
                             public RefCount {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    // The object has several interface bases, so IUnknown must always be answered through the same
    // one, IMXWriter; COM compares identity by that pointer.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IMXWriter) return Answer<IMXWriter>(this, ppv);
    if (riid == IID_ISAXContentHandler) return Answer<ISAXContentHandler>(this, ppv);
    if (riid == IID_ISAXLexicalHandler) return Answer<ISAXLexicalHandler>(this, ppv);
    if (riid == IID_ISAXDeclHandler) return Answer<ISAXDeclHandler>(this, ppv);
    if (riid == IID_ISAXDTDHandler) return Answer<ISAXDTDHandler>(this, ppv);
    if (riid == IID_ISAXErrorHandler) return Answer<ISAXErrorHandler>(this, ppv);
    return Answer<IMXWriter>(nullptr, ppv);
  }
  TLM_XML_REFCOUNT

  // IMXWriter
  HRESULT STDMETHODCALLTYPE put_output(VARIANT destination) override {
    // The variant only selects string output; its content is not read. Either accepted type
    // empties the text collected so far, while a refused type leaves it untouched.
    if (destination.vt != VT_EMPTY && destination.vt != VT_BSTR) return E_INVALIDARG;
    out_.clear();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_output(VARIANT* destination) override {
    if (!destination) return E_POINTER;
    VariantInit(destination);
    return Guarded([&] {
      // The text is not cleared by reading, so it can be fetched repeatedly, and during a document
      // it holds what has been written up to then.
      return StoreBstrVariant(destination, out_);
    });
  }
  HRESULT STDMETHODCALLTYPE put_encoding(BSTR encoding) override {
    return Guarded([&] {
      encoding_ = BstrView(encoding);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE put_standalone(VARIANT_BOOL v) override { return SetFlag(standalone_, v); }
  HRESULT STDMETHODCALLTYPE put_omitXMLDeclaration(VARIANT_BOOL v) override { return SetFlag(omitDeclaration_, v); }
  HRESULT STDMETHODCALLTYPE put_indent(VARIANT_BOOL v) override { return SetFlag(indent_, v); }
  HRESULT STDMETHODCALLTYPE flush() override { return S_OK; }

  // ISAXContentHandler
  HRESULT STDMETHODCALLTYPE putDocumentLocator(ISAXLocator*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startDocument() override {
    return Guarded([&] {
      // Text and open elements of an earlier document are dropped here, while encoding,
      // standalone, indent and omitXMLDeclaration keep their settings.
      out_.clear();
      stack_.clear();
      if (!omitDeclaration_)
        out_ += u"<?xml version=\"1.0\" encoding=\"" + encoding_ + u"\" standalone=\"" +
                (standalone_ ? u"yes" : u"no") + u"\"?>\r\n";
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE endDocument() override { return S_OK; }
  // Mappings write nothing themselves: a namespace declaration reaches the output only if it is
  // among the attributes passed to startElement.
  HRESULT STDMETHODCALLTYPE startPrefixMapping(const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE endPrefixMapping(const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qName, int qNameLength,
                                         ISAXAttributes* attributes) override {
    return Guarded([&] {
      // Must come before the new tag's text, since the parent's ">" may still be pending.
      BeforeMarkup();
      std::u16string name = Text(qName, qNameLength);
      out_ += u"<" + name;
      // Starts from the parent's setting; an xml:space attribute of this element may change it in
      // the loop below.
      bool preserve = !stack_.empty() && stack_.back().preserve;
      int count = 0;
      if (attributes && SUCCEEDED(attributes->getLength(&count))) {
        for (int i = 0; i < count; ++i) {
          const WCHAR* n = nullptr;
          const WCHAR* v = nullptr;
          int nl = 0;
          int vl = 0;
          if (FAILED(attributes->getQName(i, &n, &nl)) || FAILED(attributes->getValue(i, &v, &vl))) return E_FAIL;
          std::u16string attribute = Text(n, nl);
          std::u16string value = Text(v, vl);
          if (attribute == u"xml:space") preserve = PreservesSpace(value, preserve);
          out_ += u" " + attribute + u"=\"";
          AppendAttributeValue(out_, value, false);
          out_ += u"\"";
        }
      }
      // The tag is left without its ">" so that endElement can still turn it into an empty-element
      // tag. The name is kept because endElement writes it from the frame, not from its arguments.
      stack_.push_back(Frame{std::move(name), true, false, false, preserve});
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int) override {
    if (stack_.empty()) return E_FAIL;
    return Guarded([&] {
      // The frame is popped first, so stack_.size() is then the depth of the element itself: 0 for
      // the root, 1 for its children.
      Frame frame = std::move(stack_.back());
      stack_.pop_back();
      // A tag still open here had no content, so it ends as "<a/>". An empty characters call is
      // enough to close it, giving "<a></a>".
      if (frame.tagOpen) {
        out_ += u"/>";
      } else {
        // The end tag gets its own line only after child markup. An element holding just text
        // stays on one line, as in "<a>x</a>".
        if (Indenting(frame) && frame.hasMarkup) NewLine(stack_.size());
        out_ += u"</" + frame.name + u">";
      }
      if (stack_.empty()) out_ += u"\r\n";
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE characters(const WCHAR* chars, int length) override {
    return Guarded([&] {
      // The entity's reference is already in the output, so the text of its expansion is dropped.
      if (entityDepth_ > 0) return S_OK;
      if (inCData_) {
        // A reader may deliver one section in several calls; the pieces are joined here and
        // written once by endCDATA.
        cdata_ += Text(chars, length);
        return S_OK;
      }
      BeforeText();
      AppendText(out_, Text(chars, length), false);
      return S_OK;
    });
  }
  // White space reported as ignorable is dropped, so line breaks between elements come only from
  // the indent setting.
  HRESULT STDMETHODCALLTYPE ignorableWhitespace(const WCHAR*, int) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE processingInstruction(const WCHAR* target, int targetLength, const WCHAR* data,
                                                  int dataLength) override {
    return Guarded([&] {
      BeforeMarkup();
      out_ += u"<?" + Text(target, targetLength);
      // The separating space is written only with data: target "t" and no data give "<?t?>".
      if (dataLength > 0) out_ += u" " + Text(data, dataLength);
      out_ += u"?>";
      AfterTopLevel();
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE skippedEntity(const WCHAR*, int) override { return S_OK; }

  // ISAXLexicalHandler
  HRESULT STDMETHODCALLTYPE startDTD(const WCHAR* name, int nameLength, const WCHAR* publicId, int publicIdLength,
                                     const WCHAR* systemId, int systemIdLength) override {
    return Guarded([&] {
      // While doctype_ is set, declarations are accepted, and comments and entity events write
      // nothing. The node is private to the writer and belongs to no tree.
      doctype_ = std::make_unique<Node>(NODE_DOCUMENT_TYPE, Text(name, nameLength));
      doctype_->publicId = Text(publicId, publicIdLength);
      doctype_->systemId = Text(systemId, systemIdLength);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE endDTD() override {
    if (!doctype_) return E_FAIL;
    return Guarded([&] {
      // The document type is written in one piece, with the declarations in the order they
      // arrived. Resetting doctype_ afterwards makes comments and entity events count as content
      // again.
      AppendDoctype(out_, *doctype_);
      out_ += u"\r\n";
      doctype_.reset();
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE startEntity(const WCHAR* name, int nameLength) override {
    return Guarded([&] {
      std::u16string n = Text(name, nameLength);
      // Parameter entities and the "[dtd]" name are no references in content. They must be skipped
      // before entityDepth_ is raised, or the text that follows would be dropped.
      if (doctype_ || n.empty() || n[0] == u'%' || n == u"[dtd]") return S_OK;
      // Only the outermost reference is written. If entity a contains entity b, the depth goes 0,
      // 1, 2 and the output is "&a;" alone.
      if (entityDepth_++ > 0) return S_OK;
      BeforeText();
      out_ += u"&" + n + u";";
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE endEntity(const WCHAR* name, int nameLength) override {
    std::u16string_view n(name ? name : u"", name ? static_cast<std::size_t>(std::max(nameLength, 0)) : 0);
    // The same test as in startEntity, so that only an event that raised the depth lowers it
    // again.
    if (doctype_ || n.empty() || n[0] == u'%' || n == u"[dtd]") return S_OK;
    if (entityDepth_ > 0) --entityDepth_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE startCDATA() override {
    inCData_ = true;
    cdata_.clear();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE endCDATA() override {
    return Guarded([&] {
      inCData_ = false;
      // A section of an entity's expansion is written as the reference, not again.
      if (entityDepth_ > 0) return S_OK;
      // Marks the parent as holding text even for an empty section, so no indentation is added
      // after it.
      BeforeText();
      AppendCData(out_, cdata_);
      cdata_.clear();
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE comment(const WCHAR* chars, int length) override {
    return Guarded([&] {
      // The document type's node has no place for comments, so those inside it are dropped.
      if (doctype_) return S_OK;
      BeforeMarkup();
      out_ += u"<!--" + Text(chars, length) + u"-->";
      AfterTopLevel();
      return S_OK;
    });
  }

  // ISAXDeclHandler
  HRESULT STDMETHODCALLTYPE elementDecl(const WCHAR* name, int nameLength, const WCHAR* model, int modelLength) override {
    DtdDeclaration d;
    d.kind = DtdDeclaration::kElement;
    // The callback runs inside Declare, once doctype_ has been checked and the name set, and
    // before the declaration is copied into the list.
    return Declare(d, name, nameLength, [&] { d.text = Text(model, modelLength); });
  }
  HRESULT STDMETHODCALLTYPE attributeDecl(const WCHAR* elementName, int elementNameLength, const WCHAR* attributeName,
                                          int attributeNameLength, const WCHAR* type, int typeLength,
                                          const WCHAR* valueDefault, int valueDefaultLength, const WCHAR* value,
                                          int valueLength) override {
    DtdDeclaration d;
    d.kind = DtdDeclaration::kAttributeList;
    // The record's name is the element's, and each call makes its own record: two attributes of
    // one element become two declarations.
    return Declare(d, elementName, elementNameLength, [&] {
      d.attribute = Text(attributeName, attributeNameLength);
      d.text = Text(type, typeLength);
      d.defaultKind = Text(valueDefault, valueDefaultLength);
      // The pointer, not the length, tells whether there is a default: a non-null value of length
      // 0 is the empty default, a null one means none.
      d.hasDefaultValue = value != nullptr;
      d.defaultValue = Text(value, valueLength);
    });
  }
  HRESULT STDMETHODCALLTYPE internalEntityDecl(const WCHAR* name, int nameLength, const WCHAR* value,
                                               int valueLength) override {
    DtdDeclaration d;
    d.kind = DtdDeclaration::kInternalEntity;
    return Declare(d, name, nameLength, [&] { d.text = Text(value, valueLength); });
  }
  HRESULT STDMETHODCALLTYPE externalEntityDecl(const WCHAR* name, int nameLength, const WCHAR* publicId,
                                               int publicIdLength, const WCHAR* systemId, int systemIdLength) override {
    DtdDeclaration d;
    d.kind = DtdDeclaration::kExternalEntity;
    return Declare(d, name, nameLength, [&] {
      d.publicId = Text(publicId, publicIdLength);
      d.systemId = Text(systemId, systemIdLength);
    });
  }

  // ISAXDTDHandler
  HRESULT STDMETHODCALLTYPE notationDecl(const WCHAR* name, int nameLength, const WCHAR* publicId, int publicIdLength,
                                         const WCHAR* systemId, int systemIdLength) override {
    DtdDeclaration d;
    d.kind = DtdDeclaration::kNotation;
    return Declare(d, name, nameLength, [&] {
      d.publicId = Text(publicId, publicIdLength);
      d.systemId = Text(systemId, systemIdLength);
    });
  }
  HRESULT STDMETHODCALLTYPE unparsedEntityDecl(const WCHAR* name, int nameLength, const WCHAR* publicId,
                                               int publicIdLength, const WCHAR* systemId, int systemIdLength,
                                               const WCHAR* notationName, int notationNameLength) override {
    DtdDeclaration d;
    // Shares the kind of parsed external entities; a non-empty notation tells the two apart.
    d.kind = DtdDeclaration::kExternalEntity;
    return Declare(d, name, nameLength, [&] {
      d.publicId = Text(publicId, publicIdLength);
      d.systemId = Text(systemId, systemIdLength);
      d.notation = Text(notationName, notationNameLength);
    });
  }

  // ISAXErrorHandler: every report ends the parse with its code.
  HRESULT STDMETHODCALLTYPE error(ISAXLocator*, const WCHAR*, HRESULT code) override { return code; }
  HRESULT STDMETHODCALLTYPE fatalError(ISAXLocator*, const WCHAR*, HRESULT code) override { return code; }
  HRESULT STDMETHODCALLTYPE ignorableWarning(ISAXLocator*, const WCHAR*, HRESULT) override { return S_OK; }

 private:
  // One open element. startElement fills it by position, so the order of the fields matters.
  struct Frame {
    std::u16string name;
    bool tagOpen;    // "<name ..." written, ">" not yet
    bool hasMarkup;  // holds elements, comments or instructions
    bool hasText;    // holds character data, which indentation must not change
    bool preserve;   // inside xml:space="preserve", where added white space would be content
  };

  // Whether line breaks and tabs may go between the children of `frame`.
  bool Indenting(const Frame& frame) const { return indent_ && !frame.hasText && !frame.preserve; }

  // Records a declaration of the document type being written; a parameter entity's name
  // arrives with its "%".
  template <class Fill>
  HRESULT Declare(DtdDeclaration& d, const WCHAR* name, int nameLength, Fill fill) {
    // A declaration is valid only between startDTD and endDTD.
    if (!doctype_) return E_FAIL;
    return Guarded([&] {
      d.name = Text(name, nameLength);
      // For an entity "%x" is stored as name "x" with parameter set. Attribute lists are left out
      // because their name is an element's.
      if (d.kind != DtdDeclaration::kAttributeList && !d.name.empty() && d.name[0] == u'%') {
        d.parameter = true;
        d.name.erase(0, 1);
      }
      fill();
      doctype_->declarations.push_back(d);
      return S_OK;
    });
  }

  // Does nothing when no tag is pending, so each kind of content can call it without checking.
  void CloseTag() {
    if (!stack_.empty() && stack_.back().tagOpen) {
      out_ += u">";
      stack_.back().tagOpen = false;
    }
  }

  // Before character data, a CDATA section or an entity reference: close the parent's tag and
  // mark it as holding text, which indentation must not change.
  void BeforeText() {
    CloseTag();
    // The mark stays until the element ends, so after the first text no line break is added to
    // that element any more. At top level there is no frame to mark.
    if (!stack_.empty()) stack_.back().hasText = true;
  }

  // Before an element, comment or instruction: close the parent's tag and start a new line
  // unless the parent holds character data.
  void BeforeMarkup() {
    CloseTag();
    // At top level no break goes in front; AfterTopLevel and endElement put one behind instead.
    if (stack_.empty()) return;
    Frame& parent = stack_.back();
    // The stack does not yet hold the new element, so its size is the new element's depth: a child
    // of the root gets one tab.
    if (Indenting(parent)) NewLine(stack_.size());
    parent.hasMarkup = true;
  }

  // Ends the line after a comment or instruction outside the root; inside an element, BeforeMarkup
  // places the breaks.
  void AfterTopLevel() {
    if (stack_.empty()) out_ += u"\r\n";
  }

  void NewLine(std::size_t depth) {
    out_ += u"\r\n";
    out_.append(depth, u'\t');
  }

  std::u16string out_;
  // Only named in the XML declaration; the collected text stays UTF-16 whatever is set here.
  std::u16string encoding_ = u"UTF-16";
  bool standalone_ = false;
  bool omitDeclaration_ = false;
  bool indent_ = false;
  std::vector<Frame> stack_;
  std::unique_ptr<Node> doctype_;
  // Number of general entities being expanded; above zero, character data and CDATA sections are
  // not written.
  int entityDepth_ = 0;
  bool inCData_ = false;
  std::u16string cdata_;
};

}  // namespace

HRESULT CreateMxWriterObject(IUnknown** out) {
  if (!out) return E_POINTER;
  *out = static_cast<IMXWriter*>(new (std::nothrow) MxWriterObject());
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace tlm::platform::xml
