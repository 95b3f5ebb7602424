// ValSet: the set of option values a condition compares a feature with, ordered by value enum,
// without duplicates; ValSetIterator walks it in that order.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "CXString.h"
#include "DataModelIds.h"
#include "SharedPtr.h"
#include "ValSetIterator.h"
#include "ValueId.h"

class ListOfValues;

class ValSet {
 public:
  using E = DataModelIds::tagValueEnum;

  ValSet() = default;
  /// The values up to, not including, the first -1; everything after it is ignored.
  ValSet(E v1, E v2 = E(-1), E v3 = E(-1), E v4 = E(-1), E v5 = E(-1), E v6 = E(-1), E v7 = E(-1), E v8 = E(-1),
         E v9 = E(-1), E v10 = E(-1), E v11 = E(-1), E v12 = E(-1), E v13 = E(-1), E v14 = E(-1), E v15 = E(-1),
         E v16 = E(-1), E v17 = E(-1), E v18 = E(-1), E v19 = E(-1), E v20 = E(-1), E v21 = E(-1), E v22 = E(-1),
         E v23 = E(-1), E v24 = E(-1), E v25 = E(-1), E v26 = E(-1), E v27 = E(-1), E v28 = E(-1), E v29 = E(-1),
         E v30 = E(-1), E v31 = E(-1), E v32 = E(-1), E v33 = E(-1), E v34 = E(-1), E v35 = E(-1));
  explicit ValSet(std::vector<ValueId> const& values);
  /// A specified list gives its items' option values; an unspecified one exactly the value 5001.
  explicit ValSet(ListOfValues const& list);
  ValSet(ValSet const& other) = default;
  ValSet& operator=(ValSet const& other) = default;
  virtual ~ValSet();

  void Add(ValueId const& value) { m_values.insert(value); }
  void AddSet(ValSet const& other) { m_values.insert(other.m_values.begin(), other.m_values.end()); }
  void Remove(ValueId const& value) { m_values.erase(value); }
  void Erase(ValueId const& value) { Remove(value); }
  void RemoveSet(ValSet const& other);
  void Clear() { m_values.clear(); }

  bool Contains(E value) const { return m_values.count(ValueId(value)) != 0; }
  bool Contains(ValueId const& value) const { return m_values.count(value) != 0; }
  /// Every value of the other set is here; true for an empty other set.
  bool Contains(ValSet const& other) const;
  /// At least one value in common; false when either set is empty.
  bool AreAnyValuesCommon(ValSet const& other) const;
  std::uint32_t GetSize() const { return static_cast<std::uint32_t>(m_values.size()); }
  bool IsEmpty() const { return m_values.empty(); }

  bool operator==(ValSet const& other) const { return this == &other || m_values == other.m_values; }
  /// Lexicographic over the ascending enums; a proper prefix is the lesser.
  bool operator<(ValSet const& other) const { return this != &other && m_values < other.m_values; }

  ValSetIterator GetIterator() const { return ValSetIterator(m_values); }
  SharedPtr<std::vector<ValueId>> GetValuesAsVectorOfValueId() const;
  /// The values in ascending order, for walking them without a copy; a walk that may change the
  /// set takes a copy instead.
  ValSetIterator::ValueSet const& Values() const { return m_values; }
  /// "{a, b}" in ascending order.
  CXString GetDumpDisplayString(bool) const;
  virtual void Dump() const {}

 private:
  ValSetIterator::ValueSet m_values;
};
