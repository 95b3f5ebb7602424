// CabDecompressionContext: the FDI call sequence for one cabinet and the answers to its callbacks.
#include "CabDecompressionContext.h"

#include "CompressionThrow.h"

namespace {

constexpr int kNameSize = 256;
constexpr int kOpenForReading = 0x8020;   // binary, sequential, read-only
constexpr int kOpenForWriting = 0x8121;   // binary, create, sequential, write-only
constexpr int kWritePermission = 0x0180;  // read and write permission

}  // namespace

CabDecompressionContext::CabDecompressionContext(CabAbstractFile& input, CabAbstractFile& output)
    : CabContext(input, output) {}

CabDecompressionContext::~CabDecompressionContext() {
  if (m_hfdi) CloseCabinetContext(false);
}

void CabDecompressionContext::DecompressSourceFile() {
  OpenCabinetContext();
  ValidateCabinet();
  DecompressCabinetFile();
  CloseCabinetContext(true);
}

void CabDecompressionContext::OpenCabinetContext() {
  m_hfdi = FDICreate(sfnAllocCallback, sfnFreeCallback, sfnFdiOpenCallback, sfnFdiReadCallback, sfnFdiWriteCallback,
                     sfnFdiCloseCallback, sfnFdiSeekCallback, cpu80386, &m_erf);
  if (!m_hfdi) TLM_COMPRESSION_THROW(ExceptionCompression, u"CabDecompressionContext::OpenCabinetContext");
  m_errorText.Empty();
}

void CabDecompressionContext::ValidateCabinet() {
  int error = 0;
  std::int64_t handle = m_input.OpenCabFile(kOpenForReading, 0, error);
  if (handle == -1) TLM_COMPRESSION_THROW(ExceptionFileOperationCompression, u"CabDecompressionContext::ValidateCabinet");
  FDICABINETINFO info{};
  BOOL isCabinet = FDIIsCabinet(m_hfdi, static_cast<INT_PTR>(handle), &info);
  int closed = m_input.CloseCabFile(handle, error);
  if (!isCabinet) TLM_COMPRESSION_THROW(ExceptionCompression, u"CabDecompressionContext::ValidateCabinet");
  if (closed == -1) TLM_COMPRESSION_THROW(ExceptionFileOperationCompression, u"CabDecompressionContext::ValidateCabinet");
  m_errorText.Empty();
}

void CabDecompressionContext::DecompressCabinetFile() {
  char name[kNameSize];
  char path[kNameSize];
  GetNameWithoutPathFromFileObject(m_input, name, kNameSize, m_errorText);
  GetPathFromFileObject(m_input, path, kNameSize, m_errorText);
  if (!FDICopy(m_hfdi, name, path, 0, sfnFdiNotifyCallback, nullptr, this)) {
    TLM_COMPRESSION_THROW(ExceptionCompression, u"CabDecompressionContext::DecompressCabinetFile");
  }
  m_errorText.Empty();
}

void CabDecompressionContext::CloseCabinetContext(bool raise) {
  HFDI handle = m_hfdi;
  m_hfdi = nullptr;
  if (!FDIDestroy(handle) && raise) {
    TLM_COMPRESSION_THROW(ExceptionCompression, u"CabDecompressionContext::CloseCabinetContext");
  }
  if (raise) m_errorText.Empty();
}

CXString CabDecompressionContext::CreateDisplayStringFromOperationError(int code) {
  switch (code) {
    case 0: return CXString(u"FDIERROR_NONE (No error)");
    case 1: return CXString(u"FDIERROR_CABINET_NOT_FOUND (Cabinet not found)");
    case 2: return CXString(u"FDIERROR_NOT_A_CABINET (Cabinet file does not have the correct format)");
    case 3: return CXString(u"FDIERROR_UNKNOWN_CABINET_VERSION (Cabinet file has an unknown version number)");
    case 4: return CXString(u"FDIERROR_CORRUPT_CABINET (Cabinet file is corrupt)");
    case 5: return CXString(u"FDIERROR_ALLOC_FAIL (Could not allocate enough memory)");
    case 6: return CXString(u"FDIERROR_BAD_COMPR_TYPE (Unknown compression type in a cabinet folder)");
    case 7: return CXString(u"FDIERROR_MDI_FAIL (Failure decompressing data from a cabinet file)");
    case 8: return CXString(u"FDIERROR_TARGET_FILE (Failure writing to target file)");
    case 9: return CXString(u"FDIERROR_RESERVE_MISMATCH (Cabinets in a set do not have the same RESERVE sizes)");
    case 10: return CXString(u"FDIERROR_WRONG_CABINET (Cabinet returned on fdintNEXT_CABINET is incorrect)");
    case 11: return CXString(u"FDIERROR_USER_ABORT (FDI aborted)");
    default: return CXString(u"Unknown FDIERROR_XXX value");
  }
}

INT_PTR CabDecompressionContext::DoFdiNotify(FDINOTIFICATIONTYPE type, PFDINOTIFICATION notification) {
  switch (type) {
    case fdintPARTIAL_FILE:
    case fdintNEXT_CABINET:
      return -1;
    case fdintCOPY_FILE: {
      CabAbstractFile* file = m_manager.FindCabAbstractFile(notification->psz1);
      // Only the registered output receives bytes; any other entry is skipped.
      if (!file || file != &m_output) return 0;
      int error = 0;
      return static_cast<INT_PTR>(file->OpenCabFile(kOpenForWriting, kWritePermission, error));
    }
    case fdintCLOSE_FILE_INFO: {
      CabAbstractFile* file = m_manager.FindCabAbstractFile(static_cast<std::int64_t>(notification->hf));
      if (!file) return FALSE;
      int error = 0;
      return file->CloseCabFile(notification->hf, error) == 0;
    }
    default:
      return 0;
  }
}

INT_PTR CabDecompressionContext::sfnFdiOpenCallback(char* file, int flags, int mode) {
  return Guarded<INT_PTR>(-1, [&] {
    CabFileObjectManager manager;
    CabFileAgent agent = manager.GetCabAbstractFile(file, nullptr);
    int error = 0;
    return static_cast<INT_PTR>(agent->OpenCabFile(flags, mode, error));
  });
}

UINT CabDecompressionContext::sfnFdiReadCallback(INT_PTR handle, void* memory, UINT count) {
  return Guarded(static_cast<UINT>(-1), [&] {
    CabFileObjectManager manager;
    CabFileAgent agent = manager.GetCabAbstractFile(static_cast<std::int64_t>(handle), nullptr);
    int error = 0;
    return agent->ReadCabFile(handle, memory, count, error);
  });
}

UINT CabDecompressionContext::sfnFdiWriteCallback(INT_PTR handle, void* memory, UINT count) {
  return Guarded(static_cast<UINT>(-1), [&] {
    CabFileObjectManager manager;
    CabFileAgent agent = manager.GetCabAbstractFile(static_cast<std::int64_t>(handle), nullptr);
    int error = 0;
    return agent->WriteCabFile(handle, memory, count, error);
  });
}

int CabDecompressionContext::sfnFdiCloseCallback(INT_PTR handle) {
  if (handle == -1) return -1;
  return Guarded(-1, [&] {
    CabFileObjectManager manager;
    CabFileAgent agent = manager.GetCabAbstractFile(static_cast<std::int64_t>(handle), nullptr);
    int error = 0;
    return agent->CloseCabFile(handle, error);
  });
}

LONG CabDecompressionContext::sfnFdiSeekCallback(INT_PTR handle, LONG distance, int origin) {
  return Guarded<LONG>(-1, [&] {
    CabFileObjectManager manager;
    CabFileAgent agent = manager.GetCabAbstractFile(static_cast<std::int64_t>(handle), nullptr);
    int error = 0;
    return agent->SeekCabFile(handle, distance, origin, error);
  });
}

INT_PTR CabDecompressionContext::sfnFdiNotifyCallback(FDINOTIFICATIONTYPE type, PFDINOTIFICATION notification) {
  return Guarded<INT_PTR>(-1, [&] {
    return static_cast<CabDecompressionContext*>(notification->pv)->DoFdiNotify(type, notification);
  });
}
