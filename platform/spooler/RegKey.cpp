// The spooler's registry key wrapper: typed reads and writes over the Win32 registry calls.
#include "spooler/RegKey.h"

#include <cstring>
#include <utility>

namespace tlm::platform::spooler {
namespace {

// The UTF-16 units of a value's bytes (an odd last byte is dropped).
std::u16string UnitsOf(const std::vector<BYTE>& data) {
  std::u16string text(data.size() / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * 2);
  return text;
}

// A number from a value's bytes; `fallback` unless the value is there with the type and size wanted.
template <class T>
T NumberOf(const std::optional<std::vector<BYTE>>& data, DWORD type, DWORD wanted, T fallback) {
  if (!data || type != wanted || data->size() != sizeof(T)) return fallback;
  T value{};
  std::memcpy(&value, data->data(), sizeof(T));
  return value;
}

template <class T, class Set>
LSTATUS SetEach(std::initializer_list<RegKey::Named<T>> values, Set set) {
  for (const auto& v : values)
    if (LSTATUS s = set(v.name, v.value); s != ERROR_SUCCESS) return s;
  return ERROR_SUCCESS;
}

}  // namespace

RegKey RegKey::Open(HKEY parent, const std::u16string& path) {
  RegKey key;
  key.status_ = RegOpenKeyExW(parent, path.c_str(), 0, MAXIMUM_ALLOWED, &key.key_);
  if (key.status_ != ERROR_SUCCESS) key.key_ = nullptr;
  return key;
}

RegKey RegKey::Create(HKEY parent, const std::u16string& path) {
  RegKey key;
  key.status_ = RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                &key.key_, nullptr);
  if (key.status_ != ERROR_SUCCESS) key.key_ = nullptr;
  return key;
}

RegKey::~RegKey() {
  if (key_) RegCloseKey(key_);
}

RegKey::RegKey(RegKey&& other) noexcept
    : key_(std::exchange(other.key_, nullptr)), status_(other.status_) {}

RegKey& RegKey::operator=(RegKey&& other) noexcept {
  if (this != &other) {
    if (key_) RegCloseKey(key_);
    key_ = std::exchange(other.key_, nullptr);
    status_ = other.status_;
  }
  return *this;
}

std::optional<std::vector<BYTE>> RegKey::Bytes(const char16_t* name, DWORD* type) const {
  if (!key_) return std::nullopt;
  std::vector<BYTE> data(256);
  for (int attempt = 0; attempt < 8; ++attempt) {
    DWORD size = static_cast<DWORD>(data.size());
    DWORD valueType = 0;
    LSTATUS status = RegQueryValueExW(key_, name, nullptr, &valueType, data.data(), &size);
    if (status == ERROR_SUCCESS) {
      data.resize(size);
      if (type) *type = valueType;
      return data;
    }
    if (status != ERROR_MORE_DATA) return std::nullopt;
    data.resize(size);
  }
  return std::nullopt;
}

std::u16string RegKey::String(const char16_t* name, const std::u16string& fallback) const {
  DWORD type = 0;
  auto data = Bytes(name, &type);
  if (!data || (type != REG_SZ && type != REG_EXPAND_SZ)) return fallback;
  std::u16string text = UnitsOf(*data);
  if (auto end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
  return text;
}

std::vector<std::u16string> RegKey::MultiString(const char16_t* name) const {
  DWORD type = 0;
  auto data = Bytes(name, &type);
  if (!data || type != REG_MULTI_SZ) return {};
  return SplitMultiString(UnitsOf(*data));
}

DWORD RegKey::Dword(const char16_t* name, DWORD fallback) const {
  DWORD type = 0;
  auto data = Bytes(name, &type);  // sets `type`, so it comes first
  return NumberOf(data, type, REG_DWORD, fallback);
}

ULONGLONG RegKey::Qword(const char16_t* name, ULONGLONG fallback) const {
  DWORD type = 0;
  auto data = Bytes(name, &type);  // sets `type`, so it comes first
  return NumberOf(data, type, REG_QWORD, fallback);
}

LSTATUS RegKey::SetString(const char16_t* name, const std::u16string& value) {
  return SetBytes(name, REG_SZ, value.c_str(), static_cast<DWORD>((value.size() + 1) * 2));
}

LSTATUS RegKey::SetMultiString(const char16_t* name, const std::vector<std::u16string>& values) {
  std::u16string image = JoinMultiString(values);
  return SetBytes(name, REG_MULTI_SZ, image.data(), static_cast<DWORD>(image.size() * 2));
}

LSTATUS RegKey::SetDword(const char16_t* name, DWORD value) { return SetBytes(name, REG_DWORD, &value, 4); }

LSTATUS RegKey::SetQword(const char16_t* name, ULONGLONG value) { return SetBytes(name, REG_QWORD, &value, 8); }

LSTATUS RegKey::SetBytes(const char16_t* name, DWORD type, const void* data, DWORD size) {
  if (!key_) return status_ == ERROR_SUCCESS ? ERROR_INVALID_HANDLE : status_;
  return RegSetValueExW(key_, name, 0, type, static_cast<const BYTE*>(data), size);
}

LSTATUS RegKey::Delete(const char16_t* name) {
  if (!key_) return ERROR_INVALID_HANDLE;
  return RegDeleteValueW(key_, name);
}

LSTATUS RegKey::SetStrings(std::initializer_list<Named<std::u16string>> values) {
  return SetEach(values, [this](const char16_t* name, const std::u16string& v) { return SetString(name, v); });
}

LSTATUS RegKey::SetMultiStrings(std::initializer_list<Named<std::vector<std::u16string>>> values) {
  return SetEach(values, [this](const char16_t* name, const std::vector<std::u16string>& v) {
    return SetMultiString(name, v);
  });
}

LSTATUS RegKey::SetDwords(std::initializer_list<Named<DWORD>> values) {
  return SetEach(values, [this](const char16_t* name, DWORD v) { return SetDword(name, v); });
}

LSTATUS RegKey::SetQwords(std::initializer_list<Named<ULONGLONG>> values) {
  return SetEach(values, [this](const char16_t* name, ULONGLONG v) { return SetQword(name, v); });
}

std::vector<std::u16string> RegKey::SubkeyNames() const {
  std::vector<std::u16string> names;
  if (!key_) return names;
  for (DWORD index = 0;; ++index) {
    WCHAR name[256];
    DWORD length = 256;
    if (RegEnumKeyExW(key_, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

std::vector<std::u16string> RegKey::ValueNames() const {
  std::vector<std::u16string> names;
  if (!key_) return names;
  for (DWORD index = 0;; ++index) {
    WCHAR name[16384];
    DWORD length = 16384;
    if (RegEnumValueW(key_, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

std::vector<std::u16string> SplitMultiString(const std::u16string& image) {
  std::vector<std::u16string> values;
  std::size_t start = 0;
  while (start < image.size()) {
    std::size_t end = image.find(u'\0', start);
    if (end == std::u16string::npos) end = image.size();
    if (end == start) break;
    values.push_back(image.substr(start, end - start));
    start = end + 1;
  }
  return values;
}

std::u16string JoinMultiString(const std::vector<std::u16string>& values) {
  std::u16string image;
  for (const auto& value : values) {
    image += value;
    image.push_back(u'\0');
  }
  image.push_back(u'\0');
  return image;
}

}  // namespace tlm::platform::spooler
