// ResourceLoader: loading and freeing a resource module, string resources by id, custom
// resources into byte buffers and out to files.
#include "ResourceLoader.h"

#include <algorithm>
#include <cstring>

#include "ActivationContext.h"
#include "SimpleFile.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/resources.h"

ResourceLoader::ResourceLoader() : m_hModule(nullptr), m_bOwned(false) {}

ResourceLoader::ResourceLoader(HINSTANCE module) : m_hModule(module), m_bOwned(false) {}

ResourceLoader::~ResourceLoader() { Unload(); }

ResourceLoader::ResourceLoader(ResourceLoader const& other) : m_hModule(other.m_hModule), m_bOwned(false) {}

ResourceLoader& ResourceLoader::operator=(ResourceLoader const& other) {
  if (this != &other) {
    Unload();
    m_hModule = other.m_hModule;
    m_bOwned = false;
  }
  return *this;
}

ResourceLoader::ResourceLoader(ResourceLoader&& other) noexcept : m_hModule(other.m_hModule), m_bOwned(other.m_bOwned) {
  other.m_hModule = nullptr;
  other.m_bOwned = false;
}

ResourceLoader& ResourceLoader::operator=(ResourceLoader&& other) noexcept {
  if (this != &other) {
    Unload();
    m_hModule = other.m_hModule;
    m_bOwned = other.m_bOwned;
    other.m_hModule = nullptr;
    other.m_bOwned = false;
  }
  return *this;
}

bool ResourceLoader::LoadDll(CXString const& path) {
  if (m_hModule) return false;
  HMODULE module = nullptr;
  TlmbaseActivationScope scope;
  if (scope.IsActive()) module = ::LoadLibraryW(static_cast<LPCWSTR>(path));
  if (!module) return false;
  m_hModule = module;
  m_bOwned = true;
  return true;
}

void ResourceLoader::Unload() {
  if (m_hModule && m_bOwned) ::FreeLibrary(m_hModule);
  m_hModule = nullptr;
  m_bOwned = false;
}

CXString ResourceLoader::LoadStringW(UINT id) const {
  CXString text;
  if (m_hModule) text.LoadStringW(m_hModule, id);  // without a module there is no text
  return text;
}

HRESULT ResourceLoader::LoadStringW(UINT id, LPWSTR buffer, UINT sizeInBytes) const {
  if (!buffer || sizeInBytes < 2) return E_INVALIDARG;
  CXString text = LoadStringW(id);
  std::size_t room = sizeInBytes / 2 - 1;
  std::size_t length = static_cast<std::size_t>(text.GetLength());
  std::size_t copied = std::min(room, length);
  if (copied) std::memcpy(buffer, static_cast<LPCWSTR>(text), copied * sizeof(WCHAR));
  buffer[copied] = 0;
  return copied < length ? STRSAFE_E_INSUFFICIENT_BUFFER : S_OK;
}

HRESULT ResourceLoader::LoadCustomResource(LPCWSTR name, LPCWSTR type, ByteBuffer& out, bool) const {
  if (!m_hModule) return E_FAIL;
  HRSRC found = ::FindResourceW(m_hModule, name, type);
  if (!found) return E_FAIL;
  HGLOBAL loaded = ::LoadResource(m_hModule, found);
  if (!loaded) return E_FAIL;
  DWORD size = ::SizeofResource(m_hModule, found);
  void const* bytes = ::LockResource(loaded);
  if (!bytes && size) return E_FAIL;
  out.setWithLpbyte(static_cast<BYTE const*>(bytes), size);
  return S_OK;
}

HRESULT ResourceLoader::LoadCustomResource(UINT id, LPCWSTR type, ByteBuffer& out, bool flag) const {
  return LoadCustomResource(MAKEINTRESOURCEW(id & 0xFFFFu), type, out, flag);
}

HRESULT ResourceLoader::UnpackCustomResourceToFile(UINT id, CXString const& type, CXString const& targetPath,
                                                   bool flag) const {
  ByteBuffer bytes;
  if (LoadCustomResource(id, static_cast<LPCWSTR>(type), bytes, flag) != S_OK) return E_FAIL;
  SimpleFile file(targetPath, SimpleFile::ENCODING_AS_STORED);
  file.WriteTheFile(bytes, SimpleFile::KEEP_ATTRIBUTES);
  return S_OK;
}
