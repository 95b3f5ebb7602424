// ResourceLoader: one module that holds resources (a text library it loads itself, or a module
// the caller already has), with its string and custom resources.
#pragma once

#include "ByteBuffer.h"
#include "CXString.h"
#include "tlmwin/types.h"

/// Wraps one resource module. A module this object loaded is freed when it goes; a module given
/// to the constructor never is. Copies never own the module (they share it with the original,
/// which must outlive them); a move hands the ownership over.
class ResourceLoader {
 public:
  /// No module.
  ResourceLoader();
  /// Wraps a module the caller keeps.
  explicit ResourceLoader(HINSTANCE module);
  ~ResourceLoader();
  ResourceLoader(ResourceLoader const& other);
  ResourceLoader& operator=(ResourceLoader const& other);
  ResourceLoader(ResourceLoader&& other) noexcept;
  ResourceLoader& operator=(ResourceLoader&& other) noexcept;

  /// Loads the library at `path` (inside tlmbase's activation context) when no module is held
  /// yet; false when one is held or the load fails.
  bool LoadDll(CXString const& path);
  /// Frees a module this object loaded and forgets it; a given module is only forgotten.
  void Unload();
  /// The wrapped module, or null.
  HINSTANCE GetInstance() const { return m_hModule; }
  /// Whether this object frees the module when it goes.
  bool IsOwned() const { return m_bOwned; }

  /// The string resource `id`, of any length; empty when it is missing or no module is held.
  CXString LoadStringW(UINT id) const;
  /// Copies the string resource into `buffer` of `sizeInBytes` bytes, always terminated:
  /// E_INVALIDARG under 2 bytes, STRSAFE_E_INSUFFICIENT_BUFFER when the text was cut, else S_OK.
  HRESULT LoadStringW(UINT id, LPWSTR buffer, UINT sizeInBytes) const;
  /// Copies the bytes of the resource `name` (text or MAKEINTRESOURCEW id) of `type` into `out`;
  /// E_FAIL when it is missing or cannot be loaded. The flag has no effect.
  HRESULT LoadCustomResource(LPCWSTR name, LPCWSTR type, ByteBuffer& out, bool flag) const;
  /// The same with an integer id, of which the low 16 bits are used.
  HRESULT LoadCustomResource(UINT id, LPCWSTR type, ByteBuffer& out, bool flag) const;
  /// Writes the resource's bytes as the whole content of `targetPath`; E_FAIL when the resource
  /// is missing. Failures of the write are raised as SimpleFile raises them.
  HRESULT UnpackCustomResourceToFile(UINT id, CXString const& type, CXString const& targetPath, bool flag) const;

 private:
  HINSTANCE m_hModule;
  bool m_bOwned;
};
