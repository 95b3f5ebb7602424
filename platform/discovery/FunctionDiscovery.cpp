// Function Discovery over WS-Discovery: the discovery object, its instance-collection query (a
// Resolve for the device's endpoint, then a Probe), the found instances and their properties.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "discovery/WsDiscovery.h"
#include "tlmwin/errors.h"
#include "tlmwin/functiondiscovery.h"
#include "tlmwin/unicode.h"

const CLSID CLSID_FunctionDiscovery = {0xC72BE2EC, 0x8E90, 0x452C, {0xB2, 0x9A, 0xAB, 0x8F, 0xF1, 0xC0, 0x71, 0xFC}};
const IID IID_IFunctionDiscovery = {0x4DF99B70, 0xE148, 0x4432, {0xB0, 0x04, 0x4C, 0x9E, 0xEB, 0x53, 0x5A, 0x5E}};
const IID IID_IFunctionDiscoveryNotification = {
    0x5F6C1BA8, 0x5330, 0x422E, {0xA3, 0x68, 0x57, 0x2B, 0x24, 0x4D, 0x3F, 0x87}};
const PROPERTYKEY PKEY_Device_EnumeratorName = {
    {0xA45C254E, 0xDF1C, 0x4EFD, {0x80, 0x20, 0x67, 0xD1, 0x46, 0xA8, 0x50, 0xE0}}, 24};
const PROPERTYKEY PKEY_PNPX_IpAddress = {
    {0x656A3BB3, 0xECC0, 0x43FD, {0x84, 0x77, 0x4A, 0xE0, 0x40, 0x4A, 0x96, 0xCD}}, 12297};
const PROPERTYKEY PKEY_PNPX_ServiceAddress = {
    {0x656A3BB3, 0xECC0, 0x43FD, {0x84, 0x77, 0x4A, 0xE0, 0x40, 0x4A, 0x96, 0xCD}}, 4099};

using namespace tlm::platform;

namespace {

LPWSTR MallocText(const std::u16string& text) {
  auto* out = static_cast<LPWSTR>(std::malloc((text.size() + 1) * sizeof(WCHAR)));
  if (!out) return nullptr;
  std::memcpy(out, text.data(), text.size() * sizeof(WCHAR));
  out[text.size()] = 0;
  return out;
}

// Reference counting and IUnknown for an object with one interface.
template <class Interface>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!(riid == IID_IUnknown) && !IsOwn(riid)) return E_NOINTERFACE;
    *ppv = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  virtual ~ComObject() = default;

 protected:
  virtual bool IsOwn(REFIID) const { return false; }

 private:
  std::atomic<ULONG> refs_{1};
};

// One property: its key and its texts (one text, or a vector).
struct Property {
  PROPERTYKEY key;
  std::vector<std::u16string> values;
  bool vector = false;
};

class PropertyStore final : public ComObject<IPropertyStore> {
 public:
  explicit PropertyStore(std::vector<Property> properties) : properties_(std::move(properties)) {}
  HRESULT STDMETHODCALLTYPE GetCount(DWORD* cProps) override {
    if (!cProps) return E_POINTER;
    *cProps = static_cast<DWORD>(properties_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAt(DWORD iProp, PROPERTYKEY* pkey) override {
    if (!pkey) return E_POINTER;
    if (iProp >= properties_.size()) return E_INVALIDARG;
    *pkey = properties_[iProp].key;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* pv) override {
    if (!pv) return E_POINTER;
    PropVariantInit(pv);
    for (const auto& p : properties_) {
      if (!(p.key == key)) continue;
      if (!p.vector) {
        pv->vt = VT_LPWSTR;
        pv->pwszVal = MallocText(p.values.empty() ? std::u16string() : p.values.front());
        return pv->pwszVal ? S_OK : E_OUTOFMEMORY;
      }
      pv->vt = VT_VECTOR | VT_LPWSTR;
      pv->calpwstr.pElems = static_cast<LPWSTR*>(std::calloc(p.values.size() + 1, sizeof(LPWSTR)));
      if (!pv->calpwstr.pElems) return E_OUTOFMEMORY;
      for (const auto& v : p.values) pv->calpwstr.pElems[pv->calpwstr.cElems++] = MallocText(v);
      return S_OK;
    }
    return S_OK;  // an absent property is an empty value
  }

 private:
  std::vector<Property> properties_;
};

class FunctionInstance final : public ComObject<IFunctionInstance> {
 public:
  explicit FunctionInstance(std::vector<Property> properties) : properties_(std::move(properties)) {}
  HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore** store) override {
    if (!store) return E_POINTER;
    *store = new PropertyStore(properties_);
    return S_OK;
  }

 private:
  std::vector<Property> properties_;
};

class InstanceCollection final : public ComObject<IFunctionInstanceCollection> {
 public:
  explicit InstanceCollection(std::vector<std::vector<Property>> instances) : instances_(std::move(instances)) {}
  HRESULT STDMETHODCALLTYPE GetCount(DWORD* pdwCount) override {
    if (!pdwCount) return E_POINTER;
    *pdwCount = static_cast<DWORD>(instances_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Item(DWORD dwIndex, IFunctionInstance** instance) override {
    if (!instance) return E_POINTER;
    *instance = nullptr;
    if (dwIndex >= instances_.size()) return E_INVALIDARG;
    *instance = new FunctionInstance(instances_[dwIndex]);
    return S_OK;
  }

 private:
  std::vector<std::vector<Property>> instances_;
};

// The answers whose endpoint address is `wanted` (compared without case).
std::vector<discovery::Answer> Matching(std::vector<discovery::Answer> answers, const std::u16string& wanted) {
  std::erase_if(answers,
                [&](const discovery::Answer& a) { return !EqualsNoCase(Utf8ToUtf16(a.match.address), wanted); });
  return answers;
}

class InstanceQuery final : public ComObject<IFunctionInstanceCollectionQuery> {
 public:
  explicit InstanceQuery(IFunctionDiscoveryNotification* sink) : sink_(sink) {
    if (sink_) sink_->AddRef();
  }
  ~InstanceQuery() override {
    if (sink_) sink_->Release();
  }
  HRESULT STDMETHODCALLTYPE AddPropertyConstraint(REFPROPERTYKEY key, const PROPVARIANT* pv,
                                                  PropertyConstraint constraint) override {
    if (!pv) return E_POINTER;
    if (!(key == PKEY_Device_EnumeratorName) || constraint != QC_EQUALS || pv->vt != VT_LPWSTR || !pv->pwszVal)
      return E_INVALIDARG;
    endpoint_ = View16(pv->pwszVal);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Execute(IFunctionInstanceCollection** collection) override {
    if (!collection) return E_POINTER;
    *collection = nullptr;
    if (endpoint_.empty()) return E_INVALIDARG;
    try {
      // The port reports the id in capitals; a "urn:uuid:" address is sent in its canonical
      // (lower-case) form, and answers are compared without case.
      std::string resolveId = discovery::NewMessageId();
      std::u16string canonical = endpoint_;
      if (EqualsNoCase(std::u16string_view(endpoint_).substr(0, 9), u"urn:uuid:")) canonical = Downcase(endpoint_);
      auto found = Matching(
          discovery::Exchange(discovery::BuildResolve(resolveId, Utf16ToUtf8(canonical)), resolveId, 1), endpoint_);
      // A device that answers only Probe is found among the matches.
      if (found.empty()) {
        std::string probeId = discovery::NewMessageId();
        found = Matching(discovery::Exchange(discovery::BuildProbe(probeId), probeId, 0), endpoint_);
      }
      std::vector<std::vector<Property>> instances;
      if (!found.empty()) {
        const discovery::Answer& a = found.front();
        std::vector<Property> properties;
        properties.push_back({PKEY_Device_EnumeratorName, {Upcase(Utf8ToUtf16(a.match.address))}, false});
        properties.push_back({PKEY_PNPX_IpAddress, {Utf8ToUtf16(a.responder)}, false});
        Property services{PKEY_PNPX_ServiceAddress, {}, true};
        for (const auto& x : a.match.xaddrs) services.values.push_back(Utf8ToUtf16(x));
        properties.push_back(std::move(services));
        instances.push_back(std::move(properties));
      }
      *collection = new InstanceCollection(std::move(instances));
      return S_OK;
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  }

 private:
  IFunctionDiscoveryNotification* sink_;
  std::u16string endpoint_;
};

class FunctionDiscoveryObject final : public ComObject<IFunctionDiscovery> {
 public:
  HRESULT STDMETHODCALLTYPE CreateInstanceCollectionQuery(const WCHAR* category, const WCHAR*, BOOL,
                                                          IFunctionDiscoveryNotification* sink, ULONGLONG*,
                                                          IFunctionInstanceCollectionQuery** query) override {
    if (!query) return E_POINTER;
    *query = nullptr;
    if (!category || View16(category) != std::u16string_view(FCTN_CATEGORY_PNP)) return E_INVALIDARG;
    *query = new InstanceQuery(sink);
    return S_OK;
  }

 protected:
  bool IsOwn(REFIID riid) const override { return riid == IID_IFunctionDiscovery; }
};

}  // namespace

void PropVariantInit(PROPVARIANT* pvar) {
  if (pvar) std::memset(pvar, 0, sizeof *pvar);
}

HRESULT PropVariantClear(PROPVARIANT* pvar) {
  if (!pvar) return S_OK;
  if (pvar->vt == VT_LPWSTR) {
    std::free(pvar->pwszVal);
  } else if (pvar->vt == (VT_VECTOR | VT_LPWSTR)) {
    for (ULONG i = 0; i < pvar->calpwstr.cElems; ++i) std::free(pvar->calpwstr.pElems[i]);
    std::free(pvar->calpwstr.pElems);
  }
  PropVariantInit(pvar);
  return S_OK;
}

namespace tlm::platform {

HRESULT CreateFunctionDiscoveryObject(IUnknown** object) {
  if (!object) return E_POINTER;
  *object = new (std::nothrow) FunctionDiscoveryObject();
  return *object ? S_OK : E_OUTOFMEMORY;
}

}  // namespace tlm::platform
