// ObserverRef: the weak, prioritised handle under which an observer is registered with a manager.
#pragma once

#include <cstdint>

#include "CXString.h"

class INotification;
class IObserver;

/// A handle to one observer with a priority; it outlives the observer and then does nothing.
/// Ordered by ascending priority, then ascending observer id. Only IObserver::GetObserverRef
/// makes one.
class ObserverRef final {
 public:
  /// Deletes the observer when this reference owns it and it is still alive.
  ~ObserverRef();

  /// Hands the notification to the observer with this reference's priority (the second argument
  /// is not used); nothing once the observer is gone. The observer's exceptions propagate.
  virtual void ProcessNotification(INotification const& notification, unsigned int unused);
  /// The empty text.
  virtual CXString GetDumpDisplayString(bool verbose);
  /// Diagnostic hook; does nothing.
  virtual void Dump(bool verbose) const;

  unsigned int GetObserverPriority() const { return m_uiPriority; }
  std::uint32_t GetObserverId() const { return m_uiObserverId; }
  /// False once the observer was destroyed.
  bool DoesObserverExist() const { return m_bAlive; }
  /// The observer's class names (its GetObserverClassNameHeirarchy); empty once it is gone.
  CXString GetObserverName() const;
  /// Makes this reference the owner of its observer: the last sharer of the reference deletes it.
  void TakeOwnership();
  /// Called by the observer's destructor: forgets the observer.
  void ObserverBeingDestroyed();

  bool operator==(ObserverRef const& other) const;
  bool operator<(ObserverRef const& other) const;

 private:
  friend class IObserver;
  template <class, class>
  friend class SharedPtr;  // IObserver makes a reference and its block in one allocation

  ObserverRef(IObserver* observer, std::uint32_t observerId, unsigned int priority);
  ObserverRef(ObserverRef const&) = delete;
  ObserverRef& operator=(ObserverRef const&) = delete;

  IObserver* m_pObserver;
  bool m_bOwnsObserver = false;
  std::uint32_t m_uiObserverId;
  bool m_bAlive = true;
  unsigned int m_uiPriority;
};
