// CabContext: error texts, name helpers and memory callbacks shared by the cabinet contexts.
#include "CabContext.h"

#include <new>

#include "CompressionThrow.h"
#include "TalmoUtilities.h"

CabContext::CabContext(CabAbstractFile& input, CabAbstractFile& output) : m_input(input), m_output(output) {
  m_input.SetErrorDetailsLocation(&m_errorText);
  m_output.SetErrorDetailsLocation(&m_errorText);
  m_manager.AddCabAbstractFile(m_input);
  m_manager.AddCabAbstractFile(m_output);
}

CabContext::~CabContext() {
  m_input.SetErrorDetailsLocation(nullptr);
  m_output.SetErrorDetailsLocation(nullptr);
}

void CabContext::Dump() const {
  m_input.Dump();
  m_output.Dump();
  m_manager.Dump();
  const_cast<CabContext*>(this)->CreateDisplayStringFromCurrentCabinetErrors();
}

CXString CabContext::CreateDisplayStringFromCurrentCabinetErrors() {
  if (!m_erf.fError) return CXString(u"None");
  CXString text = TalmoUtilities::SafeFormatString(u"%ld: ", static_cast<LONG>(m_erf.erfOper));
  text += CreateDisplayStringFromOperationError(m_erf.erfOper);
  text += TalmoUtilities::SafeFormatString(u" (err type=%ld)", static_cast<LONG>(m_erf.erfType));
  return text;
}

namespace {

void Check(bool converted, WCHAR const* function) {
  if (!converted) TLM_COMPRESSION_THROW(ExceptionFileOperationCompression, function);
}

}  // namespace

void CabContext::GetNameWithoutPathFromFileObject(CabAbstractFile const& file, char* buffer, int size, CXString&) {
  Check(file.GetFileNameWithoutPath(buffer, size), u"CabContext::GetNameWithoutPathFromFileObject");
}

void CabContext::GetPathFromFileObject(CabAbstractFile const& file, char* buffer, int size, CXString&) {
  Check(file.GetFilePath(buffer, size), u"CabContext::GetPathFromFileObject");
}

void CabContext::GetPathAndNameFromFileObject(CabAbstractFile const& file, char* buffer, int size, CXString&) {
  Check(file.GetPathAndFileName(buffer, size), u"CabContext::GetPathAndNameFromFileObject");
}

void* CabContext::sfnAllocCallback(ULONG size) {
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}

void CabContext::sfnFreeCallback(void* memory) { ::operator delete(memory); }
