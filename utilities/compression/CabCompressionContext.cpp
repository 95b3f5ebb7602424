// CabCompressionContext: the FCI call sequence for one source and the answers to its callbacks.
#include "CabCompressionContext.h"

#include <cstring>

#include "CompressionThrow.h"
#include "TalmoUtilities.h"

namespace {

constexpr int kNameSize = 256;

CabCompressionContext& ContextOf(void* pv) { return *static_cast<CabCompressionContext*>(pv); }

}  // namespace

CabCompressionContext::CabCompressionContext(CabAbstractFile& input, CabAbstractFile& output)
    : CabContext(input, output) {}

CabCompressionContext::~CabCompressionContext() {
  if (m_hfci) CloseCabinetContext(false);
}

void CabCompressionContext::CompressSourceFile() {
  OpenCabinetContext();
  AddFile();
  FlushFolder();
  FlushCabinet();
  CloseCabinetContext(true);
}

void CabCompressionContext::OpenCabinetContext() {
  CCAB ccab{};
  ccab.cb = 0x7FFFFFFF;
  ccab.cbFolderThresh = 0x7FFFFFFF;
  ccab.iCab = 1;
  ccab.iDisk = 0;
  ccab.fFailOnIncompressible = 0;
  ccab.setID = 12345;
  GetNameWithoutPathFromFileObject(m_output, ccab.szCab, kNameSize, m_errorText);
  GetPathFromFileObject(m_output, ccab.szCabPath, kNameSize, m_errorText);
  m_hfci = FCICreate(&m_erf, sfnFciFilePlacedCallback, sfnAllocCallback, sfnFreeCallback, sfnFciOpenCallback,
                     sfnFciReadCallback, sfnFciWriteCallback, sfnFciCloseCallback, sfnFciSeekCallback,
                     sfnFciDeleteCallback, sfnFciGetTempFileCallback, &ccab, this);
  if (!m_hfci) TLM_COMPRESSION_THROW(ExceptionCompression, u"CabCompressionContext::OpenCabinetContext");
  m_errorText.Empty();
}

void CabCompressionContext::AddFile() {
  char source[kNameSize];
  char stored[kNameSize];
  GetPathAndNameFromFileObject(m_input, source, kNameSize, m_errorText);
  GetNameWithoutPathFromFileObject(m_input, stored, kNameSize, m_errorText);
  if (!FCIAddFile(m_hfci, source, stored, FALSE, sfnFciGetNextCabinetCallback, sfnFciStatusCallback,
                  sfnFciGetOpenInfoCallback, tcompTYPE_MSZIP)) {
    TLM_COMPRESSION_THROW(ExceptionCompression, u"CabCompressionContext::AddFile");
  }
  m_errorText.Empty();
}

void CabCompressionContext::FlushFolder() {
  if (!FCIFlushFolder(m_hfci, sfnFciGetNextCabinetCallback, sfnFciStatusCallback)) {
    TLM_COMPRESSION_THROW(ExceptionCompression, u"CabCompressionContext::FlushFolder");
  }
  m_errorText.Empty();
}

void CabCompressionContext::FlushCabinet() {
  if (!FCIFlushCabinet(m_hfci, FALSE, sfnFciGetNextCabinetCallback, sfnFciStatusCallback)) {
    TLM_COMPRESSION_THROW(ExceptionCompression, u"CabCompressionContext::FlushCabinet");
  }
  m_errorText.Empty();
}

void CabCompressionContext::CloseCabinetContext(bool raise) {
  HFCI handle = m_hfci;
  m_hfci = nullptr;
  if (!FCIDestroy(handle) && raise) TLM_COMPRESSION_THROW(ExceptionCompression, u"CabCompressionContext::CloseCabinetContext");
  if (raise) m_errorText.Empty();
}

CXString CabCompressionContext::CreateDisplayStringFromOperationError(int code) {
  switch (code) {
    case 0: return CXString(u"FCIERR_NONE (No error)");
    case 1: return CXString(u"FCIERR_OPEN_SRC (Failure opening file to be stored in cabinet)");
    case 2: return CXString(u"FCIERR_READ_SRC (Failure reading file to be stored in cabinet)");
    case 3: return CXString(u"FCIERR_ALLOC_FAIL (Out of memory in FCI)");
    case 4: return CXString(u"FCIERR_TEMP_FILE (Could not create a temporary file)");
    case 5: return CXString(u"FCIERR_BAD_COMPR_TYPE (Unknown compression type)");
    case 6: return CXString(u"FCIERR_CAB_FILE (Could not create cabinet file)");
    case 7: return CXString(u"FCIERR_USER_ABORT (Client requested abort)");
    case 8: return CXString(u"FCIERR_MCI_FAIL (Failure compressing data)");
    default: return CXString(u"Unknown FCIERR_XXX value");
  }
}

int CabCompressionContext::DoFciFilePlaced(PCCAB, char*, LONG, BOOL) { return 0; }

INT_PTR CabCompressionContext::DoFciOpen(char* file, int flags, int mode, int* error) {
  CabFileAgent agent = m_manager.GetCabAbstractFile(file, &m_errorText);
  return static_cast<INT_PTR>(agent->OpenCabFile(flags, mode, *error));
}

UINT CabCompressionContext::DoFciRead(INT_PTR handle, void* memory, UINT count, int* error) {
  CabFileAgent agent = m_manager.GetCabAbstractFile(static_cast<std::int64_t>(handle), &m_errorText);
  return agent->ReadCabFile(handle, memory, count, *error);
}

UINT CabCompressionContext::DoFciWrite(INT_PTR handle, void* memory, UINT count, int* error) {
  CabFileAgent agent = m_manager.GetCabAbstractFile(static_cast<std::int64_t>(handle), &m_errorText);
  return agent->WriteCabFile(handle, memory, count, *error);
}

int CabCompressionContext::DoFciClose(INT_PTR handle, int* error) {
  if (handle == -1) return -1;
  CabFileAgent agent = m_manager.GetCabAbstractFile(static_cast<std::int64_t>(handle), &m_errorText);
  return agent->CloseCabFile(handle, *error);
}

LONG CabCompressionContext::DoFciSeek(INT_PTR handle, LONG distance, int origin, int* error) {
  CabFileAgent agent = m_manager.GetCabAbstractFile(static_cast<std::int64_t>(handle), &m_errorText);
  return agent->SeekCabFile(handle, distance, origin, *error);
}

int CabCompressionContext::DoFciDelete(char* file, int* error) {
  int result = 0;
  {
    CabFileAgent agent = m_manager.GetCabAbstractFile(file, &m_errorText);
    result = agent->DeleteCabFile(*error);
  }
  m_manager.ReleaseCabAbstractFile(file);
  return result;
}

BOOL CabCompressionContext::DoFciGetTempFile(char* name, int size) {
  std::unique_ptr<CabAbstractFile> file = m_output.GetTempCabFile(name, size);
  if (!file) return FALSE;
  m_manager.AddCabAbstractFile(std::move(file));
  return TRUE;
}

BOOL CabCompressionContext::DoFciGetNextCabinet(PCCAB, ULONG) { return FALSE; }

INT_PTR CabCompressionContext::DoFciGetOpenInfo(char* name, USHORT* date, USHORT* time, USHORT* attributes,
                                                int* error) {
  CabFileAgent agent = m_manager.GetCabAbstractFile(name, &m_errorText);
  return static_cast<INT_PTR>(agent->GetOpenInfo(*date, *time, *attributes, *error));
}

LONG CabCompressionContext::DoFciGetStatus(UINT type, ULONG, ULONG cb2) {
  if (type == statusFile || type == statusFolder) return 0;
  if (type == statusCabinet) return static_cast<LONG>(cb2);
  m_errorText += TalmoUtilities::SafeFormatString(
      u"CabCompressionContext::DoFciGetStatus(): Unrecognized type status %ld! Ignoring it. ", static_cast<LONG>(type));
  return 0;
}

int CabCompressionContext::sfnFciFilePlacedCallback(PCCAB ccab, char* file, LONG size, BOOL continuation, void* pv) {
  return Guarded(-1, [&] { return ContextOf(pv).DoFciFilePlaced(ccab, file, size, continuation); });
}

INT_PTR CabCompressionContext::sfnFciOpenCallback(char* file, int flags, int mode, int* error, void* pv) {
  return Guarded<INT_PTR>(-1, [&] { return ContextOf(pv).DoFciOpen(file, flags, mode, error); });
}

UINT CabCompressionContext::sfnFciReadCallback(INT_PTR handle, void* memory, UINT count, int* error, void* pv) {
  return Guarded(static_cast<UINT>(-1), [&] { return ContextOf(pv).DoFciRead(handle, memory, count, error); });
}

UINT CabCompressionContext::sfnFciWriteCallback(INT_PTR handle, void* memory, UINT count, int* error, void* pv) {
  return Guarded(static_cast<UINT>(-1), [&] { return ContextOf(pv).DoFciWrite(handle, memory, count, error); });
}

int CabCompressionContext::sfnFciCloseCallback(INT_PTR handle, int* error, void* pv) {
  return Guarded(-1, [&] { return ContextOf(pv).DoFciClose(handle, error); });
}

LONG CabCompressionContext::sfnFciSeekCallback(INT_PTR handle, LONG distance, int origin, int* error, void* pv) {
  return Guarded<LONG>(-1, [&] { return ContextOf(pv).DoFciSeek(handle, distance, origin, error); });
}

int CabCompressionContext::sfnFciDeleteCallback(char* file, int* error, void* pv) {
  return Guarded(-1, [&] { return ContextOf(pv).DoFciDelete(file, error); });
}

BOOL CabCompressionContext::sfnFciGetTempFileCallback(char* name, int size, void* pv) {
  return Guarded<BOOL>(FALSE, [&] { return ContextOf(pv).DoFciGetTempFile(name, size); });
}

BOOL CabCompressionContext::sfnFciGetNextCabinetCallback(PCCAB ccab, ULONG previousSize, void* pv) {
  return Guarded<BOOL>(FALSE, [&] { return ContextOf(pv).DoFciGetNextCabinet(ccab, previousSize); });
}

INT_PTR CabCompressionContext::sfnFciGetOpenInfoCallback(char* name, USHORT* date, USHORT* time, USHORT* attributes,
                                                         int* error, void* pv) {
  return Guarded<INT_PTR>(-1, [&] { return ContextOf(pv).DoFciGetOpenInfo(name, date, time, attributes, error); });
}

LONG CabCompressionContext::sfnFciStatusCallback(UINT type, ULONG cb1, ULONG cb2, void* pv) {
  return Guarded<LONG>(-1, [&] { return ContextOf(pv).DoFciGetStatus(type, cb1, cb2); });
}
