// IObserver: observer ids, handed-out references and the observer's dump texts.
#include "IObserver.h"

#include <algorithm>
#include <typeinfo>

#include "ReadableTypeName.h"
#include "TalmoUtilities.h"

std::atomic<std::uint32_t> IObserver::s_uiLastObserverId{0};

IObserver::IObserver() : m_uiObserverId(s_uiLastObserverId.fetch_add(1)) {}

IObserver::IObserver(IObserver const&) : m_uiObserverId(s_uiLastObserverId.fetch_add(1)) {}

IObserver& IObserver::operator=(IObserver const&) { return *this; }

IObserver::~IObserver() {
  for (SharedPtr<ObserverRef>& reference : m_handedOutRefs) {
    if (reference.Get()) reference->ObserverBeingDestroyed();
  }
}

std::uint32_t IObserver::GetObserverId() const { return m_uiObserverId; }

CXString IObserver::GetObserverClassNameHeirarchy() {
  CXString typeName = ReadableTypeName(typeid(*this));
  return TalmoUtilities::SafeFormatString(u"IObserver %s", static_cast<LPCWSTR>(typeName));
}

CXString IObserver::GetDumpDisplayString(bool) { return GetObserverClassNameHeirarchy(); }

void IObserver::Dump(bool) const {}

SharedPtr<ObserverRef> IObserver::GetObserverRef(unsigned int priority) {
  // Every registration and unregistration makes a reference; those nobody holds any more are
  // let go, so that a long-lived observer does not keep one for each call it ever made. The
  // last ones made (an unregistration's is dropped at once) go at the next call; the whole
  // list is swept when it has doubled since the last sweep: constant time a call.
  auto const unheld = [](SharedPtr<ObserverRef> const& entry) {
    return !entry.Get() || (entry.IsUnshared() && !entry->m_bOwnsObserver);
  };
  while (!m_handedOutRefs.empty() && unheld(m_handedOutRefs.back())) m_handedOutRefs.pop_back();
  if (m_handedOutRefs.size() >= std::max<std::size_t>(kFirstSweep, 2 * m_uiRefsAfterSweep)) {
    std::erase_if(m_handedOutRefs, unheld);
    m_uiRefsAfterSweep = m_handedOutRefs.size();
  }
  // The reference and its block in one allocation.
  auto reference = SharedPtr<ObserverRef>::Make(this, GetObserverId(), priority);
  m_handedOutRefs.push_back(reference);
  return reference;
}

std::size_t IObserver::GetNumberOfHandedOutRefs() const { return m_handedOutRefs.size(); }

void IObserver::HandOverOwnership(ObserverRef* reference) {
  for (SharedPtr<ObserverRef>& entry : m_handedOutRefs) {
    // Only while someone else shares the reference: dropping the last sharer here would destroy
    // it, and this observer with it, in the middle of the call.
    if (entry.Get() == reference && !entry.IsUnshared()) entry = SharedPtr<ObserverRef>(reference, false);
  }
}
