// CriticalResource and OwnedCriticalResource: entering and leaving the critical section, with the
// optional report of contention.
#include "CriticalResource.h"

#include "TalmoUtilities.h"
#include "tlmwin/ui.h"

CriticalResource::CriticalResource(LPCWSTR) { InitializeCriticalSection(&m_criticalSection); }

CriticalResource::~CriticalResource() { DeleteCriticalSection(&m_criticalSection); }

LPCRITICAL_SECTION CriticalResource::Section() volatile {
  // The section is changed only through the platform's calls, which synchronise it themselves.
  return const_cast<LPCRITICAL_SECTION>(&m_criticalSection);
}

void CriticalResource::acquireOwnership(bool reportContention) volatile {
  if (reportContention) {
    if (TryEnterCriticalSection(Section())) return;
    TalmoUtilities::NoHangDebugMessageBox(nullptr, u"Thread contention encountered for this resource. Just an FYI.",
                                          u"CriticalResource.", MB_TASKMODAL);
  }
  EnterCriticalSection(Section());
}

void CriticalResource::releaseOwnership() volatile { LeaveCriticalSection(Section()); }

OwnedCriticalResource::OwnedCriticalResource(CriticalResource volatile& resource, char const*, int,
                                             bool reportContention)
    : m_resource(resource) {
  m_resource.acquireOwnership(reportContention);
}

OwnedCriticalResource::OwnedCriticalResource(CriticalResource volatile& resource, WCHAR const*, int,
                                             bool reportContention)
    : m_resource(resource) {
  m_resource.acquireOwnership(reportContention);
}

OwnedCriticalResource::~OwnedCriticalResource() { m_resource.releaseOwnership(); }
