// The pipeline around one XPS filter: the package's parts as pipeline objects (read streams, part
// print tickets, the sequence, documents and pages), handed out in job order by the provider,
// collected by the consumer, with the property bag, communicator and control the filter talks to.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "xps/XpsEntries.h"
#include "tlmwin/errors.h"

namespace tlm::platform::xps {

namespace {

AreaModule& XpsModule() {
  // Never destroyed: calls may come from the exit handlers of other libraries.
  static AreaModule& module = *new AreaModule("libtlmplatform_xps.so", "TlmPlatformXpsEntries");
  return module;
}

/// IUnknown for the pipeline's objects, answering IID_IUnknown and the ids given.
template <class Interface>
class Object : public Interface {
 public:
  explicit Object(std::vector<IID> ids) : ids_(std::move(ids)) {}
  Object(Object const&) = delete;
  Object& operator=(Object const&) = delete;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && std::find(ids_.begin(), ids_.end(), riid) == ids_.end()) return E_NOINTERFACE;
    *ppv = static_cast<Interface*>(this);
    this->AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++count_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const long left = --count_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

 protected:
  virtual ~Object() = default;

 private:
  std::atomic<long> count_{1};
  std::vector<IID> ids_;
};

class ReadStream final : public Object<IPrintReadStream> {
 public:
  explicit ReadStream(std::string bytes) : Object({IID_IPrintReadStream}), bytes_(std::move(bytes)) {}
  HRESULT STDMETHODCALLTYPE Seek(LONGLONG move, DWORD origin, ULONGLONG* position) override {
    long long base = origin == STREAM_SEEK_SET   ? 0
                     : origin == STREAM_SEEK_CUR ? static_cast<long long>(at_)
                     : origin == STREAM_SEEK_END ? static_cast<long long>(bytes_.size())
                                                 : -1;
    if (base < 0) return STG_E_INVALIDFUNCTION;
    if (move < -base) return HRESULT_FROM_WIN32(ERROR_NEGATIVE_SEEK);
    at_ = static_cast<std::size_t>(base + move);
    if (position) *position = at_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ReadBytes(void* buffer, ULONG requested, ULONG* read, BOOL* endOfFile) override {
    if (!buffer && requested) return E_POINTER;
    const std::size_t n = at_ < bytes_.size() ? std::min<std::size_t>(requested, bytes_.size() - at_) : 0;
    if (n) std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    if (read) *read = static_cast<ULONG>(n);
    if (endOfFile) *endOfFile = at_ >= bytes_.size();
    return S_OK;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// The content and name shared by every part object.
template <class Interface>
class Part : public Object<Interface> {
 public:
  Part(std::vector<IID> ids, std::u16string name, std::string bytes)
      : Object<Interface>(std::move(ids)), name_(std::move(name)), bytes_(std::move(bytes)) {}
  HRESULT STDMETHODCALLTYPE GetUri(BSTR* uri) override {
    if (!uri) return E_POINTER;
    *uri = SysAllocStringLen(name_.data(), static_cast<UINT>(name_.size()));
    return *uri ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream** stream) override {
    if (!stream) return E_POINTER;
    *stream = new ReadStream(bytes_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPartCompression(EXpsCompressionOptions* compression) override {
    if (!compression) return E_POINTER;
    *compression = compression_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetPartCompression(EXpsCompressionOptions compression) override {
    compression_ = compression;
    return S_OK;
  }
  std::u16string const& Name() const { return name_; }
  std::string const& Bytes() const { return bytes_; }

 private:
  std::u16string name_;
  std::string bytes_;
  EXpsCompressionOptions compression_ = Compression_Normal;
};

class PartTicket final : public Part<IPartPrintTicket> {
 public:
  PartTicket(std::u16string name, std::string bytes)
      : Part({IID_IPartPrintTicket, IID_IPartBase}, std::move(name), std::move(bytes)) {}
};

// The ticket a sequence, document or page has; HRESULT_FROM_WIN32(ERROR_NOT_FOUND) without one.
class Ticketed {
 public:
  explicit Ticketed(IPartPrintTicket* ticket) : ticket_(ticket) {}
  ~Ticketed() {
    if (ticket_) ticket_->Release();
  }
  HRESULT Get(IPartPrintTicket** ticket) const {
    if (!ticket) return E_POINTER;
    *ticket = ticket_;
    if (!ticket_) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    ticket_->AddRef();
    return S_OK;
  }
  HRESULT Set(IPartPrintTicket* ticket) {
    if (ticket) ticket->AddRef();
    if (ticket_) ticket_->Release();
    ticket_ = ticket;
    return S_OK;
  }
  IPartPrintTicket* Held() const { return ticket_; }

 private:
  IPartPrintTicket* ticket_;
};

class Page final : public Part<IFixedPage> {
 public:
  Page(std::u16string name, std::string bytes, IPartPrintTicket* ticket)
      : Part({IID_IFixedPage, IID_IPartBase}, std::move(name), std::move(bytes)), ticket_(ticket) {}
  HRESULT STDMETHODCALLTYPE GetPrintTicket(IPartPrintTicket** ticket) override { return ticket_.Get(ticket); }
  HRESULT STDMETHODCALLTYPE SetPrintTicket(IPartPrintTicket* ticket) override { return ticket_.Set(ticket); }
  IPartPrintTicket* Ticket() const { return ticket_.Held(); }

 private:
  Ticketed ticket_;
};

template <class Interface>
class Container final : public Object<Interface> {
 public:
  Container(REFIID id, std::u16string name, IPartPrintTicket* ticket)
      : Object<Interface>({id}), name_(std::move(name)), ticket_(ticket) {}
  HRESULT STDMETHODCALLTYPE GetUri(BSTR* uri) override {
    if (!uri) return E_POINTER;
    *uri = SysAllocStringLen(name_.data(), static_cast<UINT>(name_.size()));
    return *uri ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE GetPrintTicket(IPartPrintTicket** ticket) override { return ticket_.Get(ticket); }
  HRESULT STDMETHODCALLTYPE SetPrintTicket(IPartPrintTicket* ticket) override { return ticket_.Set(ticket); }
  IPartPrintTicket* Ticket() const { return ticket_.Held(); }

 private:
  std::u16string name_;
  Ticketed ticket_;
};

class Document final : public Object<IXpsDocument> {
 public:
  Document() : Object({IID_IXpsDocument}) {}
};

class Provider final : public Object<IXpsDocumentProvider> {
 public:
  explicit Provider(std::vector<IUnknown*> parts) : Object({IID_IXpsDocumentProvider}), parts_(std::move(parts)) {}
  ~Provider() override {
    for (; next_ < parts_.size(); ++next_) parts_[next_]->Release();
  }
  HRESULT STDMETHODCALLTYPE GetXpsPart(IUnknown** part) override {
    if (!part) return E_POINTER;
    *part = next_ < parts_.size() ? parts_[next_++] : nullptr;
    return S_OK;
  }

 private:
  std::vector<IUnknown*> parts_;
  std::size_t next_ = 0;
};

// What the filter passed on, in the order it came.
class Consumer final : public Object<IXpsDocumentConsumer> {
 public:
  Consumer() : Object({IID_IXpsDocumentConsumer}) {}
  ~Consumer() override {
    for (IUnknown* part : sent_) part->Release();
  }
  HRESULT STDMETHODCALLTYPE SendXpsUnknown(IUnknown* part) override { return Keep(part); }
  HRESULT STDMETHODCALLTYPE SendXpsDocument(IXpsDocument* part) override { return Keep(part); }
  HRESULT STDMETHODCALLTYPE SendFixedDocumentSequence(IFixedDocumentSequence* part) override { return Keep(part); }
  HRESULT STDMETHODCALLTYPE SendFixedDocument(IFixedDocument* part) override { return Keep(part); }
  HRESULT STDMETHODCALLTYPE SendFixedPage(IFixedPage* part) override { return Keep(part); }
  HRESULT STDMETHODCALLTYPE CloseSender() override {
    closed_ = true;
    return S_OK;
  }
  std::vector<IUnknown*> const& Sent() const { return sent_; }

 private:
  HRESULT Keep(IUnknown* part) {
    if (!part) return E_POINTER;
    if (closed_) return E_FAIL;
    part->AddRef();
    sent_.push_back(part);
    return S_OK;
  }
  std::vector<IUnknown*> sent_;
  bool closed_ = false;
};

class TicketFactory final : public Object<IPrintReadStreamFactory> {
 public:
  explicit TicketFactory(std::string xml) : Object({IID_IPrintReadStreamFactory}), xml_(std::move(xml)) {}
  HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream** stream) override {
    if (!stream) return E_POINTER;
    *stream = new ReadStream(xml_);
    return S_OK;
  }

 private:
  std::string xml_;
};

class PropertyBag final : public Object<IPrintPipelinePropertyBag> {
 public:
  PropertyBag() : Object({IID_IPrintPipelinePropertyBag}) {}
  ~PropertyBag() override {
    for (auto& [name, value] : values_) VariantClear(&value);
  }
  HRESULT STDMETHODCALLTYPE AddProperty(const WCHAR* name, const VARIANT* value) override {
    if (!name || !value) return E_POINTER;
    VARIANT copy;
    VariantInit(&copy);
    const HRESULT hr = VariantCopy(&copy, value);
    if (FAILED(hr)) return hr;
    auto [slot, added] = values_.try_emplace(name, copy);
    if (!added) {
      VariantClear(&slot->second);
      slot->second = copy;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetProperty(const WCHAR* name, VARIANT* value) override {
    if (!name || !value) return E_POINTER;
    auto found = values_.find(name);
    if (found == values_.end()) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    return VariantCopy(value, &found->second);
  }
  BOOL STDMETHODCALLTYPE DeleteProperty(const WCHAR* name) override {
    auto found = name ? values_.find(name) : values_.end();
    if (found == values_.end()) return FALSE;
    VariantClear(&found->second);
    values_.erase(found);
    return TRUE;
  }

 private:
  std::map<std::u16string, VARIANT> values_;
};

class Communicator final : public Object<IInterFilterCommunicator> {
 public:
  Communicator(IXpsDocumentProvider* reader, IXpsDocumentConsumer* writer)
      : Object({IID_IInterFilterCommunicator}), reader_(reader), writer_(writer) {}
  HRESULT STDMETHODCALLTYPE RequestReader(void** reader) override { return Hand(reader_, reader); }
  HRESULT STDMETHODCALLTYPE RequestWriter(void** writer) override { return Hand(writer_, writer); }

 private:
  static HRESULT Hand(IUnknown* object, void** out) {
    if (!out) return E_POINTER;
    object->AddRef();
    *out = object;
    return S_OK;
  }
  IXpsDocumentProvider* reader_;
  IXpsDocumentConsumer* writer_;
};

class Control final : public Object<IPrintPipelineManagerControl> {
 public:
  Control() : Object({IID_IPrintPipelineManagerControl}) {}
  HRESULT STDMETHODCALLTYPE RequestShutdown(HRESULT reason, IUnknown*) override {
    if (SUCCEEDED(shutdown_)) shutdown_ = reason;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE FilterFinished() override { return S_OK; }
  HRESULT Shutdown() const { return shutdown_; }

 private:
  HRESULT shutdown_ = S_OK;
};

/// Releases a reference on every way out.
template <class T>
struct Held {
  T* p;
  ~Held() {
    if (p) p->Release();
  }
};

std::string PartBytes(XpsPackage const& package, std::u16string const& name) {
  XpsPart const* part = name.empty() ? nullptr : package.Find(name);
  return part ? part->bytes : std::string();
}

IPartPrintTicket* TicketPart(XpsPackage const& package, std::u16string const& name) {
  XpsPart const* part = name.empty() ? nullptr : package.Find(name);
  return part ? new PartTicket(part->name, part->bytes) : nullptr;
}

// The bytes a ticket part now holds.
std::string ContentOf(IPartPrintTicket* ticket) {
  std::string bytes;
  IPrintReadStream* stream = nullptr;
  if (!ticket || FAILED(ticket->GetStream(&stream)) || !stream) return bytes;
  Held<IPrintReadStream> held{stream};
  char buffer[16384];
  for (;;) {
    ULONG got = 0;
    BOOL end = FALSE;
    if (FAILED(stream->ReadBytes(buffer, sizeof buffer, &got, &end)) || got == 0) break;
    bytes.append(buffer, got);
    if (bytes.size() > kMaxPartBytes) break;
    if (end) break;
  }
  return bytes;
}

}  // namespace

XpsPart const* XpsPackage::Find(std::u16string const& name) const {
  for (auto const& part : parts)
    if (part.name == name) return &part;
  return nullptr;
}

XpsPart* XpsPackage::Find(std::u16string const& name) {
  return const_cast<XpsPart*>(static_cast<XpsPackage const*>(this)->Find(name));
}

DWORD ReadXpsPackage(std::u16string const& path, XpsPackage& package) {
  const XpsEntries* area = XpsModule().Entries<XpsEntries>();
  if (!area) return GetLastError();
  return area->read(path, package);
}

DWORD WriteXpsPackage(XpsPackage const& package, std::string& bytes) {
  const XpsEntries* area = XpsModule().Entries<XpsEntries>();
  if (!area) return GetLastError();
  return area->write(package, bytes);
}

HRESULT RunXpsFilter(IPrintPipelineFilter* filter, XpsPackage const& input, XpsPipelineProperties const& properties,
                     XpsPackage& output) {
  if (!filter) return E_POINTER;
  output = input;
  std::vector<IUnknown*> parts{new Document()};
  parts.push_back(static_cast<IFixedDocumentSequence*>(new Container<IFixedDocumentSequence>(
      IID_IFixedDocumentSequence, input.sequence, TicketPart(input, input.sequenceTicket))));
  for (auto const& document : input.documents) {
    parts.push_back(static_cast<IFixedDocument*>(
        new Container<IFixedDocument>(IID_IFixedDocument, document.part, TicketPart(input, document.ticket))));
    for (auto const& page : document.pages)
      parts.push_back(static_cast<IFixedPage*>(
          new Page(page.part, PartBytes(input, page.part), TicketPart(input, page.ticket))));
  }
  Held<Provider> provider{new Provider(std::move(parts))};
  Held<Consumer> consumer{new Consumer()};
  Held<Communicator> communicator{new Communicator(provider.p, consumer.p)};
  Held<Control> control{new Control()};
  Held<PropertyBag> bag{new PropertyBag()};

  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(properties.printerName.c_str());
  bag.p->AddProperty(u"PrinterName", &value);
  VariantClear(&value);
  value.vt = VT_UNKNOWN;
  value.punkVal = new TicketFactory(properties.perUserPrintTicket);
  bag.p->AddProperty(u"PerUserPrintTicket", &value);
  VariantClear(&value);
  value.vt = VT_I8;
  value.llVal = static_cast<LONGLONG>(reinterpret_cast<intptr_t>(properties.userSecurityToken));
  bag.p->AddProperty(u"UserSecurityToken", &value);
  value.vt = VT_UI4;
  value.ulVal = properties.jobId;
  bag.p->AddProperty(u"PrintJobId", &value);
  value.vt = VT_I8;
  value.llVal = -1;
  bag.p->AddProperty(u"PrinterHandle", &value);

  HRESULT hr = filter->InitializeFilter(communicator.p, bag.p, control.p);
  if (FAILED(hr)) return hr;
  hr = filter->StartOperation();
  if (SUCCEEDED(hr) && FAILED(control.p->Shutdown())) hr = control.p->Shutdown();

  // The output holds the input's parts with the tickets the filter gave the parts it passed on.
  for (IUnknown* sent : consumer.p->Sent()) {
    IFixedPage* page = nullptr;
    if (FAILED(sent->QueryInterface(IID_IFixedPage, reinterpret_cast<void**>(&page)))) continue;
    Held<IFixedPage> held{page};
    IPartPrintTicket* ticket = nullptr;
    if (FAILED(page->GetPrintTicket(&ticket)) || !ticket) continue;
    Held<IPartPrintTicket> heldTicket{ticket};
    BSTR uri = nullptr;
    if (SUCCEEDED(ticket->GetUri(&uri)) && uri) {
      if (XpsPart* part = output.Find(std::u16string(uri, SysStringLen(uri)))) part->bytes = ContentOf(ticket);
      SysFreeString(uri);
    }
  }
  return hr;
}

}  // namespace tlm::platform::xps
