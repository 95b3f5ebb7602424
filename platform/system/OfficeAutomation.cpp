// Office automation: the running instances that the host supplies through SetOfficeAutomation,
// the program ids they answer to and the running-object lookup over them.
#include "tlmwin/officeautomation.h"

#include <mutex>
#include <string>
#include <vector>

#include "tlmwin/unicode.h"

const IID IID_NULL = {0x00000000, 0x0000, 0x0000, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};

namespace {

// One supplied application: its program id (lower case), its class id and the instance.
struct RunningApplication {
  std::u16string progId;
  CLSID clsid;
  IUnknown* instance;
};

std::mutex g_lock;
std::vector<RunningApplication>& Applications() {
  static std::vector<RunningApplication> applications;
  return applications;
}

// Program ids are compared without case: they are kept and looked up in lower case.
std::u16string Lower(const WCHAR* text) { return tlm::platform::Downcase(tlm::platform::View16(text)); }

// A class id of the layer's own made from the program id (FNV-1a of its code units), so that
// one program id always gives the same class id.
CLSID ClassIdOf(std::u16string const& progId) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (char16_t unit : progId) {
    hash ^= unit;
    hash *= 0x100000001b3ull;
  }
  CLSID clsid{};
  clsid.Data1 = static_cast<DWORD>(hash >> 32);
  clsid.Data2 = static_cast<WORD>(hash >> 16);
  clsid.Data3 = static_cast<WORD>(hash);
  const unsigned char tail[8] = {0x80, 0x00, 'T', 'L', 'M', 'O', 'F', 'C'};
  for (int i = 0; i < 8; ++i) clsid.Data4[i] = tail[i];
  return clsid;
}

}  // namespace

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
  if (!lpszProgID || !lpclsid) return E_INVALIDARG;
  std::u16string progId = Lower(lpszProgID);
  std::lock_guard<std::mutex> guard(g_lock);
  for (RunningApplication const& application : Applications()) {
    if (application.progId == progId) {
      *lpclsid = application.clsid;
      return S_OK;
    }
  }
  return CO_E_CLASSSTRING;
}

HRESULT GetActiveObject(REFCLSID rclsid, void*, IUnknown** ppunk) {
  if (!ppunk) return E_INVALIDARG;
  *ppunk = nullptr;
  std::lock_guard<std::mutex> guard(g_lock);
  for (RunningApplication const& application : Applications()) {
    if (application.clsid == rclsid) {
      application.instance->AddRef();
      *ppunk = application.instance;
      return S_OK;
    }
  }
  return MK_E_UNAVAILABLE;
}

namespace tlm::platform {

void SetOfficeAutomation(const WCHAR* progId, IUnknown* application) {
  if (!progId) return;
  std::u16string key = Lower(progId);
  IUnknown* previous = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    std::vector<RunningApplication>& applications = Applications();
    for (auto it = applications.begin(); it != applications.end(); ++it) {
      if (it->progId == key) {
        previous = it->instance;
        applications.erase(it);
        break;
      }
    }
    if (application) {
      application->AddRef();
      applications.push_back({key, ClassIdOf(key), application});
    }
  }
  // Released outside the lock: the instance's destructor may call back into the layer.
  if (previous) previous->Release();
}

}  // namespace tlm::platform
