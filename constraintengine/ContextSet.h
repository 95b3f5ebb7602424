// ContextSet: a set of contexts (paths from the job root down to a collection) in which a
// constrainable feature is meant, in the order added, duplicates kept, members shared rather than
// copied; ContextSetIterator walks it.
#pragma once

#include <vector>

#include "ContextSetIterator.h"
#include "FeatureIdWithContext.h"
#include "SharedPtr.h"

class ContextSet {
 public:
  using SharedContext = ContextSetIterator::SharedContext;

  ContextSet() = default;
  ContextSet(ContextSet const& other) = default;
  ContextSet& operator=(ContextSet const& other) = default;
  virtual ~ContextSet() = default;

  /// The number of members, duplicates counted.
  unsigned int GetSize() const { return static_cast<unsigned int>(m_members.size()); }
  /// Appends the shared context itself.
  void Add(SharedContext const& context);
  /// Appends a copy of the context, owned by the set.
  void Add(FeatureIdWithContext const& context);
  /// Appends the other set's members, shared; takes its wildcard flag when this one has none.
  void Add(ContextSet const& other);
  /// Whether the context, without its item ids, is a member (wildcards honoured).
  bool Contains(FeatureIdWithContext const& context) const;
  /// Removes the first member exactly equal to the context.
  void Erase(FeatureIdWithContext const& context);
  void Clear() { m_members.clear(); }

  /// Pairwise equal members in the same order; the wildcard flag is not compared.
  bool operator==(ContextSet const& other) const;
  /// Lexicographic over the members; a proper prefix is the lesser.
  bool operator<(ContextSet const& other) const;
  /// The left's members, then the right's, shared; the flags ORed.
  ContextSet operator|(ContextSet const& other) const;

  ContextSetIterator GetIterator() const { return ContextSetIterator(m_members); }
  bool HasWildcards() const { return m_bWildcards; }

  /// Diagnostics; does nothing.
  virtual void Dump() const {}

 private:
  std::vector<SharedContext> m_members;
  bool m_bWildcards = false;
};
