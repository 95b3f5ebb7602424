// The resource directory of a module, found through its exported symbol, and the resource search
// with the language fallback of the system.
#include "resources/ModuleResources.h"

#include <charconv>
#include <functional>
#include <string>

#include "tlmwin/SystemRoot.h"
#include "tlmwin/errors.h"
#include "tlmwin/kernel.h"
#include "tlmwin/unicode.h"

namespace tlm::platform {
namespace {

constexpr WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

bool Matches(const ResourceKey& key, const WCHAR* name, WORD id) {
  if (key.id != 0) return name == nullptr && id == key.id;
  return name != nullptr && EqualsNoCase(View16(name), key.name);
}

// How well a resource's language fits the wanted one: 0 best; the system's order of fallback.
int LanguageRank(WORD candidate, WORD wanted) {
  if (candidate == wanted) return 0;
  if (candidate == MAKELANGID(PRIMARYLANGID(wanted), SUBLANG_NEUTRAL)) return 1;
  if (PRIMARYLANGID(candidate) == PRIMARYLANGID(wanted)) return 2;
  if (candidate == MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)) return 3;
  if (PRIMARYLANGID(candidate) == LANG_NEUTRAL) return 4;
  if (candidate == kEnglishUs) return 5;
  if (PRIMARYLANGID(candidate) == LANG_ENGLISH) return 6;
  return 7;
}

}  // namespace

ResourceKey ResourceKey::From(LPCWSTR value) {
  ResourceKey key;
  if (!value) return key;
  if (IS_INTRESOURCE(value)) {
    key.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(value));
    key.valid = key.id != 0;
    return key;
  }
  std::u16string_view text = View16(value);
  if (text.size() > 1 && text[0] == u'#') {
    // "#123" names the integer id 123.
    unsigned number = 0;
    for (char16_t c : text.substr(1)) {
      if (c < u'0' || c > u'9' || number > 0xFFFF) return key;
      number = number * 10 + static_cast<unsigned>(c - u'0');
    }
    key.id = static_cast<WORD>(number);
    key.valid = number != 0 && number <= 0xFFFF;
    return key;
  }
  key.name.assign(text);
  key.valid = !text.empty();
  return key;
}

WORD UserInterfaceLanguage() {
  std::string text = HostProfile::Get("locale", "ui_language", "1033");
  unsigned value = 0;
  int base = 10;
  const char* begin = text.data();
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    begin += 2;
  }
  auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 0xFFFF) return kEnglishUs;
  return static_cast<WORD>(value);
}

ModuleResources::ModuleResources(HMODULE module) {
  DWORD saved = GetLastError();
  FARPROC symbol = GetProcAddress(module, kResourceDirectorySymbol);
  DWORD reason = GetLastError();
  SetLastError(saved);
  if (!symbol) {
    error_ = reason == ERROR_MOD_NOT_FOUND ? ERROR_MOD_NOT_FOUND : ERROR_RESOURCE_DATA_NOT_FOUND;
    return;
  }
  const EmbeddedResourceDirectory* directory = reinterpret_cast<ResourceDirectoryFunction>(reinterpret_cast<void (*)()>(symbol))();
  if (!directory || directory->magic != kResourceDirectoryMagic || directory->version != kResourceDirectoryVersion ||
      (directory->count != 0 && directory->entries == nullptr)) {
    error_ = ERROR_BAD_FORMAT;
    return;
  }
  directory_ = directory;
}

const EmbeddedResource* ModuleResources::Find(const ResourceKey& type, const ResourceKey& name, WORD language,
                                              DWORD& error) const {
  if (!directory_) {
    error = error_;
    return nullptr;
  }
  if (!type.valid || !name.valid) {
    error = !type.valid ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_RESOURCE_NAME_NOT_FOUND;
    return nullptr;
  }
  // The user-interface language is asked only when the resource exists in several languages.
  WORD wanted = language;
  bool typeSeen = false;
  const EmbeddedResource* best = nullptr;
  for (DWORD i = 0; i < directory_->count; ++i) {
    const EmbeddedResource& entry = directory_->entries[i];
    if (!Matches(type, entry.typeName, entry.typeId)) continue;
    typeSeen = true;
    if (!Matches(name, entry.name, entry.nameId)) continue;
    if (!best) {
      best = &entry;
      continue;
    }
    if (wanted == 0) wanted = UserInterfaceLanguage();
    if (LanguageRank(entry.language, wanted) < LanguageRank(best->language, wanted)) best = &entry;
  }
  if (!best) error = typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND;
  return best;
}

bool ModuleResources::Owns(const void* entry) const {
  if (!directory_ || !entry) return false;
  std::less<const void*> before;
  const void* first = directory_->entries;
  const void* end = directory_->entries + directory_->count;
  if (before(entry, first) || !before(entry, end)) return false;
  auto offset = static_cast<const char*>(entry) - static_cast<const char*>(first);
  return offset % static_cast<std::ptrdiff_t>(sizeof(EmbeddedResource)) == 0;
}

}  // namespace tlm::platform
