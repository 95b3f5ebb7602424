// CabAbstractFile: names, open handles and error texts of the cabinet library's file objects.
#include "CabAbstractFile.h"

#include <algorithm>

#include "TalmoException.h"
#include "TalmoUtilities.h"

CabAbstractFile::CabAbstractFile() = default;

CabAbstractFile::CabAbstractFile(CXString* errorDetails, bool closeOnDestroy)
    : m_closeOnDestroy(closeOnDestroy), m_errorDetailsLocation(errorDetails) {}

CabAbstractFile::CabAbstractFile(char const* name, CXString* errorDetails, bool closeOnDestroy)
    : m_pathAndFileName(name), m_closeOnDestroy(closeOnDestroy), m_errorDetailsLocation(errorDetails) {}

CabAbstractFile::CabAbstractFile(CabAbstractOpenFileInstance const& instance, CXString* errorDetails,
                                 bool closeOnDestroy)
    : m_closeOnDestroy(closeOnDestroy), m_errorDetailsLocation(errorDetails) {
  m_openInstances.push_back(instance.Clone());
}

CabAbstractFile::~CabAbstractFile() = default;

void CabAbstractFile::CloseOnDestroy() {
  if (!m_closeOnDestroy) return;
  m_closeOnDestroy = false;
  try {
    int error = 0;
    CloseAllFileHandles(error);
  } catch (std::exception const& exception) {
    TalmoException::DisplayExceptionMessage(false, false, &exception, CXString(u"" __FILE__), __LINE__,
                                            CXString(u"CabAbstractFile::CloseOnDestroy"), nullptr, nullptr,
                                            CXString(), CXString(u"Exception thrown while trying to close all the open file handles."));
  }
}

void CabAbstractFile::Dump() const {
  for (auto const& instance : m_openInstances) instance->Dump();
}

std::int64_t CabAbstractFile::OpenCabFile(int flags, int mode, int& error) {
  std::unique_ptr<CabAbstractOpenFileInstance> instance = DoOpenCabFile(flags, mode, error);
  if (!instance || instance->GetHandle() == -1) return -1;
  std::int64_t handle = instance->GetHandle();
  if (!IsOpenFileInstance(handle)) m_openInstances.push_back(std::move(instance));
  return handle;
}

int CabAbstractFile::CloseCabFile(std::int64_t handle, int& error) {
  int result = DoCloseCabFile(handle, error);
  m_openInstances.erase(std::remove_if(m_openInstances.begin(), m_openInstances.end(),
                                       [&](auto const& i) { return i->GetHandle() == handle; }),
                        m_openInstances.end());
  return result;
}

void CabAbstractFile::CloseAllFileHandles(int& error) {
  std::vector<std::int64_t> handles;
  for (auto const& instance : m_openInstances) handles.push_back(instance->GetHandle());
  error = 0;
  for (std::int64_t handle : handles) {
    int closeError = 0;
    if (CloseCabFile(handle, closeError) == -1) error = -1;
  }
}

bool CabAbstractFile::IsOpenFileInstance(std::int64_t handle) const { return FindOpenFileInstance(handle) != nullptr; }

CabAbstractOpenFileInstance* CabAbstractFile::GetOpenFileInstance(std::int64_t handle) {
  return const_cast<CabAbstractOpenFileInstance*>(FindOpenFileInstance(handle));
}

CabAbstractOpenFileInstance const* CabAbstractFile::FindOpenFileInstance(std::int64_t handle) const {
  for (auto const& instance : m_openInstances) {
    if (instance->GetHandle() == handle) return instance.get();
  }
  return nullptr;
}

bool CabAbstractFile::ContainsMatchingFileHandle(CabAbstractFile const& other) const {
  for (auto const& instance : other.m_openInstances) {
    if (IsOpenFileInstance(instance->GetHandle())) return true;
  }
  return false;
}

bool CabAbstractFile::SetPathAndFileName(CXString const& name) {
  if (IsOpen()) return false;
  m_pathAndFileName = name;
  return true;
}

bool CabAbstractFile::SetPathAndFileName(char const* name) { return SetPathAndFileName(CXString(name)); }

CXString CabAbstractFile::GetFilePath() const { return TalmoUtilities::getPathFromFileName(m_pathAndFileName); }

CXString CabAbstractFile::GetFileNameWithoutPath() const {
  return TalmoUtilities::getFileNameFromFullPath(m_pathAndFileName);
}

bool CabAbstractFile::ToAnsi(CXString const& text, char* buffer, int size) {
  if (!buffer || size <= 0) return false;
  if (text.IsEmpty()) {
    buffer[0] = 0;
    return true;
  }
  int needed = text.GetAsMultiByte(nullptr, 0);
  if (needed <= 0 || needed > size) return false;
  return text.GetAsMultiByte(buffer, size) > 0;
}

bool CabAbstractFile::GetPathAndFileName(char* buffer, int size) const {
  return ToAnsi(m_pathAndFileName, buffer, size);
}

bool CabAbstractFile::GetFilePath(char* buffer, int size) const { return ToAnsi(GetFilePath(), buffer, size); }

bool CabAbstractFile::GetFileNameWithoutPath(char* buffer, int size) const {
  return ToAnsi(GetFileNameWithoutPath(), buffer, size);
}

CXString& CabAbstractFile::GetErrorDetailsRef() const {
  return m_errorDetailsLocation ? *m_errorDetailsLocation : m_ownErrorText;
}

void CabAbstractFile::AppendErrorDetails(CXString const& text) const { GetErrorDetailsRef() += text; }

CXString CabAbstractFile::CreateFileHandlesDebugDisplayString() const {
  if (m_openInstances.empty()) return CXString(u"none");
  CXString text;
  for (auto const& instance : m_openInstances) {
    if (!text.IsEmpty()) text += u" ";
    text += TalmoUtilities::SafeFormatString(u"0x%p", reinterpret_cast<void*>(instance->GetHandle()));
  }
  return text;
}
