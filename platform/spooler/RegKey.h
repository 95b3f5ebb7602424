// A registry key owned for a scope, with the typed reads and writes the spooler's records use.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "tlmwin/errors.h"
#include "tlmwin/registry.h"

namespace tlm::platform::spooler {

/// An open registry key; closed when the object goes. A failed open leaves it invalid with the
/// registry's status in `Status()`.
class RegKey {
 public:
  RegKey() = default;
  /// Opens `path` below `parent` with every right the caller has on it: reading, and writing
  /// where the caller may change the key.
  static RegKey Open(HKEY parent, const std::u16string& path);
  /// Opens `path` below `parent`, creating it and the keys above it where missing.
  static RegKey Create(HKEY parent, const std::u16string& path);
  ~RegKey();
  RegKey(RegKey&& other) noexcept;
  RegKey& operator=(RegKey&& other) noexcept;
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  bool Valid() const { return key_ != nullptr; }
  LSTATUS Status() const { return status_; }
  HKEY Get() const { return key_; }

  /// A text value (REG_SZ or REG_EXPAND_SZ), without its terminator; `fallback` when missing.
  std::u16string String(const char16_t* name, const std::u16string& fallback = {}) const;
  /// A REG_MULTI_SZ value as its list of texts.
  std::vector<std::u16string> MultiString(const char16_t* name) const;
  /// A REG_DWORD value; `fallback` when missing or of another type.
  DWORD Dword(const char16_t* name, DWORD fallback = 0) const;
  /// A REG_QWORD value; `fallback` when missing or of another type.
  ULONGLONG Qword(const char16_t* name, ULONGLONG fallback = 0) const;
  /// The bytes of a value of any type; nothing when missing.
  std::optional<std::vector<BYTE>> Bytes(const char16_t* name, DWORD* type = nullptr) const;

  LSTATUS SetString(const char16_t* name, const std::u16string& value);
  LSTATUS SetMultiString(const char16_t* name, const std::vector<std::u16string>& values);
  LSTATUS SetDword(const char16_t* name, DWORD value);
  LSTATUS SetQword(const char16_t* name, ULONGLONG value);
  LSTATUS SetBytes(const char16_t* name, DWORD type, const void* data, DWORD size);
  LSTATUS Delete(const char16_t* name);

  /// A value to write: its name and what it holds.
  template <class T>
  struct Named {
    const char16_t* name;
    const T& value;
  };
  /// Writes the values in order; the first failing status, else ERROR_SUCCESS.
  LSTATUS SetStrings(std::initializer_list<Named<std::u16string>> values);
  LSTATUS SetMultiStrings(std::initializer_list<Named<std::vector<std::u16string>>> values);
  LSTATUS SetDwords(std::initializer_list<Named<DWORD>> values);
  LSTATUS SetQwords(std::initializer_list<Named<ULONGLONG>> values);

  /// Names of the subkeys, in the registry's order.
  std::vector<std::u16string> SubkeyNames() const;
  /// Names of the values, in the registry's order.
  std::vector<std::u16string> ValueNames() const;

 private:
  HKEY key_ = nullptr;
  LSTATUS status_ = ERROR_FILE_NOT_FOUND;
};

/// The texts of a REG_MULTI_SZ byte image; empty entries end the list.
std::vector<std::u16string> SplitMultiString(const std::u16string& image);
/// The REG_MULTI_SZ image of a list: each text with its terminator, and one more terminator.
std::u16string JoinMultiString(const std::vector<std::u16string>& values);

}  // namespace tlm::platform::spooler
