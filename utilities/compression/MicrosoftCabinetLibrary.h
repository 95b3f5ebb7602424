// MicrosoftCabinetLibrary: a run-time binding of the cabinet library's nine entry points.
#pragma once

#include "tlmwin/cabinet.h"
#include "tlmwin/types.h"

/// Loads "cabinet.dll" and binds FCI and FDI by name; the entry points are shared by all instances.
class MicrosoftCabinetLibrary {
 public:
  using FciCreatePfn = decltype(&FCICreate);
  using FciAddFilePfn = decltype(&FCIAddFile);
  using FciFlushCabinetPfn = decltype(&FCIFlushCabinet);
  using FciFlushFolderPfn = decltype(&FCIFlushFolder);
  using FciDestroyPfn = decltype(&FCIDestroy);
  using FdiCreatePfn = decltype(&FDICreate);
  using FdiIsCabinetPfn = decltype(&FDIIsCabinet);
  using FdiCopyPfn = decltype(&FDICopy);
  using FdiDestroyPfn = decltype(&FDIDestroy);

  /// Loads and binds; raises ExceptionCabinetLibraryConstructionFailure when the library or a
  /// name is missing (the library is then freed).
  MicrosoftCabinetLibrary();
  /// Frees the library.
  ~MicrosoftCabinetLibrary();
  MicrosoftCabinetLibrary(MicrosoftCabinetLibrary const&) = delete;
  MicrosoftCabinetLibrary& operator=(MicrosoftCabinetLibrary const&) = delete;

  static FciCreatePfn GetFciCreatePfn() { return m_spfnFCICreate; }
  static FciAddFilePfn GetFciAddFilePfn() { return m_spfnFCIAddFile; }
  static FciFlushCabinetPfn GetFciFlushCabinetPfn() { return m_spfnFCIFlushCabinet; }
  static FciFlushFolderPfn GetFciFlushFolderPfn() { return m_spfnFCIFlushFolder; }
  static FciDestroyPfn GetFciDestroyPfn() { return m_spfnFCIDestroy; }
  static FdiCreatePfn GetFdiCreatePfn() { return m_spfnFDICreate; }
  static FdiIsCabinetPfn GetFdiIsCabinetPfn() { return m_spfnFDIIsCabinet; }
  static FdiCopyPfn GetFdiCopyPfn() { return m_spfnFDICopy; }
  static FdiDestroyPfn GetFdiDestroyPfn() { return m_spfnFDIDestroy; }

 private:
  HMODULE m_module = nullptr;

  static FciCreatePfn m_spfnFCICreate;
  static FciAddFilePfn m_spfnFCIAddFile;
  static FciFlushCabinetPfn m_spfnFCIFlushCabinet;
  static FciFlushFolderPfn m_spfnFCIFlushFolder;
  static FciDestroyPfn m_spfnFCIDestroy;
  static FdiCreatePfn m_spfnFDICreate;
  static FdiIsCabinetPfn m_spfnFDIIsCabinet;
  static FdiCopyPfn m_spfnFDICopy;
  static FdiDestroyPfn m_spfnFDIDestroy;
};
