// ObserverSubject: a subject with a process-wide unique id and the observers registered with it.
#pragma once

#include <vector>

class Observer;

/// Keeps its observers (not owned) in registration order and tells each of them in turn.
class ObserverSubject {
 public:
  /// Takes the next id of the process-wide counter (the first subject gets 1); safe from any thread.
  ObserverSubject();
  virtual ~ObserverSubject() = default;
  ObserverSubject(ObserverSubject const&) = delete;
  ObserverSubject& operator=(ObserverSubject const&) = delete;

  int GetSubjectId() const { return m_nSubjectId; }
  /// Registers an observer; a null one or one already registered is ignored.
  void AddObserver(Observer* observer);
  void RemoveObserver(Observer* observer);
  /// Calls Notify (subject id) on every observer in registration order.
  void NotifyObservers();

 private:
  int m_nSubjectId;
  std::vector<Observer*> m_oObservers;
};
