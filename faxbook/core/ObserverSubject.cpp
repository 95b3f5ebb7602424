// ObserverSubject: subject ids from one atomic counter, and the calls on the observers.
#include "ObserverSubject.h"

#include <algorithm>
#include <atomic>

#include "Observer.h"

namespace {
// The one state subjects share; the editor's threads may make subjects at once.
std::atomic<int> g_nextSubjectId{1};
}  // namespace

ObserverSubject::ObserverSubject() : m_nSubjectId(g_nextSubjectId.fetch_add(1, std::memory_order_relaxed)) {}

void ObserverSubject::AddObserver(Observer* observer) {
  if (!observer || std::find(m_oObservers.begin(), m_oObservers.end(), observer) != m_oObservers.end()) return;
  m_oObservers.push_back(observer);
}

void ObserverSubject::RemoveObserver(Observer* observer) {
  m_oObservers.erase(std::remove(m_oObservers.begin(), m_oObservers.end(), observer), m_oObservers.end());
}

void ObserverSubject::NotifyObservers() {
  // A copy: an observer may register or remove observers while it is told.
  std::vector<Observer*> observers = m_oObservers;
  for (Observer* observer : observers) observer->Notify(m_nSubjectId);
}
