// RevertToPrinterSelfWrapper: reverting to the spooler's identity and restoring the client's.
#include "RevertToPrinterSelfWrapper.h"

#include <exception>

#include "DriverLoadedContext.h"
#include "ExceptionClasses.h"
#include "TalmoThrow.h"
#include "tlmwin/spooler.h"

namespace {

constexpr WCHAR kSourceFile[] = u"environment\\reverttoprinterselfwrapper";

CXString EmptyMessage() { return CXString(); }

}  // namespace

RevertToPrinterSelfWrapper::RevertToPrinterSelfWrapper()
    : m_hToken(nullptr), m_uncaughtAtConstruction(std::uncaught_exceptions()) {}

RevertToPrinterSelfWrapper::~RevertToPrinterSelfWrapper() noexcept(false) {
  if (!m_hToken) return;
  if (std::uncaught_exceptions() > m_uncaughtAtConstruction) {
    // An exception already ends the operation; one more would terminate the process.
    try {
      RestoreImpersonationToken();
    } catch (...) {
    }
    return;
  }
  RestoreImpersonationToken();
}

void RevertToPrinterSelfWrapper::Dump() const {}

bool RevertToPrinterSelfWrapper::RemoveImpersonationToken() {
  if (m_hToken) return false;
  m_hToken = ::RevertToPrinterSelf();
  return m_hToken != nullptr;
}

bool RevertToPrinterSelfWrapper::RemoveImpersonationTokenOnlyIfInSpooler() {
  DriverLoadedContext context;
  if (!context.IsSpoolerContext()) return false;
  return RemoveImpersonationToken();
}

bool RevertToPrinterSelfWrapper::RestoreImpersonationToken() {
  if (!m_hToken) return false;
  if (!::ImpersonatePrinterClient(m_hToken)) {
    TalmoThrowSite::Throw(u"ExceptionSpoolerFailure", &GetExceptionSpoolerFailure, kSourceFile, __LINE__,
                          u"RevertToPrinterSelfWrapper::RestoreImpersonationToken", EmptyMessage);
  }
  m_hToken = nullptr;
  return true;
}
