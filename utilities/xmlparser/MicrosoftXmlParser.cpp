// MicrosoftXmlParser: parsing from bytes and files, and the plain and indented serialisations.
#include "MicrosoftXmlParser.h"

#include <cstring>

#include "ComCall.h"
#include "JotfParseException.h"
#include "SimpleFile.h"
#include "TalmoThrow.h"
#include "TalmoUtilities.h"

namespace {

// Loads XML into one DOM document held by the parser and writes it back out through a callback. A
// file is read into bytes and goes down the same path as a byte parse: a memory stream, the
// validation settings, then the load. Output takes one of two routes, chosen by the callback: a
// direct save of the document, or a SAX pass over it into an indenting writer. Both drop one final
// line end before handing over the bytes. Failures inside parsing and output leave as
// JotfParseException, whose code tells a rejected document from other parse failures and from
// output failures.
constexpr WCHAR kSourceFile[] = u"utilities\\xmlparser\\microsoftxmlparser";
constexpr WCHAR kLexicalHandlerProperty[] = u"http://xml.org/sax/properties/lexical-handler";
constexpr WCHAR kDeclarationHandlerProperty[] = u"http://xml.org/sax/properties/declaration-handler";

// The code travels in the lambda's capture because the throw site calls the factory with only
// message, place and context; the message itself is left empty.
[[noreturn]] void ThrowJotf(short code, WCHAR const* function, int line) {
  TalmoThrowSite::Throw(
      u"JotfParseException",
      [code](CXString const& m, CXString const& f, int l, CXString const& fn, ExecutionContextStack const* s) {
        return GetJotfParseException(m, f, l, fn, s, code);
      },
      kSourceFile, line, function, [] { return CXString(); });
}

// Raises the conversion failure unless `hr` succeeded.
void CheckConversion(HRESULT hr, WCHAR const* function, int line) {
  // Only failure codes raise; success codes other than S_OK, such as S_FALSE, pass.
  if (FAILED(hr)) ThrowJotf(JotfParseException::XMLEXCEPTION_RAISED_DURING_XML_GENERATION, function, line);
}

// Drops one final CR LF or LF CR pair.
void DropFinalLineEnd(unsigned char* data, SIZE_T& length) {
  if (length < 2) return;
  unsigned char a = data[length - 2];
  unsigned char b = data[length - 1];
  // Removes one pair at most and leaves a lone CR or LF alone: the 6 bytes of "<a/>\r\n" become 4,
  // while "<a/>\n" keeps its 5. The removed bytes are also zeroed in the buffer.
  if ((a == '\r' && b == '\n') || (a == '\n' && b == '\r')) {
    data[length - 2] = 0;
    data[length - 1] = 0;
    length -= 2;
  }
}

// Takes no reference of its own, so `object` must outlive the call the variant is passed to, and
// the variant must not be cleared, which would release a reference nobody added.
VARIANT DispatchVariant(IDispatch* object) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_DISPATCH;
  v.pdispVal = object;
  return v;
}

}  // namespace

MicrosoftXmlParser::MicrosoftXmlParser(CXString const& systemId, bool validate) : TalmoXmlParser(systemId, validate) {}

MicrosoftXmlParser::~MicrosoftXmlParser() = default;

bool MicrosoftXmlParser::parse(CXString const& path) {
  SimpleFile file(path, SimpleFile::ENCODING_AS_STORED);
  if (!file.FileExists()) return false;
  ByteBuffer bytes;
  file.ReadTheFile(bytes);
  TalmoXmlParser& self = *this;
  // An empty file reaches the byte parse with length 0, which loads nothing; the answer is still
  // true because the file exists.
  self.parse(bytes.data(), static_cast<unsigned long>(bytes.size()));
  return true;
}

// Nulls what it frees, so a second call does nothing. The parse relies on this: it cleans up
// before reporting a rejected document, and the handler for that exception cleans up again. The
// stream goes first because it works on the block.
void MicrosoftXmlParser::ParseCleanup(IStream*& stream, HGLOBAL& block) {
  if (stream) {
    stream->Release();
    stream = nullptr;
  }
  if (block) {
    GlobalFree(block);
    block = nullptr;
  }
}

void MicrosoftXmlParser::parse(unsigned char const* bytes, unsigned long length) {
  static constexpr WCHAR kFunction[] = u"MicrosoftXmlParser::parse";
  if (!bytes || length == 0) return;
  IStream* stream = nullptr;
  HGLOBAL block = nullptr;
  try {
    block = GlobalAlloc(GMEM_FIXED, length);
    if (!block) ThrowJotf(JotfParseException::XMLEXCEPTION_RAISED_DURING_PARSE, kFunction, __LINE__);
    std::memcpy(GlobalLock(block), bytes, length);
    GlobalUnlock(block);
    // FALSE leaves ownership of the block with this method, so releasing the stream does not free
    // it and ParseCleanup must.
    if (FAILED(CreateStreamOnHGlobal(block, FALSE, &stream)))
      ThrowJotf(JotfParseException::XMLEXCEPTION_RAISED_DURING_PARSE, kFunction, __LINE__);
    // A validating parse reads the DTD from the document's own folder; the process's current
    // directory is left alone.
    if (doValidationOnParse()) m_document.setDtdFolder(TalmoUtilities::getPathFromFileName(getSystemId()));
    // Validation and the DTD folder have to be set before the load, which is where they take
    // effect.
    m_document.setValidateOnParse(doValidationOnParse());
    VARIANT_BOOL loaded = m_document.load(stream);
    ParseCleanup(stream, block);
    // Tells a document the DOM rejected from a failure to run the parse at all. The handler below
    // rethrows this exception unchanged, so its code survives.
    if (loaded == VARIANT_FALSE) ThrowJotf(JotfParseException::ERROR_REPORTED_DURING_PARSE, kFunction, __LINE__);
  } catch (JotfParseException const&) {
    ParseCleanup(stream, block);
    throw;
  } catch (...) {
    // Whatever else was thrown, COM failures included, becomes the general parse code, so callers
    // meet one exception type.
    ParseCleanup(stream, block);
    ThrowJotf(JotfParseException::XMLEXCEPTION_RAISED_DURING_PARSE, kFunction, __LINE__);
  }
}

void MicrosoftXmlParser::ConvertToXmlCleanup(IStream*& stream) {
  if (stream) {
    stream->Release();
    stream = nullptr;
  }
}

void MicrosoftXmlParser::convertToXmlStream(XmlOutputCallback& callback) {
  static constexpr WCHAR kFunction[] = u"MicrosoftXmlParser::convertToXmlStream";
  if (callback.ExpectingEnhancedLegibilityXml()) {
    convertToFormattedXmlStream(callback);
    return;
  }
  IStream* stream = nullptr;
  try {
    // With a null handle and TRUE the stream allocates its own block and frees it on its last
    // release, unlike in the parse.
    CheckConversion(CreateStreamOnHGlobal(nullptr, TRUE, &stream), kFunction, __LINE__);
    // Compared with S_OK because CheckConversion lets other success codes through; here they count
    // as failure too.
    if (m_document.save(stream) != S_OK) CheckConversion(E_FAIL, kFunction, __LINE__);
    HGLOBAL block = nullptr;
    // The block still belongs to the stream: it must not be freed here, and must not be used once
    // ConvertToXmlCleanup has released the stream.
    CheckConversion(GetHGlobalFromStream(stream, &block), kFunction, __LINE__);
    SIZE_T length = GlobalSize(block);
    if (length > 0) {
      auto* data = static_cast<unsigned char*>(GlobalLock(block));
      if (!data) CheckConversion(E_OUTOFMEMORY, kFunction, __LINE__);
      DropFinalLineEnd(data, length);
      callback.HandleOutput(data, static_cast<unsigned long>(length));
      GlobalUnlock(block);
      callback.DoProcessingAtEndOfXmlOutput();
    }
    ConvertToXmlCleanup(stream);
  } catch (JotfParseException const&) {
    ConvertToXmlCleanup(stream);
    throw;
  } catch (...) {
    ConvertToXmlCleanup(stream);
    ThrowJotf(JotfParseException::XMLEXCEPTION_RAISED_DURING_XML_GENERATION, kFunction, __LINE__);
  }
}

// Replays the DOM as SAX events into an MXXMLWriter, which supplies the indentation that a plain
// save does not add.
void MicrosoftXmlParser::convertToFormattedXmlStream(XmlOutputCallback& callback) {
  static constexpr WCHAR kFunction[] = u"MicrosoftXmlParser::convertToFormattedXmlStream";
  try {
    ComInterfacePtr<IMXWriter> writer;
    ComCall::CreateSystemObject(CLSID_MXXMLWriter, IID_IMXWriter, reinterpret_cast<void**>(writer.Receive()));
    if (!writer) CheckConversion(E_NOINTERFACE, kFunction, __LINE__);
    ComInterfacePtr<ISAXContentHandler> content;
    ComInterfacePtr<ISAXErrorHandler> errors;
    ComInterfacePtr<ISAXDTDHandler> dtd;
    // The three handlers are further interfaces of the one writer object, so all events end up in
    // the same output.
    CheckConversion(writer->QueryInterface(IID_ISAXContentHandler, reinterpret_cast<void**>(content.Receive())), kFunction, __LINE__);
    CheckConversion(writer->QueryInterface(IID_ISAXErrorHandler, reinterpret_cast<void**>(errors.Receive())), kFunction, __LINE__);
    CheckConversion(writer->QueryInterface(IID_ISAXDTDHandler, reinterpret_cast<void**>(dtd.Receive())), kFunction, __LINE__);

    CheckConversion(writer->put_omitXMLDeclaration(VARIANT_TRUE), kFunction, __LINE__);
    CheckConversion(writer->put_standalone(VARIANT_TRUE), kFunction, __LINE__);
    CheckConversion(writer->put_indent(VARIANT_TRUE), kFunction, __LINE__);
    ComCall::BstrArgument encoding(u"UTF-8", 5);
    CheckConversion(writer->put_encoding(encoding.Get()), kFunction, __LINE__);
    ComCall::BstrArgument empty(u"", 0);
    // Giving the writer a string instead of a stream as output makes get_output return the result
    // as text, which the VT_BSTR check further down expects.
    CheckConversion(writer->put_output(empty.AsVariant()), kFunction, __LINE__);

    ComInterfacePtr<ISAXXMLReader> reader;
    ComCall::CreateSystemObject(CLSID_SAXXMLReader, IID_ISAXXMLReader, reinterpret_cast<void**>(reader.Receive()));
    if (!reader) CheckConversion(E_NOINTERFACE, kFunction, __LINE__);
    CheckConversion(reader->putContentHandler(content.Get()), kFunction, __LINE__);
    CheckConversion(reader->putDTDHandler(dtd.Get()), kFunction, __LINE__);
    CheckConversion(reader->putErrorHandler(errors.Get()), kFunction, __LINE__);
    // Comments, CDATA boundaries and DTD declarations do not come through the content handler;
    // without these two properties they would be missing from the output.
    CheckConversion(reader->putProperty(kLexicalHandlerProperty, DispatchVariant(writer.Get())), kFunction, __LINE__);
    CheckConversion(reader->putProperty(kDeclarationHandlerProperty, DispatchVariant(writer.Get())), kFunction, __LINE__);
    // The reader takes the DOM object itself as its source, so no intermediate text is made and
    // parsed again.
    CheckConversion(reader->parse(DispatchVariant(ComCall::Require(m_document.getNativeObject()))), kFunction, __LINE__);

    ComCall::VariantResult text;
    CheckConversion(writer->get_output(text.Receive()), kFunction, __LINE__);
    if (text.Get().vt != VT_BSTR) CheckConversion(E_UNEXPECTED, kFunction, __LINE__);
    BSTR b = text.Get().bstrVal;
    // The writer's string is UTF-16, so the conversion to UTF-8 happens here. A null BSTR is a
    // valid empty string, and SysStringLen gives 0 for it.
    ByteBuffer utf8 = TalmoUtilities::UTF8_Encode(b ? b : u"", SysStringLen(b));
    // No bytes from a non-empty string means the encoding failed; an empty string may rightly give
    // none.
    if (utf8.empty() && SysStringLen(b) > 0) CheckConversion(E_FAIL, kFunction, __LINE__);
    SIZE_T length = utf8.size();
    while (length > 0 && utf8[length - 1] == 0) --length;  // the encoder's terminator, if any
    DropFinalLineEnd(utf8.data(), length);
    callback.HandleOutput(utf8.data(), static_cast<unsigned long>(length));
    callback.DoProcessingAtEndOfXmlOutput();
  } catch (JotfParseException const&) {
    throw;
  } catch (...) {
    ThrowJotf(JotfParseException::XMLEXCEPTION_RAISED_DURING_XML_GENERATION, kFunction, __LINE__);
  }
}

std::unique_ptr<XmlDomDocument> MicrosoftXmlParser::getDocument() {
  return std::make_unique<MicrosoftDomDocument>(m_document);
}

// The cast prints the HRESULT as unsigned hex: E_FAIL appears as Code=0x80004005.
CXString MicrosoftXmlParser::formatCOMExceptionDisplayString(_com_error const& error) {
  return TalmoUtilities::SafeFormatString(u"_com_error - Code=0x%lx. Message='%s'. Source='%s'. Description='%s'",
                                          static_cast<ULONG>(error.Error()), error.ErrorMessage(), error.Source(),
                                          error.Description());
}
