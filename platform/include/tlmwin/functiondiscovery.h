// Function Discovery as the driver uses it: an instance-collection query on the plug-and-play
// category with one property constraint, its function instances and their property stores.
// Devices are found by WS-Discovery (Resolve, then Probe) over UDP 3702.
#pragma once

#include "tlmwin/com.h"
#include "tlmwin/types.h"

/// A property of a property store.
struct PROPERTYKEY {
  GUID fmtid;
  DWORD pid;
};
using REFPROPERTYKEY = const PROPERTYKEY&;
inline bool operator==(const PROPERTYKEY& a, const PROPERTYKEY& b) { return a.fmtid == b.fmtid && a.pid == b.pid; }

#define VT_LPWSTR 31
#define VT_VECTOR 0x1000

struct CALPWSTR {
  ULONG cElems;
  LPWSTR* pElems;
};

/// The property value subset: empty, a wide text, or a vector of wide texts.
struct PROPVARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LPWSTR pwszVal;
    CALPWSTR calpwstr;
    ULONG ulVal;
  };
};
using REFPROPVARIANT = const PROPVARIANT&;

TLM_API void PropVariantInit(PROPVARIANT* pvar);
/// Frees what a property value holds and empties it.
TLM_API HRESULT PropVariantClear(PROPVARIANT* pvar);

#define STGM_READ 0x00000000u

/// The properties of a function instance, in store order.
struct IPropertyStore : IUnknown {
  STDMETHOD(GetCount)(DWORD* cProps) = 0;
  STDMETHOD(GetAt)(DWORD iProp, PROPERTYKEY* pkey) = 0;
  STDMETHOD(GetValue)(REFPROPERTYKEY key, PROPVARIANT* pv) = 0;

 protected:
  ~IPropertyStore() = default;
};

enum PropertyConstraint { QC_EQUALS = 0, QC_NOTEQUAL = 1 };

/// Callbacks of a query; the results of a synchronous Execute do not go through them.
struct IFunctionDiscoveryNotification : IUnknown {
  STDMETHOD(OnUpdate)(int enumQueryUpdateAction, ULONGLONG fdqcQueryContext, IUnknown* pIFunctionInstance) = 0;
  STDMETHOD(OnError)(HRESULT hr, ULONGLONG fdqcQueryContext, const WCHAR* pszProvider) = 0;
  STDMETHOD(OnEvent)(DWORD dwEventID, ULONGLONG fdqcQueryContext, const WCHAR* pszProvider) = 0;

 protected:
  ~IFunctionDiscoveryNotification() = default;
};

struct IFunctionInstance : IUnknown {
  STDMETHOD(OpenPropertyStore)(DWORD dwStgAccess, IPropertyStore** ppIPropertyStore) = 0;

 protected:
  ~IFunctionInstance() = default;
};

struct IFunctionInstanceCollection : IUnknown {
  STDMETHOD(GetCount)(DWORD* pdwCount) = 0;
  STDMETHOD(Item)(DWORD dwIndex, IFunctionInstance** ppIFunctionInstance) = 0;

 protected:
  ~IFunctionInstanceCollection() = default;
};

struct IFunctionInstanceCollectionQuery : IUnknown {
  STDMETHOD(AddPropertyConstraint)(REFPROPERTYKEY Key, const PROPVARIANT* pv, PropertyConstraint enumPropertyConstraint) = 0;
  /// Runs the query: S_OK with the found instances, or a failure.
  STDMETHOD(Execute)(IFunctionInstanceCollection** ppIFunctionInstanceCollection) = 0;

 protected:
  ~IFunctionInstanceCollectionQuery() = default;
};

struct IFunctionDiscovery : IUnknown {
  STDMETHOD(CreateInstanceCollectionQuery)(const WCHAR* pszCategory, const WCHAR* pszSubCategory,
                                           BOOL fIncludeAllSubCategories,
                                           IFunctionDiscoveryNotification* pIFunctionDiscoveryNotification,
                                           ULONGLONG* pfdqcQueryContext,
                                           IFunctionInstanceCollectionQuery** ppIFunctionInstanceCollectionQuery) = 0;

 protected:
  ~IFunctionDiscovery() = default;
};

#define FCTN_CATEGORY_PNP u"Provider\\Microsoft.Base.PnP"

extern const CLSID CLSID_FunctionDiscovery;  // {C72BE2EC-8E90-452C-B29A-AB8FF1C071FC}
extern const IID IID_IFunctionDiscovery;      // {4DF99B70-E148-4432-B004-4C9EEB535A5E}
extern const IID IID_IFunctionDiscoveryNotification;  // {5F6C1BA8-5330-422E-A368-572B244D3F87}
extern const PROPERTYKEY PKEY_Device_EnumeratorName;  // {A45C254E-DF1C-4EFD-8020-67D146A850E0}, 24
extern const PROPERTYKEY PKEY_PNPX_IpAddress;         // {656A3BB3-ECC0-43FD-8477-4AE0404A96CD}, 12297
extern const PROPERTYKEY PKEY_PNPX_ServiceAddress;    // {656A3BB3-ECC0-43FD-8477-4AE0404A96CD}, 4099

namespace tlm::platform {

/// A new Function Discovery object (what CoCreateInstance makes for CLSID_FunctionDiscovery).
HRESULT CreateFunctionDiscoveryObject(IUnknown** object);

}  // namespace tlm::platform
