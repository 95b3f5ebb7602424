// The exports of ActiveDS.dll: ADsOpenObject binds a directory object by its "LDAP://" path;
// FreeADsMem frees what the library handed out.
#include <cstdlib>

#include "ldap/activeds/DirectoryObject.h"
#include "tlmwin/errors.h"
#include "tlmwin/unicode.h"

using tlm::platform::adsi::AdsPath;
using tlm::platform::adsi::DirectoryObject;

/// Binds the object of `lpszPathName` with the given credentials (none: as dwReserved's
/// ADS_SECURE_AUTHENTICATION says, the logged-on user's bind) and answers the asked interface.
extern "C" __attribute__((visibility("default"))) HRESULT ADsOpenObject(LPCWSTR lpszPathName, LPCWSTR lpszUserName,
                                                                        LPCWSTR lpszPassword, DWORD dwReserved,
                                                                        REFIID riid, void** ppObject) {
  if (!ppObject) return E_POINTER;
  *ppObject = nullptr;
  if (!lpszPathName) return E_ADS_BAD_PATHNAME;
  try {
    auto path = AdsPath::Parse(tlm::platform::View16(lpszPathName));
    if (!path) return E_ADS_BAD_PATHNAME;
    DirectoryObject* object = nullptr;
    HRESULT hr = DirectoryObject::Open(*path, lpszUserName, lpszPassword, dwReserved, &object);
    if (FAILED(hr)) return hr;
    hr = object->QueryInterface(riid, ppObject);
    object->Release();
    return hr;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

/// Frees a block of the library (column names).
extern "C" __attribute__((visibility("default"))) BOOL FreeADsMem(LPVOID pMem) {
  std::free(pMem);
  return TRUE;
}
