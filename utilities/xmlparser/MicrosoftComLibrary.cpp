// MicrosoftComLibrary: COM initialisation of the calling thread as a single-threaded apartment.
#include "MicrosoftComLibrary.h"

#include "ExceptionClasses.h"
#include "JotfParseException.h"
#include "TalmoThrow.h"
#include "tlmwin/com.h"

namespace {

constexpr WCHAR kSourceFile[] = u"utilities\\xmlparser\\microsoftcomlibrary";
constexpr WCHAR kFunction[] = u"MicrosoftComLibrary::MicrosoftComLibrary";

CXString EmptyMessage() { return CXString(); }

}  // namespace

MicrosoftComLibrary::MicrosoftComLibrary() {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (hr == S_OK || hr == S_FALSE) {
    m_uninitialize = true;
    return;
  }
  if (hr == RPC_E_CHANGED_MODE) return;
  if (hr == E_OUTOFMEMORY)
    TalmoThrowSite::Throw(u"ExceptionOutOfMemory", &GetExceptionOutOfMemory, kSourceFile, __LINE__, kFunction,
                          EmptyMessage);
  TalmoThrowSite::Throw(
      u"JotfParseException",
      [](CXString const& m, CXString const& f, int l, CXString const& fn, ExecutionContextStack const* s) {
        return GetJotfParseException(m, f, l, fn, s, JotfParseException::COM_INITIALIZATION_FAILURE);
      },
      kSourceFile, __LINE__, kFunction, EmptyMessage);
}

MicrosoftComLibrary::~MicrosoftComLibrary() {
  if (m_uninitialize) CoUninitialize();
}
