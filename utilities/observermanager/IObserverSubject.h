// IObserverSubject: the abstract key under which observers register, exact or with wildcards.
#pragma once

#include <cstdint>
#include <memory>

#include "CXString.h"
#include "SharedPtr.h"

/// A subject of notifications. Concrete subjects supply hash, comparisons and clones.
class IObserverSubject {
 public:
  /// The kinds of subject.
  enum IObserverSubjectEnum : unsigned char { IOSET_EVENT = 1, IOSET_FEATURECHANGE = 2 };

  virtual ~IObserverSubject();

  virtual std::uint64_t GetHashValue() const = 0;
  virtual bool IsEqual(IObserverSubject const& other) const = 0;
  virtual bool IsEqualWithWildcards(IObserverSubject const& other) const = 0;
  /// Equality where only `other` may hold wildcards.
  virtual bool IsEqualWithWildcardsOnlyOnRight(IObserverSubject const& other) const = 0;
  virtual bool LessThan(IObserverSubject const& other) const = 0;
  /// A key for indexing wildcard registrations. A wildcard subject that gives a key is matched
  /// (IsEqualWithWildcardsOnlyOnRight) only by subjects giving the same key; a subject that
  /// gives none is compared with every registration. None by default.
  virtual bool GetWildcardIndexKey(std::uint64_t& key) const {
    (void)key;
    return false;
  }
  /// A new copy of this subject, owned by the caller.
  virtual std::unique_ptr<IObserverSubject> Clone() const = 0;
  /// A new copy of this subject, shared; a subject class may make the copy and its block in one
  /// allocation. By default a shared Clone.
  virtual SharedPtr<IObserverSubject> CloneShared() const { return SharedPtr<IObserverSubject>(Clone().release()); }
  /// "IObserverSubject(<kind>) <class name of the object>".
  virtual CXString GetDumpDisplayString(bool verbose) const;
  virtual void Dump(bool verbose, std::uint64_t categories) const = 0;
  virtual void ObserverDump(bool verbose) const = 0;
  virtual int GetEnum() const = 0;

  /// The kind fixed at construction.
  IObserverSubjectEnum GetIObserverSubjectType() const { return m_eType; }
  bool HasWildcards() const { return m_bHasWildcards; }
  bool operator<(IObserverSubject const& other) const { return LessThan(other); }
  bool operator==(IObserverSubject const& other) const { return IsEqual(other); }
  /// The display text of this subject's kind.
  CXString GetTypeDebugDisplayString() const;
  /// "IOSET_EVENT", "IOSET_FEATURECHANGE", or "UNKNOWN!" for any other value.
  static CXString GetDebugDisplayString(IObserverSubjectEnum type);

 protected:
  IObserverSubject(IObserverSubjectEnum type, bool hasWildcards);
  IObserverSubject(IObserverSubject const& other) = default;
  /// Copies the wildcard flag only: the kind belongs to the concrete class.
  IObserverSubject& operator=(IObserverSubject const& other);
  void SetHasWildcards(bool hasWildcards) { m_bHasWildcards = hasWildcards; }

 private:
  IObserverSubjectEnum m_eType;
  bool m_bHasWildcards;
};
