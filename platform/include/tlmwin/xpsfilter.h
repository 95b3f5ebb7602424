// The XPS print filter pipeline as a filter sees it: the pipeline's property bag, communicator and
// control, read and write streams, the parts of an XPS document (sequence, documents, pages and
// their part print tickets) with their provider and consumer, and the print-ticket scopes.
#pragma once

#include "tlmwin/com.h"

/// The scopes of a print ticket, narrowest first.
enum EPrintTicketScope : int {
  kPTPageScope = 0,
  kPTDocumentScope = 1,
  kPTJobScope = 2,
};

/// How a part's content is compressed in the package.
enum EXpsCompressionOptions {
  Compression_NotCompressed = 0,
  Compression_Normal = 1,
  Compression_Small = 2,
  Compression_Fast = 3,
};

/// A stream the pipeline reads from.
struct IPrintReadStream : IUnknown {
  STDMETHOD(Seek)(LONGLONG dlibMove, DWORD dwOrigin, ULONGLONG* plibNewPosition) = 0;
  /// S_OK with *pbEndOfFile set once nothing more follows.
  STDMETHOD(ReadBytes)(void* pvBuffer, ULONG cbRequested, ULONG* pcbRead, BOOL* pbEndOfFile) = 0;

 protected:
  ~IPrintReadStream() = default;
};

/// A stream the pipeline writes to.
struct IPrintWriteStream : IUnknown {
  STDMETHOD(WriteBytes)(const void* pvBuffer, ULONG cbBuffer, ULONG* pcbWritten) = 0;
  STDMETHOD_(void, Close)() = 0;

 protected:
  ~IPrintWriteStream() = default;
};

/// What hands out a read stream (the per-user print ticket of the property bag).
struct IPrintReadStreamFactory : IUnknown {
  STDMETHOD(GetStream)(IPrintReadStream** ppStream) = 0;

 protected:
  ~IPrintReadStreamFactory() = default;
};

/// Any part of the package: its name (URI) and content.
struct IPartBase : IUnknown {
  STDMETHOD(GetUri)(BSTR* uri) = 0;
  STDMETHOD(GetStream)(IPrintReadStream** ppStream) = 0;
  STDMETHOD(GetPartCompression)(EXpsCompressionOptions* pCompression) = 0;
  STDMETHOD(SetPartCompression)(EXpsCompressionOptions compression) = 0;

 protected:
  ~IPartBase() = default;
};

/// The print ticket of a sequence, document or page.
struct IPartPrintTicket : IPartBase {
 protected:
  ~IPartPrintTicket() = default;
};

/// A font resource of a page.
struct IPartFont : IPartBase {
 protected:
  ~IPartFont() = default;
};

/// An image resource of a page.
struct IPartImage : IPartBase {
 protected:
  ~IPartImage() = default;
};

/// The resources of a page, one at a time: Current answers the one at the position, IsDone is
/// TRUE past the last.
struct IXpsPartIterator : IUnknown {
  STDMETHOD_(void, Reset)() = 0;
  STDMETHOD(Current)(BSTR* pUri, IUnknown** ppXpsPart) = 0;
  STDMETHOD_(BOOL, IsDone)() = 0;
  STDMETHOD_(void, Next)() = 0;

 protected:
  ~IXpsPartIterator() = default;
};

/// A page: its markup part and its print ticket (HRESULT_FROM_WIN32(ERROR_NOT_FOUND) without one),
/// and the resource parts linked to it.
struct IFixedPage : IPartBase {
  STDMETHOD(GetPrintTicket)(IPartPrintTicket** ppPrintTicket) = 0;
  STDMETHOD(SetPrintTicket)(IPartPrintTicket* pPrintTicket) = 0;
  /// Links a resource part (an IPartBase) to the page; a part of the same name is replaced.
  STDMETHOD(SetPagePart)(IUnknown* pUnknown) = 0;
  STDMETHOD(GetXpsPartIterator)(IXpsPartIterator** ppXpsPartIt) = 0;

 protected:
  ~IFixedPage() = default;
};

/// A fixed document of the sequence.
struct IFixedDocument : IUnknown {
  STDMETHOD(GetUri)(BSTR* uri) = 0;
  STDMETHOD(GetPrintTicket)(IPartPrintTicket** ppPrintTicket) = 0;
  STDMETHOD(SetPrintTicket)(IPartPrintTicket* pPrintTicket) = 0;

 protected:
  ~IFixedDocument() = default;
};

/// The job: the package's fixed-document sequence.
struct IFixedDocumentSequence : IUnknown {
  STDMETHOD(GetUri)(BSTR* uri) = 0;
  STDMETHOD(GetPrintTicket)(IPartPrintTicket** ppPrintTicket) = 0;
  STDMETHOD(SetPrintTicket)(IPartPrintTicket* pPrintTicket) = 0;

 protected:
  ~IFixedDocumentSequence() = default;
};

/// The package's start part.
struct IXpsDocument : IUnknown {
 protected:
  ~IXpsDocument() = default;
};

/// The parts of the input, one at a time; S_OK with null after the last.
struct IXpsDocumentProvider : IUnknown {
  STDMETHOD(GetXpsPart)(IUnknown** ppIUnknown) = 0;

 protected:
  ~IXpsDocumentProvider() = default;
};

/// Where a filter sends the parts it passes on.
struct IXpsDocumentConsumer : IUnknown {
  STDMETHOD(SendXpsUnknown)(IUnknown* pUnknown) = 0;
  STDMETHOD(SendXpsDocument)(IXpsDocument* pIXpsDocument) = 0;
  STDMETHOD(SendFixedDocumentSequence)(IFixedDocumentSequence* pIFixedDocumentSequence) = 0;
  STDMETHOD(SendFixedDocument)(IFixedDocument* pIFixedDocument) = 0;
  STDMETHOD(SendFixedPage)(IFixedPage* pIFixedPage) = 0;
  STDMETHOD(CloseSender)() = 0;
  /// A new part of the output at `uri` (riid: a print ticket, a page or a resource part) and the
  /// stream its content is written to.
  STDMETHOD(GetNewEmptyPart)(const WCHAR* uri, REFIID riid, void** ppNewObject, IPrintWriteStream** ppWriteStream) = 0;

 protected:
  ~IXpsDocumentConsumer() = default;
};

/// The named values the pipeline gives its filters ("PrinterName", "PerUserPrintTicket", ...).
struct IPrintPipelinePropertyBag : IUnknown {
  STDMETHOD(AddProperty)(const WCHAR* pszName, const VARIANT* pVar) = 0;
  STDMETHOD(GetProperty)(const WCHAR* pszName, VARIANT* pVar) = 0;
  STDMETHOD_(BOOL, DeleteProperty)(const WCHAR* pszName) = 0;

 protected:
  ~IPrintPipelinePropertyBag() = default;
};

/// A filter's input and output.
struct IInterFilterCommunicator : IUnknown {
  STDMETHOD(RequestReader)(void** ppIReader) = 0;
  STDMETHOD(RequestWriter)(void** ppIWriter) = 0;

 protected:
  ~IInterFilterCommunicator() = default;
};

/// What a filter tells the pipeline.
struct IPrintPipelineManagerControl : IUnknown {
  STDMETHOD(RequestShutdown)(HRESULT hrReason, IUnknown* pReason) = 0;
  STDMETHOD(FilterFinished)() = 0;

 protected:
  ~IPrintPipelineManagerControl() = default;
};

/// A filter of the pipeline.
struct IPrintPipelineFilter : IUnknown {
  STDMETHOD(InitializeFilter)(IInterFilterCommunicator* pINegotiation, IPrintPipelinePropertyBag* pIPropertyBag,
                              IPrintPipelineManagerControl* pIPipelineControl) = 0;
  STDMETHOD(ShutdownOperation)() = 0;
  STDMETHOD(StartOperation)() = 0;

 protected:
  ~IPrintPipelineFilter() = default;
};

extern const IID IID_IPrintReadStream;
extern const IID IID_IPrintWriteStream;
extern const IID IID_IPrintReadStreamFactory;
extern const IID IID_IPartBase;
extern const IID IID_IPartPrintTicket;
extern const IID IID_IFixedPage;
extern const IID IID_IPartFont;
extern const IID IID_IPartImage;
extern const IID IID_IXpsPartIterator;
extern const IID IID_IFixedDocument;
extern const IID IID_IFixedDocumentSequence;
extern const IID IID_IXpsDocument;
extern const IID IID_IXpsDocumentProvider;
extern const IID IID_IXpsDocumentConsumer;
extern const IID IID_IPrintPipelinePropertyBag;
extern const IID IID_IInterFilterCommunicator;
extern const IID IID_IPrintPipelineManagerControl;
extern const IID IID_IPrintPipelineFilter;  // {CDB62FC0-8BED-434E-86FB-A2CAE55F19EA}
