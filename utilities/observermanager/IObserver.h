// IObserver: the abstract base of every observer, with its process-wide id and the references it
// has handed out.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "CXString.h"
#include "ObserverRef.h"
#include "SharedPtr.h"

class INotification;

/// An object that reacts to notifications. Each construction, copies included, takes the next id
/// of one process-wide counter.
class IObserver {
 public:
  /// Marks every handed-out reference as no longer alive.
  virtual ~IObserver();

  /// The id taken at construction.
  virtual std::uint32_t GetObserverId() const;
  /// The observer's reaction; `priority` is the one it registered under.
  virtual void ProcessNotification(INotification const& notification, unsigned int priority) = 0;
  /// "IObserver <class name of the object>".
  virtual CXString GetObserverClassNameHeirarchy();
  /// The same text as GetObserverClassNameHeirarchy.
  virtual CXString GetDumpDisplayString(bool verbose);
  /// Diagnostic hook; does nothing.
  virtual void Dump(bool verbose) const;

  /// A new reference to this observer under `priority`, alive and not owning; every call makes
  /// a new one.
  SharedPtr<ObserverRef> GetObserverRef(unsigned int priority);
  /// How many references this observer still keeps track of (diagnostics): those held elsewhere,
  /// and at most as many again that nobody holds any more.
  std::size_t GetNumberOfHandedOutRefs() const;

  /// The id the next construction takes; starts at 0.
  static std::atomic<std::uint32_t> s_uiLastObserverId;

 protected:
  IObserver();
  /// A new id and no handed-out references: nothing is shared with `other`.
  IObserver(IObserver const& other);
  /// Copies nothing: id and references stay this observer's own.
  IObserver& operator=(IObserver const& other);

 private:
  friend class ObserverRef;

  /// Keeps only a non-owning handle on `reference`, which now owns this observer, so that the
  /// two do not keep each other alive.
  void HandOverOwnership(ObserverRef* reference);

  /// The list is swept of references nobody holds once it reaches this length.
  static constexpr std::size_t kFirstSweep = 16;

  std::uint32_t m_uiObserverId;
  std::vector<SharedPtr<ObserverRef>> m_handedOutRefs;
  std::size_t m_uiRefsAfterSweep = 0;
};
