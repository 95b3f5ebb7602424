// CWSDFunctionDiscovery: the Function Discovery query by device id and the reading of the
// device's IP address or service address.
#include "CWSDFunctionDiscovery.h"

#include "tlmwin/com.h"

namespace {

// Releases a COM interface on every path.
template <class T>
struct Held {
  T* p = nullptr;
  ~Held() {
    if (p) p->Release();
  }
};

// The text of a property value: a wide text whole, the first of a vector; empty otherwise.
CXString ValueText(PROPVARIANT const& v) {
  if (v.vt == VT_LPWSTR && v.pwszVal) return CXString(v.pwszVal);
  if (v.vt == (VT_VECTOR | VT_LPWSTR) && v.calpwstr.cElems > 0 && v.calpwstr.pElems[0])
    return CXString(v.calpwstr.pElems[0]);
  return CXString();
}

}  // namespace

CWSDFunctionDiscovery::~CWSDFunctionDiscovery() { ReleaseDiscovery(); }

void CWSDFunctionDiscovery::ReleaseDiscovery() {
  if (m_discovery) m_discovery->Release();
  m_discovery = nullptr;
  if (m_comInitialized) CoUninitialize();
  m_comInitialized = false;
}

HRESULT CWSDFunctionDiscovery::QueryInterface(REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  if (!(riid == IID_IUnknown) && !(riid == IID_IFunctionDiscoveryNotification)) return E_NOINTERFACE;
  *ppvObject = static_cast<IFunctionDiscoveryNotification*>(this);
  AddRef();
  return S_OK;
}

ULONG CWSDFunctionDiscovery::AddRef() { return static_cast<ULONG>(++m_refCount); }

ULONG CWSDFunctionDiscovery::Release() {
  LONG left = --m_refCount;
  if (left == 0) {
    ReleaseDiscovery();
    delete this;
  }
  return static_cast<ULONG>(left < 0 ? 0 : left);
}

bool CWSDFunctionDiscovery::GetIPOrHostName(CXString const& deviceId, CXString& address) {
  if (!m_comInitialized) m_comInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  if (!m_discovery &&
      FAILED(CoCreateInstance(CLSID_FunctionDiscovery, nullptr, CLSCTX_ALL, IID_IFunctionDiscovery,
                              reinterpret_cast<void**>(&m_discovery)))) {
    m_discovery = nullptr;
    return false;
  }
  return FindDeviceAddress(deviceId, address);
}

bool CWSDFunctionDiscovery::FindDeviceAddress(CXString const& deviceId, CXString& address) {
  if (!m_discovery) return false;
  Held<IFunctionInstanceCollectionQuery> query;
  if (FAILED(m_discovery->CreateInstanceCollectionQuery(FCTN_CATEGORY_PNP, nullptr, TRUE, this, nullptr, &query.p)))
    return false;
  CXString id = deviceId.Left(MAX_PATH);
  id.MakeUpper();
  PROPVARIANT constraint;
  PropVariantInit(&constraint);
  constraint.vt = VT_LPWSTR;
  constraint.pwszVal = const_cast<LPWSTR>(static_cast<LPCWSTR>(id));
  if (FAILED(query.p->AddPropertyConstraint(PKEY_Device_EnumeratorName, &constraint, QC_EQUALS))) return false;
  Held<IFunctionInstanceCollection> collection;
  if (query.p->Execute(&collection.p) != S_OK || !collection.p) return false;
  Held<IFunctionInstance> instance;
  if (FAILED(collection.p->Item(0, &instance.p)) || !instance.p) return false;
  Held<IPropertyStore> store;
  if (FAILED(instance.p->OpenPropertyStore(STGM_READ, &store.p)) || !store.p) return false;

  CXString ip, service;
  DWORD count = 0;
  if (FAILED(store.p->GetCount(&count))) count = 0;
  for (DWORD i = 0; i < count; ++i) {
    PROPERTYKEY key{};
    if (FAILED(store.p->GetAt(i, &key))) break;
    if (!(key == PKEY_PNPX_IpAddress) && !(key == PKEY_PNPX_ServiceAddress)) continue;
    PROPVARIANT value;
    PropVariantInit(&value);
    if (FAILED(store.p->GetValue(key, &value))) break;
    (key == PKEY_PNPX_IpAddress ? ip : service) = ValueText(value);
    PropVariantClear(&value);
  }
  if (!ip.IsEmpty()) address = ip;
  else if (!service.IsEmpty()) address = GetHostFromXAddr(service);
  else return false;
  return !address.IsBlank();
}

CXString CWSDFunctionDiscovery::GetHostFromXAddr(CXString const& serviceAddress) {
  int start = serviceAddress.Find(u"//");
  if (start < 0) start = serviceAddress.Find(u"\\\\");
  if (start < 0) return CXString();
  start += 2;
  int end = serviceAddress.Find(u'/', start);
  if (end < 0) end = serviceAddress.Find(u'\\', start);
  if (end < 0) return CXString();
  CXString host = serviceAddress.Mid(start, end - start);
  int open = host.Find(u'[');
  int close = open >= 0 ? host.Find(u']', open) : -1;
  if (open >= 0 && close > open) return host.Mid(open + 1, close - open - 1);
  int colon = host.Find(u':');
  return colon >= 0 ? host.Left(colon) : host;
}
