// PhonebookEngine: the phonebook engine library tlmfpd02, loaded by absolute path, and its two
// sets of eleven entry points bound by name.
#pragma once

#include "CXString.h"
#include "PhonebookRecords.h"

/// One loaded engine. A set is there only when every slot but 2 and 3 bound; the library stays
/// loaded until the object goes.
class PhonebookEngine {
 public:
  PhonebookEngine() = default;
  ~PhonebookEngine();
  PhonebookEngine(PhonebookEngine const&) = delete;
  PhonebookEngine& operator=(PhonebookEngine const&) = delete;

  /// Loads the library at `path` and binds both sets; false for a path that is not absolute,
  /// a library that cannot be loaded, or one with neither set complete.
  bool Load(CXString const& path);
  bool IsLoaded() const { return m_hModule != nullptr; }
  void Unload();

  /// The bound sets; null when absent.
  PhonebookEntryPoints<WCHAR> const* Unicode() const { return m_bUnicodeBound ? &m_oUnicode : nullptr; }
  PhonebookEntryPoints<char> const* Ansi() const { return m_bAnsiBound ? &m_oAnsi : nullptr; }

  /// Whether a path names a file from a root (a drive, a share or "/"), never a bare name.
  static bool IsAbsolutePath(CXString const& path);

 private:
  HMODULE m_hModule = nullptr;
  PhonebookEntryPoints<WCHAR> m_oUnicode{};
  PhonebookEntryPoints<char> m_oAnsi{};
  bool m_bUnicodeBound = false;
  bool m_bAnsiBound = false;
};
