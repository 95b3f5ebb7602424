// MicrosoftCabinetLibrary: loading the cabinet library at run time and looking up its entry points.
#include "MicrosoftCabinetLibrary.h"

#include "CompressionThrow.h"
#include "tlmwin/kernel.h"

MicrosoftCabinetLibrary::FciCreatePfn MicrosoftCabinetLibrary::m_spfnFCICreate = nullptr;
MicrosoftCabinetLibrary::FciAddFilePfn MicrosoftCabinetLibrary::m_spfnFCIAddFile = nullptr;
MicrosoftCabinetLibrary::FciFlushCabinetPfn MicrosoftCabinetLibrary::m_spfnFCIFlushCabinet = nullptr;
MicrosoftCabinetLibrary::FciFlushFolderPfn MicrosoftCabinetLibrary::m_spfnFCIFlushFolder = nullptr;
MicrosoftCabinetLibrary::FciDestroyPfn MicrosoftCabinetLibrary::m_spfnFCIDestroy = nullptr;
MicrosoftCabinetLibrary::FdiCreatePfn MicrosoftCabinetLibrary::m_spfnFDICreate = nullptr;
MicrosoftCabinetLibrary::FdiIsCabinetPfn MicrosoftCabinetLibrary::m_spfnFDIIsCabinet = nullptr;
MicrosoftCabinetLibrary::FdiCopyPfn MicrosoftCabinetLibrary::m_spfnFDICopy = nullptr;
MicrosoftCabinetLibrary::FdiDestroyPfn MicrosoftCabinetLibrary::m_spfnFDIDestroy = nullptr;

namespace {

template <class Pfn>
bool Bind(HMODULE module, char const* name, Pfn& target) {
  FARPROC found = GetProcAddress(module, name);
  if (!found) return false;
  target = reinterpret_cast<Pfn>(reinterpret_cast<void (*)()>(found));
  return true;
}

}  // namespace

MicrosoftCabinetLibrary::MicrosoftCabinetLibrary() {
  m_module = LoadLibraryW(u"cabinet.dll");
  if (!m_module) TLM_COMPRESSION_THROW(ExceptionCabinetLibraryConstructionFailure, u"MicrosoftCabinetLibrary");
  bool bound = Bind(m_module, "FCICreate", m_spfnFCICreate) && Bind(m_module, "FCIAddFile", m_spfnFCIAddFile) &&
               Bind(m_module, "FCIFlushCabinet", m_spfnFCIFlushCabinet) &&
               Bind(m_module, "FCIFlushFolder", m_spfnFCIFlushFolder) && Bind(m_module, "FCIDestroy", m_spfnFCIDestroy) &&
               Bind(m_module, "FDICreate", m_spfnFDICreate) && Bind(m_module, "FDIIsCabinet", m_spfnFDIIsCabinet) &&
               Bind(m_module, "FDICopy", m_spfnFDICopy) && Bind(m_module, "FDIDestroy", m_spfnFDIDestroy);
  if (!bound) {
    FreeLibrary(m_module);
    m_module = nullptr;
    TLM_COMPRESSION_THROW(ExceptionCabinetLibraryConstructionFailure, u"MicrosoftCabinetLibrary");
  }
}

MicrosoftCabinetLibrary::~MicrosoftCabinetLibrary() {
  if (m_module) FreeLibrary(m_module);
}
