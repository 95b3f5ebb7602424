// ContextSet: a set of contexts (paths from the job root down to a collection) in which a
// constrainable feature is meant. This holds the members only; the set operations and the
// predefined sets come with the constraint engine.
#pragma once

#include <vector>

#include "FeatureIdWithContext.h"
#include "SharedPtr.h"

/// Contexts in the order added, duplicates kept, shared rather than copied.
class ContextSet {
 public:
  ContextSet() = default;
  ContextSet(ContextSet const& other) = default;
  ContextSet& operator=(ContextSet const& other) = default;
  virtual ~ContextSet() = default;

  /// The number of members, duplicates counted.
  unsigned int GetSize() const { return static_cast<unsigned int>(m_members.size()); }
  /// Appends a copy of the context, owned by the set.
  void Add(FeatureIdWithContext const& context);

  /// Diagnostics; does nothing.
  virtual void Dump() const {}

 private:
  std::vector<SharedPtr<FeatureIdWithContext const>> m_members;
};
