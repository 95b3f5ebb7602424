// FindResourceW and its companions, and LoadStringW over the string-table blocks of a module.
#include <algorithm>
#include <cstring>

#include "resources/ModuleResources.h"
#include "tlmwin/errors.h"
#include "tlmwin/resources.h"

using tlm::platform::EmbeddedResource;
using tlm::platform::ModuleResources;
using tlm::platform::ResourceKey;

namespace {

constexpr WORD kStringType = 6;

HRSRC Find(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
  ResourceKey typeKey = ResourceKey::From(type);
  ResourceKey nameKey = ResourceKey::From(name);
  if (!typeKey.valid || !nameKey.valid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ModuleResources resources(module);
  DWORD error = resources.Error();
  const EmbeddedResource* entry = resources.Find(typeKey, nameKey, language, error);
  if (!entry) {
    SetLastError(error);
    return nullptr;
  }
  return reinterpret_cast<HRSRC>(const_cast<EmbeddedResource*>(entry));
}

// The entry behind an HRSRC of `module`; null with the last error set when it is not one of its.
const EmbeddedResource* EntryOf(HMODULE module, HRSRC resource) {
  ModuleResources resources(module);
  if (!resources.Owns(resource)) {
    SetLastError(resources.Valid() ? ERROR_RESOURCE_DATA_NOT_FOUND : resources.Error());
    return nullptr;
  }
  return reinterpret_cast<const EmbeddedResource*>(resource);
}

// String `index` (0 to 15) of a string-table block: its characters and length; false when the
// slot is empty or the block is cut short.
bool StringOfBlock(const EmbeddedResource& block, unsigned index, const WCHAR*& text, WORD& length) {
  const auto* units = static_cast<const WCHAR*>(block.data);
  const std::size_t count = block.size / sizeof(WCHAR);
  std::size_t at = 0;
  for (unsigned slot = 0; slot <= index; ++slot) {
    if (at >= count) return false;
    WORD size = units[at];
    if (size > count - at - 1) return false;
    if (slot == index) {
      text = units + at + 1;
      length = size;
      return size != 0;
    }
    at += 1 + size;
  }
  return false;
}

}  // namespace

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) { return Find(hModule, lpType, lpName, 0); }

HRSRC FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage) {
  return Find(hModule, lpType, lpName, wLanguage);
}

HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo) {
  const EmbeddedResource* entry = EntryOf(hModule, hResInfo);
  return entry ? const_cast<void*>(entry->data) : nullptr;
}

DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo) {
  const EmbeddedResource* entry = EntryOf(hModule, hResInfo);
  return entry ? entry->size : 0;
}

LPVOID LockResource(HGLOBAL hResData) { return hResData; }

BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // As the system does, only the low 16 bits of the id count: 16 strings a block.
  const WORD id = static_cast<WORD>(uID & 0xFFFFu);
  const WCHAR* text = nullptr;
  WORD length = 0;
  HRSRC found = Find(hInstance, MAKEINTRESOURCEW(kStringType), MAKEINTRESOURCEW((id >> 4) + 1), 0);
  if (!found || !StringOfBlock(*reinterpret_cast<const EmbeddedResource*>(found), id & 15u, text, length)) {
    if (found) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    if (cchBufferMax > 0) lpBuffer[0] = 0;
    return 0;
  }
  if (cchBufferMax == 0) {
    // The caller's buffer is a pointer variable that receives the text in the module.
    std::memcpy(lpBuffer, &text, sizeof text);
    return length;
  }
  const int copied = std::min<int>(length, cchBufferMax - 1);
  std::memcpy(lpBuffer, text, static_cast<std::size_t>(copied) * sizeof(WCHAR));
  lpBuffer[copied] = 0;
  return copied;
}
