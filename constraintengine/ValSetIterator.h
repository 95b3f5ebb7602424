// ValSetIterator: walks the values of one ValSet in ascending order; valid while the set lives
// and is not changed.
#pragma once

#include <set>

#include "ValueId.h"

class ValSetIterator {
 public:
  using ValueSet = std::set<ValueId>;

  /// At the smallest value of `values`.
  explicit ValSetIterator(ValueSet const& values) : m_pValues(&values), m_position(values.begin()) {}
  ValSetIterator(ValSetIterator const& other) = default;
  ValSetIterator& operator=(ValSetIterator const& other) = default;
  virtual ~ValSetIterator() = default;

  bool MoreValues() const { return m_position != m_pValues->end(); }
  /// The value at the position, then the next; throws ExceptionIteratorOutOfBounds past the end.
  ValueId const& GetItemThenIncrement();
  virtual void Dump() const {}

 private:
  ValueSet const* m_pValues;
  ValueSet::const_iterator m_position;
};
