// CActiveDirectoryServer: loading "ActiveDS.dll", binding the domain's root and the search
// interface, with COM joined and left in balance.
#include "CActiveDirectoryServer.h"

#include <algorithm>

#include "tlmwin/com.h"
#include "tlmwin/kernel.h"
#include "tlmwin/unicode.h"

namespace {

template <typename Function>
Function Bind(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

}  // namespace

CActiveDirectoryServer::CActiveDirectoryServer() = default;

CActiveDirectoryServer::CActiveDirectoryServer(LPCWSTR directoryPath)
    : m_directoryPath(tlm::platform::View16(directoryPath)) {}

CActiveDirectoryServer::CActiveDirectoryServer(LPCWSTR directoryPath, LPCWSTR userName, LPCWSTR password)
    : m_directoryPath(tlm::platform::View16(directoryPath)) {
  if (userName) m_userName = std::u16string(tlm::platform::View16(userName));
  if (password) m_password = std::u16string(tlm::platform::View16(password));
}

CActiveDirectoryServer::~CActiveDirectoryServer() {
  if (m_search) m_search->Release();
  if (m_password) std::fill(m_password->begin(), m_password->end(), u'\0');
  ReleaseLibrary();
}

void CActiveDirectoryServer::ReleaseLibrary() {
  if (m_library) FreeLibrary(m_library);
  m_library = nullptr;
  m_openObject = nullptr;
  m_freeMemory = nullptr;
  // Only a successful join is balanced; a thread already in the other apartment kind stays as it was.
  if (m_comJoined) CoUninitialize();
  m_comJoined = false;
}

void CActiveDirectoryServer::LogError(LPCWSTR) const {}

HRESULT CActiveDirectoryServer::CallADsOpenObject(LPCWSTR path, LPCWSTR user, LPCWSTR password, DWORD flags,
                                                  REFIID riid, void** object) {
  if (!m_openObject) return E_FAIL;
  return m_openObject(path, user, password, flags, riid, object);
}

int CActiveDirectoryServer::CallFreeADsMem(void* memory) { return m_freeMemory ? m_freeMemory(memory) : 0; }

HRESULT CActiveDirectoryServer::Init() {
  if (m_search) return m_lastHresult;
  if (!m_library) {
    m_comJoined = SUCCEEDED(CoInitialize(nullptr));
    m_library = LoadLibraryW(u"ActiveDS.dll");
    if (m_library) {
      m_openObject = Bind<ADsOpenObjectFunction>(m_library, "ADsOpenObject");
      m_freeMemory = Bind<FreeADsMemFunction>(m_library, "FreeADsMem");
    }
    if (!m_openObject || !m_freeMemory) {
      ReleaseLibrary();
      m_adsiLoadError = true;
      m_lastHresult = E_FAIL;
      return m_lastHresult;
    }
  }
  if (m_directoryPath.empty()) {
    IADs* root = nullptr;
    m_lastHresult = CallADsOpenObject(u"LDAP://rootDSE", nullptr, nullptr, ADS_SECURE_AUTHENTICATION, IID_IADs,
                                      reinterpret_cast<void**>(&root));
    if (SUCCEEDED(m_lastHresult)) {
      VARIANT context;
      VariantInit(&context);
      BSTR name = SysAllocString(u"defaultNamingContext");
      m_lastHresult = root->Get(name, &context);
      SysFreeString(name);
      if (SUCCEEDED(m_lastHresult) && context.vt == VT_BSTR && context.bstrVal)
        m_directoryPath = u"LDAP://" + std::u16string(tlm::platform::View16(context.bstrVal));
      VariantClear(&context);
      root->Release();
    }
    if (m_directoryPath.empty()) {
      if (SUCCEEDED(m_lastHresult)) m_lastHresult = E_FAIL;
      m_serverOpenFailed = true;
      return m_lastHresult;
    }
  }
  m_lastHresult = CallADsOpenObject(m_directoryPath.c_str(), UserName(), Password(), ADS_SECURE_AUTHENTICATION,
                                    IID_IDirectorySearch, reinterpret_cast<void**>(&m_search));
  if (FAILED(m_lastHresult)) {
    m_search = nullptr;
    m_serverOpenFailed = true;
  }
  return m_lastHresult;
}

IDirectorySearch* CActiveDirectoryServer::OpenDirectorySearchObjForDN(LPCWSTR distinguishedName) {
  if (!distinguishedName) return nullptr;
  std::size_t slash = m_directoryPath.rfind(u'/');
  if (slash == std::u16string::npos) return nullptr;
  std::u16string path = m_directoryPath.substr(0, slash + 1) + std::u16string(tlm::platform::View16(distinguishedName));
  IDirectorySearch* search = nullptr;
  m_lastHresult = CallADsOpenObject(path.c_str(), UserName(), Password(), ADS_SECURE_AUTHENTICATION,
                                    IID_IDirectorySearch, reinterpret_cast<void**>(&search));
  return SUCCEEDED(m_lastHresult) ? search : nullptr;
}
