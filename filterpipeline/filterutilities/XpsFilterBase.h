// XpsFilterBase: a filter whose input and output are XPS documents: the part loop that pulls the
// parts from the pipeline, holds the document, sequence and fixed document back until the first
// page, and hands each part to an overridable handler that by default passes it on unchanged.
#pragma once

#include "CFileResourceCache.h"
#include "FilterBase.h"

class XpsFilterBase : public FilterBase {
 public:
  XpsFilterBase() = default;

 protected:
  ~XpsFilterBase() override;

  HRESULT STDMETHODCALLTYPE StartOperation() override;

  virtual HRESULT OnXpsDocument(IXpsDocument* document);
  /// The job's ticket goes to the print-ticket manager before the part is passed on.
  virtual HRESULT OnFixedDocumentSequence(IFixedDocumentSequence* sequence);
  virtual HRESULT OnFixedDocument(IFixedDocument* document);
  virtual HRESULT OnFixedPage(IFixedPage* page);
  /// Called once, when the input ends or the filter is stopped.
  virtual HRESULT OnFinalize();
  /// Takes the reader and writer from the communicator; E_PENDING without one.
  virtual HRESULT InitialiseXDIO();

  IXpsDocumentProvider* m_reader = nullptr;
  IXpsDocumentConsumer* m_writer = nullptr;
  CFileResourceCache m_resourceCache;
  ULONG m_documentCount = 0;
  ULONG m_pageCount = 0;

 private:
  HRESULT RunPartLoop();
  HRESULT HandlePart(IUnknown* part);
  /// Hands the held parts on, in job order, before the first page; the first failure is the answer.
  HRESULT HandOnHeldParts();
  void ReleaseReaderAndWriter();

  bool m_firstPagePending = true;
  IXpsDocument* m_heldDocument = nullptr;
  IFixedDocumentSequence* m_heldSequence = nullptr;
  IFixedDocument* m_heldFixedDocument = nullptr;
};
