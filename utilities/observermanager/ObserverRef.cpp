// ObserverRef: delivery through the handle, its ordering and the ownership of its observer.
#include "ObserverRef.h"

#include "INotification.h"
#include "IObserver.h"

ObserverRef::ObserverRef(IObserver* observer, std::uint32_t observerId, unsigned int priority)
    : m_pObserver(observer), m_uiObserverId(observerId), m_uiPriority(priority) {}

ObserverRef::~ObserverRef() {
  if (!m_bOwnsObserver || !m_bAlive || !m_pObserver) return;
  IObserver* observer = m_pObserver;
  m_pObserver = nullptr;
  m_bAlive = false;
  try {
    delete observer;
  } catch (...) {
    // A failing destructor of the owned observer must not escape the release of its handle.
  }
}

void ObserverRef::ProcessNotification(INotification const& notification, unsigned int) {
  if (!m_bAlive || !m_pObserver) return;
  notification.Dump(false, 0x10000000);
  m_pObserver->ProcessNotification(notification, m_uiPriority);
}

CXString ObserverRef::GetDumpDisplayString(bool) { return CXString(); }

CXString ObserverRef::GetObserverName() const {
  if (!m_bAlive || !m_pObserver) return CXString();
  return m_pObserver->GetObserverClassNameHeirarchy();
}

void ObserverRef::Dump(bool) const {}

void ObserverRef::TakeOwnership() {
  if (m_bOwnsObserver || !m_bAlive || !m_pObserver) return;
  m_bOwnsObserver = true;
  m_pObserver->HandOverOwnership(this);
}

void ObserverRef::ObserverBeingDestroyed() {
  m_pObserver = nullptr;
  m_bAlive = false;
}

bool ObserverRef::operator==(ObserverRef const& other) const {
  return m_uiPriority == other.m_uiPriority && m_uiObserverId == other.m_uiObserverId;
}

bool ObserverRef::operator<(ObserverRef const& other) const {
  if (m_uiPriority != other.m_uiPriority) return m_uiPriority < other.m_uiPriority;
  return m_uiObserverId < other.m_uiObserverId;
}
