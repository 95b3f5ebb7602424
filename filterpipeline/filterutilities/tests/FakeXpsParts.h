// Pipeline objects for the filter tests: a read stream over bytes that counts its seeks, part
// print tickets, and a sequence, documents and pages that answer their own ticket or none.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "TicketDocComRef.h"
#include "tlmwin/ccombstr.h"
#include "tlmwin/errors.h"
#include "tlmwin/xpsfilter.h"

namespace ticketdoc_test {

/// Reference counting for a test object made with new (count 1).
template <class Interface>
class Counted : public Interface {
 public:
  explicit Counted(REFIID id) : id_(id) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != id_) return E_NOINTERFACE;
    *ppv = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++count_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const long left = --count_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

 protected:
  virtual ~Counted() = default;

 private:
  std::atomic<long> count_{1};
  IID id_;
};

class FakeReadStream final : public Counted<IPrintReadStream> {
 public:
  explicit FakeReadStream(std::string bytes) : Counted(IID_IPrintReadStream), bytes_(std::move(bytes)) {}
  HRESULT STDMETHODCALLTYPE Seek(LONGLONG move, DWORD origin, ULONGLONG* position) override {
    ++seeks;
    long long base = origin == STREAM_SEEK_CUR ? static_cast<long long>(at_)
                     : origin == STREAM_SEEK_END ? static_cast<long long>(bytes_.size())
                                                 : 0;
    if (base + move < 0) return E_INVALIDARG;
    at_ = static_cast<std::size_t>(base + move);
    if (position) *position = at_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ReadBytes(void* buffer, ULONG requested, ULONG* read, BOOL* endOfFile) override {
    const std::size_t n = at_ < bytes_.size() ? std::min<std::size_t>(requested, bytes_.size() - at_) : 0;
    if (n) std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    if (read) *read = static_cast<ULONG>(n);
    if (endOfFile) *endOfFile = at_ >= bytes_.size();
    return S_OK;
  }
  std::size_t Position() const { return at_; }
  int seeks = 0;

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

class FakePartTicket final : public Counted<IPartPrintTicket> {
 public:
  FakePartTicket(std::u16string uri, std::string xml)
      : Counted(IID_IPartPrintTicket), uri_(std::move(uri)), xml_(std::move(xml)) {}
  HRESULT STDMETHODCALLTYPE GetUri(BSTR* uri) override {
    *uri = SysAllocString(uri_.c_str());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream** stream) override {
    *stream = new FakeReadStream(xml_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPartCompression(EXpsCompressionOptions* c) override {
    *c = Compression_Normal;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetPartCompression(EXpsCompressionOptions) override { return S_OK; }

 private:
  std::u16string uri_;
  std::string xml_;
};

/// A sequence, document or page whose ticket is `xml` (none when empty).
template <class Interface>
class FakeTicketedPart : public Counted<Interface> {
 public:
  FakeTicketedPart(REFIID id, std::string xml) : Counted<Interface>(id), xml_(std::move(xml)) {}
  HRESULT STDMETHODCALLTYPE GetPrintTicket(IPartPrintTicket** ticket) override {
    *ticket = nullptr;
    if (xml_.empty()) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    *ticket = new FakePartTicket(ticketUri, xml_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetPrintTicket(IPartPrintTicket*) override { return E_NOTIMPL; }

  std::u16string ticketUri = u"/ticket.xml";

 protected:
  std::string xml_;
};

class FakeSequence final : public FakeTicketedPart<IFixedDocumentSequence> {
 public:
  explicit FakeSequence(std::string xml) : FakeTicketedPart(IID_IFixedDocumentSequence, std::move(xml)) {}
  HRESULT STDMETHODCALLTYPE GetUri(BSTR* uri) override {
    *uri = SysAllocString(u"/FixedDocumentSequence.fdseq");
    return S_OK;
  }
};

class FakeDocument final : public FakeTicketedPart<IFixedDocument> {
 public:
  explicit FakeDocument(std::string xml) : FakeTicketedPart(IID_IFixedDocument, std::move(xml)) {}
  HRESULT STDMETHODCALLTYPE GetUri(BSTR* uri) override {
    *uri = SysAllocString(u"/Documents/1/FixedDocument.fdoc");
    return S_OK;
  }
};

class FakePage final : public FakeTicketedPart<IFixedPage> {
 public:
  explicit FakePage(std::string xml) : FakeTicketedPart(IID_IFixedPage, std::move(xml)) {}
  HRESULT STDMETHODCALLTYPE GetUri(BSTR* uri) override {
    *uri = SysAllocString(u"/Documents/1/Pages/1.fpage");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream** stream) override {
    *stream = new FakeReadStream("<FixedPage/>");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetPagePart(IUnknown*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetXpsPartIterator(IXpsPartIterator**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPartCompression(EXpsCompressionOptions* c) override {
    *c = Compression_Normal;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetPartCompression(EXpsCompressionOptions) override { return S_OK; }
};

/// A ticket whose features are the pairs given ("PageOrientation", "Landscape").
inline std::string TicketWith(std::initializer_list<std::pair<const char*, const char*>> features,
                              const std::string& extra = {}) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket "
      "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
      "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "version=\"1\">";
  for (auto const& [feature, option] : features)
    xml += std::string("<psf:Feature name=\"psk:") + feature + "\"><psf:Option name=\"psk:" + option +
           "\"/></psf:Feature>";
  return xml + extra + "</psf:PrintTicket>";
}

}  // namespace ticketdoc_test
