// ListOfValuesSettingsReference: a light read-only view of a list of option values as the
// settings tree and the capabilities hand it out: size, membership, the value ids, their text.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "ListOfValues.h"
#include "SharedPtr.h"
#include "ValueId.h"

/// Walks a reference's list; owns the list iterator.
class ListOfValuesSettingsReferenceIterator {
 public:
  explicit ListOfValuesSettingsReferenceIterator(std::unique_ptr<ListValueIterator> iterator)
      : m_pIterator(std::move(iterator)) {}
  virtual ~ListOfValuesSettingsReferenceIterator() = default;
  ListValueIterator& GetListIterator() const { return *m_pIterator; }

 private:
  std::unique_ptr<ListValueIterator> m_pIterator;
};

/// Views a given list, a held list, or an empty list.
class ListOfValuesSettingsReference {
 public:
  using SharedListOfValues = SharedPtr<ListOfValues, SharedPtrCompare<ListOfValues>>;

  /// Views an empty list.
  ListOfValuesSettingsReference();
  /// Views `list` without keeping it alive (an empty list for null).
  ListOfValuesSettingsReference(ListOfValues const* list, bool flag);
  /// Holds and views `list` (an empty list when it holds none).
  ListOfValuesSettingsReference(SharedListOfValues const& list, bool flag);
  /// Shares both lists and views what the other views.
  ListOfValuesSettingsReference(ListOfValuesSettingsReference const& other) = default;
  ListOfValuesSettingsReference& operator=(ListOfValuesSettingsReference const& other);
  /// Releases the held list.
  virtual ~ListOfValuesSettingsReference();

  std::uint64_t GetSize() const { return m_pList->GetSize(); }
  bool GetFlag() const { return m_bFlag; }
  /// True when an item names a value of the same enum.
  bool IsValueIdInList(ValueId const& value) const;
  /// Clears `values` and appends the value of every item in list order.
  void GetVectorOfValues(std::vector<ValueId>& values) const;
  SharedPtr<std::vector<ValueId>> GetSharedVectorOfValues() const;
  /// The items' job-ticket texts joined by ", ".
  CXString GetCpssDisplayStringForValueList() const;
  ListOfValues const& GetListOfValuesRef() const { return *m_pList; }
  virtual void Dump() const {}

  std::unique_ptr<ListOfValuesSettingsReferenceIterator> GetIterator() const;
  void Increment(ListOfValuesSettingsReferenceIterator& iterator) const;
  bool IsValid(ListOfValuesSettingsReferenceIterator const& iterator) const;
  /// The value id of the item under the iterator; ExceptionAttributeValueTypeMismatch when its
  /// option holds a feature.
  ValueId const& GetValue(ListOfValuesSettingsReferenceIterator const& iterator) const;

 private:
  void GetSetOfValues(std::set<ValueId>& values) const;
  ValueId const& ValueOf(Attribute const& item) const;

  static ListOfValues const& EmptyList();

  ListOfValues const* m_pList;
  SharedListOfValues m_heldList;
  bool m_bFlag = false;
};
