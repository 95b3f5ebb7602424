// ContextSetIterator: walks the members of one ContextSet in order; valid while the set lives and
// is not changed.
#pragma once

#include <cstddef>
#include <vector>

#include "FeatureIdWithContext.h"
#include "SharedPtr.h"

class ContextSetIterator {
 public:
  using SharedContext = SharedPtr<FeatureIdWithContext const>;

  /// At the first member of `members`.
  explicit ContextSetIterator(std::vector<SharedContext> const& members) : m_pMembers(&members) {}
  ContextSetIterator(ContextSetIterator const& other) = default;
  ContextSetIterator& operator=(ContextSetIterator const& other) = default;
  virtual ~ContextSetIterator() = default;

  bool MoreContexts() const { return m_position < m_pMembers->size(); }
  // Past the last member each of these throws ExceptionIteratorOutOfBounds and stays put.
  FeatureIdWithContext const& GetItem() const;
  FeatureIdWithContext const& GetItemThenIncrement();
  void Increment();
  virtual void Dump() const {}

 private:
  std::vector<SharedContext> const* m_pMembers;
  std::size_t m_position = 0;
};
