// The pipeline around one XPS filter: the package's parts as pipeline objects (read streams, part
// print tickets, the sequence, documents and pages), handed out in job order by the provider,
// collected by the consumer, with the property bag, communicator and control the filter talks to.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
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

// What a part made by the filter receives: appended to its bytes until it is closed.
class WriteStream final : public Object<IPrintWriteStream> {
 public:
  explicit WriteStream(std::shared_ptr<std::string> bytes) : Object({IID_IPrintWriteStream}), bytes_(std::move(bytes)) {}
  HRESULT STDMETHODCALLTYPE WriteBytes(const void* buffer, ULONG count, ULONG* written) override {
    if (written) *written = 0;
    if (!buffer && count) return E_POINTER;
    if (closed_) return E_FAIL;
    if (count > kMaxPartBytes - bytes_->size()) return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
    bytes_->append(static_cast<const char*>(buffer), count);
    if (written) *written = count;
    return S_OK;
  }
  void STDMETHODCALLTYPE Close() override { closed_ = true; }

 private:
  std::shared_ptr<std::string> bytes_;
  bool closed_ = false;
};

// The content and name shared by every part object.
template <class Interface>
class Part : public Object<Interface> {
 public:
  Part(std::vector<IID> ids, std::u16string name, std::string bytes)
      : Object<Interface>(std::move(ids)), name_(std::move(name)),
        bytes_(std::make_shared<std::string>(std::move(bytes))) {}
  HRESULT STDMETHODCALLTYPE GetUri(BSTR* uri) override {
    if (!uri) return E_POINTER;
    *uri = SysAllocStringLen(name_.data(), static_cast<UINT>(name_.size()));
    return *uri ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE GetStream(IPrintReadStream** stream) override {
    if (!stream) return E_POINTER;
    *stream = new ReadStream(*bytes_);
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
  std::string const& Bytes() const { return *bytes_; }
  /// The stream a part made by the filter is written through.
  IPrintWriteStream* NewWriteStream() const { return new WriteStream(bytes_); }

 private:
  std::u16string name_;
  std::shared_ptr<std::string> bytes_;
  EXpsCompressionOptions compression_ = Compression_Normal;
};

// A resource of pages (a font, an image, anything else a page requires).
class ResourcePart final : public Part<IPartBase> {
 public:
  ResourcePart(REFIID kind, std::u16string name, std::string bytes)
      : Part(Ids(kind), std::move(name), std::move(bytes)) {}

 private:
  static std::vector<IID> Ids(REFIID kind) {
    if (kind == IID_IPartBase) return {IID_IPartBase};
    return {kind, IID_IPartBase};
  }
};

// The kind of an input resource, told by its name as the package's content types would.
IID ResourceKindOf(std::u16string const& name) {
  std::u16string extension = name.substr(name.rfind(u'.') == std::u16string::npos ? name.size() : name.rfind(u'.'));
  for (auto& c : extension)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  for (const char16_t* font : {u".odttf", u".ttf", u".otf"})
    if (extension == font) return IID_IPartFont;
  for (const char16_t* image : {u".png", u".jpg", u".jpeg", u".tif", u".tiff", u".wdp"})
    if (extension == image) return IID_IPartImage;
  return IID_IPartBase;
}

// A snapshot of a page's resources, walked by the filter.
class PartIterator final : public Object<IXpsPartIterator> {
 public:
  explicit PartIterator(std::vector<std::pair<std::u16string, IUnknown*>> parts)
      : Object({IID_IXpsPartIterator}), parts_(std::move(parts)) {
    for (auto& entry : parts_) entry.second->AddRef();
  }
  ~PartIterator() override {
    for (auto& entry : parts_) entry.second->Release();
  }
  void STDMETHODCALLTYPE Reset() override { at_ = 0; }
  HRESULT STDMETHODCALLTYPE Current(BSTR* uri, IUnknown** part) override {
    if (!uri || !part) return E_POINTER;
    *uri = nullptr;
    *part = nullptr;
    if (at_ >= parts_.size()) return E_FAIL;
    *uri = SysAllocStringLen(parts_[at_].first.data(), static_cast<UINT>(parts_[at_].first.size()));
    if (!*uri) return E_OUTOFMEMORY;
    *part = parts_[at_].second;
    (*part)->AddRef();
    return S_OK;
  }
  BOOL STDMETHODCALLTYPE IsDone() override { return at_ >= parts_.size(); }
  void STDMETHODCALLTYPE Next() override {
    if (at_ < parts_.size()) ++at_;
  }

 private:
  std::vector<std::pair<std::u16string, IUnknown*>> parts_;
  std::size_t at_ = 0;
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
  ~Page() override {
    for (auto& entry : resources_) entry.second->Release();
  }
  HRESULT STDMETHODCALLTYPE GetPrintTicket(IPartPrintTicket** ticket) override { return ticket_.Get(ticket); }
  HRESULT STDMETHODCALLTYPE SetPrintTicket(IPartPrintTicket* ticket) override { return ticket_.Set(ticket); }
  HRESULT STDMETHODCALLTYPE SetPagePart(IUnknown* part) override {
    if (!part) return E_POINTER;
    IPartBase* base = nullptr;
    if (FAILED(part->QueryInterface(IID_IPartBase, reinterpret_cast<void**>(&base))) || !base) return E_NOINTERFACE;
    BSTR uri = nullptr;
    const HRESULT hr = base->GetUri(&uri);
    if (FAILED(hr) || !uri) {
      base->Release();
      return FAILED(hr) ? hr : E_FAIL;
    }
    std::u16string name(uri, SysStringLen(uri));
    SysFreeString(uri);
    for (auto& entry : resources_)
      if (entry.first == name) {
        entry.second->Release();
        entry.second = base;
        return S_OK;
      }
    resources_.emplace_back(std::move(name), base);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetXpsPartIterator(IXpsPartIterator** iterator) override {
    if (!iterator) return E_POINTER;
    *iterator = new PartIterator(resources_);
    return S_OK;
  }

 private:
  Ticketed ticket_;
  std::vector<std::pair<std::u16string, IUnknown*>> resources_;
};

// A part name the filter may make: absolute, no empty, "." or ".." segment, no backslash or
// control character, within the bound, and none of the package's own relationship or content-type parts.
bool IsMakeablePartName(std::u16string const& name) {
  if (name.size() < 2 || name.size() > kMaxPartNameBytes || name.front() != u'/') return false;
  std::size_t start = 1;
  for (;;) {
    const std::size_t end = name.find(u'/', start);
    const std::u16string segment = name.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    if (segment.empty() || segment == u"." || segment == u".." || segment == u"_rels") return false;
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  for (char16_t c : name)
    if (c < 0x20 || c == 0x7F || c == u'\\' || (c >= 0xD800 && c <= 0xDFFF)) return false;
  std::u16string lower = name;
  for (auto& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return lower != u"/[content_types].xml" && (lower.size() < 5 || lower.substr(lower.size() - 5) != u".rels");
}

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
  HRESULT STDMETHODCALLTYPE GetNewEmptyPart(const WCHAR* uri, REFIID riid, void** object,
                                            IPrintWriteStream** stream) override {
    if (object) *object = nullptr;
    if (stream) *stream = nullptr;
    if (!uri || !object || !stream) return E_POINTER;
    if (closed_) return E_FAIL;
    const std::u16string name(uri);
    if (!IsMakeablePartName(name)) return E_INVALIDARG;
    if (riid == IID_IPartPrintTicket) {
      auto* ticket = new PartTicket(name, {});
      *stream = ticket->NewWriteStream();
      *object = static_cast<IPartPrintTicket*>(ticket);
    } else if (riid == IID_IFixedPage) {
      auto* page = new Page(name, {}, nullptr);
      *stream = page->NewWriteStream();
      *object = static_cast<IFixedPage*>(page);
    } else if (riid == IID_IPartBase || riid == IID_IPartFont || riid == IID_IPartImage) {
      auto* resource = new ResourcePart(riid, name, {});
      *stream = resource->NewWriteStream();
      *object = static_cast<IPartBase*>(resource);
    } else {
      return E_NOINTERFACE;
    }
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

/// The input's parts by name, so that a large package is looked up once per part, not walked.
class PartIndex {
 public:
  explicit PartIndex(XpsPackage const& package) {
    for (auto const& part : package.parts) parts_.emplace(part.name, &part);
  }
  XpsPart const* Find(std::u16string const& name) const {
    auto found = name.empty() ? parts_.end() : parts_.find(name);
    return found == parts_.end() ? nullptr : found->second;
  }

 private:
  std::map<std::u16string, XpsPart const*> parts_;
};

std::string PartBytes(PartIndex const& index, std::u16string const& name) {
  XpsPart const* part = index.Find(name);
  return part ? part->bytes : std::string();
}

IPartPrintTicket* TicketPart(PartIndex const& index, std::u16string const& name) {
  XpsPart const* part = index.Find(name);
  return part ? new PartTicket(part->name, part->bytes) : nullptr;
}

// The bytes a part now holds.
std::string ContentOf(IPartBase* part) {
  std::string bytes;
  IPrintReadStream* stream = nullptr;
  if (!part || FAILED(part->GetStream(&stream)) || !stream) return bytes;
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

// The name of the relationships part of `part` ("/D/1.fpage" → "/D/_rels/1.fpage.rels").
std::u16string RelsName(std::u16string const& part) {
  const std::size_t slash = part.rfind(u'/');
  return part.substr(0, slash + 1) + u"_rels/" + part.substr(slash + 1) + u".rels";
}

std::u16string UriOf(IPartBase* part) {
  BSTR uri = nullptr;
  if (!part || FAILED(part->GetUri(&uri)) || !uri) return {};
  std::u16string name(uri, SysStringLen(uri));
  SysFreeString(uri);
  return name;
}

template <class Container>
std::u16string ContainerUri(Container* container) {
  BSTR uri = nullptr;
  if (FAILED(container->GetUri(&uri)) || !uri) return {};
  std::u16string name(uri, SysStringLen(uri));
  SysFreeString(uri);
  return name;
}

// Builds the output package from what the filter passed on.
class OutputBuilder {
 public:
  OutputBuilder(XpsPackage const& input, XpsPackage& output) : input_(input), output_(output) {
    for (std::size_t i = 0; i < output_.parts.size(); ++i) index_.emplace(Lower(output_.parts[i].name), i);
    for (std::size_t d = 0; d < output_.documents.size(); ++d) {
      documents_.emplace(output_.documents[d].part, d);
      for (std::size_t p = 0; p < output_.documents[d].pages.size(); ++p)
        pages_.emplace(output_.documents[d].pages[p].part, std::make_pair(d, p));
    }
  }

  // The part's content as the output's part of that name (added when the input lacks it).
  void Store(IPartBase* part) {
    const std::u16string name = UriOf(part);
    if (name.empty()) return;
    std::string bytes = ContentOf(part);
    if (XpsPart* existing = FindNoCase(name)) {
      existing->bytes = std::move(bytes);
      return;
    }
    Add(name, std::move(bytes));
    added_.emplace_back(name, ContentTypeOf(part, name));
  }

  // Every part the output gained declared in the package's content types.
  DWORD DeclareAdded() {
    if (added_.empty()) return 0;
    const XpsEntries* area = XpsModule().Entries<XpsEntries>();
    if (!area) return GetLastError();
    XpsPart* types = FindNoCase(u"/[Content_Types].xml");
    std::string bytes = types ? types->bytes : std::string();
    for (auto const& [name, type] : added_)
      if (const DWORD error = area->declare(name, type, bytes)) return error;
    if (types)
      types->bytes = std::move(bytes);
    else
      Add(u"/[Content_Types].xml", std::move(bytes));
    return 0;
  }

  // The ticket of a sequence, document or page passed on: stored, and the part's relationships
  // rewritten when it is not the input's.
  template <class Ticketed>
  DWORD Ticket(Ticketed* part, std::u16string const& name, std::u16string& outputTicket, std::u16string const& inputTicket,
               std::vector<std::u16string> const* resources, bool resourcesChanged) {
    IPartPrintTicket* ticket = nullptr;
    std::u16string ticketName;
    if (SUCCEEDED(part->GetPrintTicket(&ticket)) && ticket) {
      Store(ticket);
      ticketName = UriOf(ticket);
      ticket->Release();
    }
    if (ticketName == inputTicket && !resourcesChanged) return 0;
    outputTicket = ticketName;
    return Relink(name, ticketName, resourcesChanged ? resources : nullptr);
  }

  DWORD Relink(std::u16string const& part, std::u16string const& ticket, std::vector<std::u16string> const* resources) {
    const XpsEntries* area = XpsModule().Entries<XpsEntries>();
    if (!area) return GetLastError();
    const std::u16string rels = RelsName(part);
    XpsPart* existing = FindNoCase(rels);
    std::string bytes = existing ? existing->bytes : std::string();
    if (const DWORD error = area->relink(ticket, resources, bytes)) return error;
    if (existing) {
      existing->bytes = std::move(bytes);
    } else {
      Add(rels, std::move(bytes));
      added_.emplace_back(rels, "application/vnd.openxmlformats-package.relationships+xml");
    }
    return 0;
  }

  DWORD Sent(IUnknown* sent) {
    IFixedDocumentSequence* sequence = nullptr;
    IFixedDocument* document = nullptr;
    IFixedPage* page = nullptr;
    if (SUCCEEDED(sent->QueryInterface(IID_IFixedDocumentSequence, reinterpret_cast<void**>(&sequence)))) {
      Held<IFixedDocumentSequence> held{sequence};
      const std::u16string name = ContainerUri(sequence);
      if (name != output_.sequence) return 0;
      return Ticket(sequence, name, output_.sequenceTicket, input_.sequenceTicket, nullptr, false);
    }
    if (SUCCEEDED(sent->QueryInterface(IID_IFixedDocument, reinterpret_cast<void**>(&document)))) {
      Held<IFixedDocument> held{document};
      const std::u16string name = ContainerUri(document);
      auto found = documents_.find(name);
      if (found == documents_.end()) return 0;
      const std::size_t i = found->second;
      return Ticket(document, name, output_.documents[i].ticket, input_.documents[i].ticket, nullptr, false);
    }
    if (SUCCEEDED(sent->QueryInterface(IID_IFixedPage, reinterpret_cast<void**>(&page)))) {
      Held<IFixedPage> held{page};
      return Page(page);
    }
    return 0;
  }

 private:
  DWORD Page(IFixedPage* page) {
    const std::u16string name = UriOf(page);
    auto found = pages_.find(name);
    if (found == pages_.end()) return 0;
    const auto [d, p] = found->second;
    XpsPageReference& reference = output_.documents[d].pages[p];
    Store(page);
    std::vector<std::u16string> resources;
    IXpsPartIterator* iterator = nullptr;
    if (SUCCEEDED(page->GetXpsPartIterator(&iterator)) && iterator) {
      Held<IXpsPartIterator> held{iterator};
      for (iterator->Reset(); !iterator->IsDone(); iterator->Next()) {
        BSTR uri = nullptr;
        IUnknown* part = nullptr;
        if (FAILED(iterator->Current(&uri, &part))) break;
        SysFreeString(uri);
        Held<IUnknown> heldPart{part};
        IPartBase* base = nullptr;
        if (!part || FAILED(part->QueryInterface(IID_IPartBase, reinterpret_cast<void**>(&base)))) continue;
        Held<IPartBase> heldBase{base};
        Store(base);
        resources.push_back(UriOf(base));
      }
    }
    const bool changed = resources != input_.documents[d].pages[p].resources;
    if (changed) reference.resources = resources;
    return Ticket(page, name, reference.ticket, input_.documents[d].pages[p].ticket, &reference.resources, changed);
  }

  // The package compares part names without case: a part made under another spelling of a
  // name replaces that part rather than standing beside it.
  static std::u16string Lower(std::u16string text) {
    for (auto& c : text)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return text;
  }
  XpsPart* FindNoCase(std::u16string const& name) {
    auto found = index_.find(Lower(name));
    return found == index_.end() ? nullptr : &output_.parts[found->second];
  }
  void Add(std::u16string const& name, std::string bytes) {
    index_.emplace(Lower(name), output_.parts.size());
    output_.parts.push_back({name, std::move(bytes)});
  }

  static const char* ContentTypeOf(IPartBase* part, std::u16string const& name) {
    auto is = [part](REFIID id) {
      IUnknown* probe = nullptr;
      if (FAILED(part->QueryInterface(id, reinterpret_cast<void**>(&probe))) || !probe) return false;
      probe->Release();
      return true;
    };
    if (is(IID_IPartPrintTicket)) return "application/vnd.ms-printing.printticket+xml";
    if (is(IID_IFixedPage)) return "application/vnd.ms-package.xps-fixedpage+xml";
    if (is(IID_IPartFont)) return "application/vnd.ms-opentype";
    std::u16string lower = name.substr(name.rfind(u'.') == std::u16string::npos ? name.size() : name.rfind(u'.'));
    for (auto& c : lower)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (lower == u".png") return "image/png";
    if (lower == u".jpg" || lower == u".jpeg") return "image/jpeg";
    if (lower == u".tif" || lower == u".tiff") return "image/tiff";
    return "application/octet-stream";
  }

  XpsPackage const& input_;
  XpsPackage& output_;
  std::map<std::u16string, std::size_t> index_;
  std::map<std::u16string, std::size_t> documents_;
  std::map<std::u16string, std::pair<std::size_t, std::size_t>> pages_;
  std::vector<std::pair<std::u16string, const char*>> added_;
};

// The output holds the input's parts with what the filter gave the parts it passed on.
DWORD CollectOutput(XpsPackage const& input, std::vector<IUnknown*> const& sent, XpsPackage& output) {
  OutputBuilder builder(input, output);
  for (IUnknown* part : sent)
    if (const DWORD error = builder.Sent(part)) return error;
  return builder.DeclareAdded();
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
  const PartIndex index(input);
  std::vector<IUnknown*> parts{new Document()};
  parts.push_back(static_cast<IFixedDocumentSequence*>(new Container<IFixedDocumentSequence>(
      IID_IFixedDocumentSequence, input.sequence, TicketPart(index, input.sequenceTicket))));
  // One object per resource, however many pages require it, as the package holds it once.
  std::map<std::u16string, ResourcePart*> resources;
  for (auto const& document : input.documents) {
    parts.push_back(static_cast<IFixedDocument*>(
        new Container<IFixedDocument>(IID_IFixedDocument, document.part, TicketPart(index, document.ticket))));
    for (auto const& page : document.pages) {
      auto* made = new Page(page.part, PartBytes(index, page.part), TicketPart(index, page.ticket));
      for (auto const& name : page.resources) {
        auto [slot, added] = resources.try_emplace(name, nullptr);
        if (added) slot->second = new ResourcePart(ResourceKindOf(name), name, PartBytes(index, name));
        made->SetPagePart(static_cast<IPartBase*>(slot->second));
      }
      parts.push_back(static_cast<IFixedPage*>(made));
    }
  }
  for (auto& [name, resource] : resources) resource->Release();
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

  const DWORD written = CollectOutput(input, consumer.p->Sent(), output);
  if (SUCCEEDED(hr) && written) hr = HRESULT_FROM_WIN32(written);
  return hr;
}

}  // namespace tlm::platform::xps
