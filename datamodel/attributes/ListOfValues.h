// ListOfValues: the list value whose items are numbered: item i is named by a list-item id of
// index i, and every item value has the list's one element syntax.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Attribute.h"
#include "AttributeIdCompare.h"
#include "FeatureId.h"
#include "ListOfValuesItemId.h"
#include "ListValue.h"
#include "SharedPtr.h"

class AttributeValueLessComparison;

/// An iterator over a list of values: the position of an item.
class ListOfValuesIterator : public ListValueIterator {
 public:
  ListOfValuesIterator() : ListValueIterator(AttributeValue::AVTE_LISTOFVALUES) {}
  std::size_t m_position = 0;
};

/// A sequence of items addressed by position.
class ListOfValues : public ListValue {
 public:
  using SharedAttribute = SharedPtr<Attribute>;
  using SharedAttributeValue = SharedPtr<AttributeValue>;
  using SharedAttributeValueVector = std::vector<SharedAttributeValue>;
  using SharedFeatureIdOrderedSet = std::set<SharedPtr<FeatureId const, AttributeIdCompare>>;
  /// Pairs of (identifier with the old index, identifier with the new index).
  using ItemIdChanges = std::vector<std::pair<ListOfValuesItemId, ListOfValuesItemId>>;

  /// Empty, specified, element syntax 1 (fixed by the first item).
  ListOfValues();
  /// Deep copy of the items; no transactor.
  ListOfValues(ListOfValues const& other);
  ListOfValues& operator=(ListOfValues const&) = delete;
  ~ListOfValues() override;

  /// Order-free equality of the items (the policy of shared lists).
  bool operator==(ListOfValues const& other) const { return IsEqualExcluding(other, AttributeIdVector(), true); }
  /// Lists of values never order.
  bool operator<(ListOfValues const&) const { return false; }

  AttributeValueEnum GetElementSyntax() const { return m_eElementSyntax; }

  // ---- AttributeValue ----
  CXString GetAsCpssString() const override { return CXString(); }
  void ProcessTransactorChange(Transactor* transactor) override;
  std::unique_ptr<AttributeValue> Clone() const override;
  /// A new list holding the very same items.
  std::unique_ptr<AttributeValue> ShallowClone() const override;
  bool IsEqual(AttributeValue const& other) const override;
  bool Assign(AttributeValue const& other) override;
  bool LessThan(AttributeValue const& other) const override;
  CXString GetDumpDisplayString(bool verbose) const override;
  void Dump(bool) const override {}

  // ---- ListValue ----
  bool IsEmpty() const override { return m_items.empty() && !m_compact; }
  std::uint64_t GetSize() const override { return m_items.size() + (m_compact ? m_compact->size() : 0); }
  Attribute& GetAttribute(ListValueIterator& iterator) override;
  Attribute const& GetAttribute(ListValueIterator const& iterator) const override;
  Attribute* FindAttribute(AttributeId const& id) override;
  Attribute const* FindAttribute(AttributeId const& id) const override;
  Attribute* FindAttributeByIndex(std::uint32_t index) override;
  Attribute const* FindAttributeByIndex(std::uint32_t index) const override;
  Attribute& GetAttributeByIndex(std::uint32_t index) override;
  Attribute const& GetAttributeByIndex(std::uint32_t index) const override;
  Attribute* AddAttribute(Attribute const& attribute) override;
  Attribute* AddAttribute(std::unique_ptr<Attribute> attribute) override;
  void DeleteAttribute(Attribute const* attribute) override;
  void DeleteAllAttributes() override;
  std::unique_ptr<ListValueIterator> CreateValuesIterator() const override;
  void Increment(ListValueIterator& iterator) const override;
  bool IsValid(ListValueIterator const& iterator) const override;
  void DeleteAttributeAt(ListValueIterator& iterator) override;
  bool IsEqualExcluding(ListValue const& other, AttributeIdVector const& excluded,
                        bool excludeAtTopOnly) const override;

  // ---- Lists of values ----
  /// The common step of every addition: the item gets the next position as its index.
  Attribute* AddAttribute(SharedAttribute const& item) override;
  /// Appends an item with that value; ExceptionInvalidAttributeOperationParamter for null.
  Attribute* AddAttributeValue(std::unique_ptr<AttributeValue> value);
  /// The same with a shared value, which the item holds beside its other sharers.
  Attribute* AddAttributeValue(SharedAttributeValue value);
  /// Appends an item with a clone of the value, whatever its syntax.
  Attribute* AddRangeOfIntegerItem(AttributeValue const& value);
  /// As AddAttributeValue unless an item holds an equal value: then the value is destroyed
  /// and the answer is null.
  Attribute* AddUniqueAttributeValue(std::unique_ptr<AttributeValue> value);
  /// Appends one item per value; the items share the values and the caller's references
  /// keep pointing at them.
  void AddSharedAttributeValues(SharedAttributeValueVector& values);
  /// Appends an option item naming each feature, in the order given. The items are kept as the
  /// features' numbers and made into items only when one is read, looked up, changed or handed
  /// out: a list of thousands of features costs a few bytes an item until then.
  void AddFeatureOptions(std::vector<DataModelIds::tagFeatureEnum> const& features);
  /// The same; the numbers of a list without items kept as numbers are the vector itself.
  void AddFeatureOptions(std::vector<DataModelIds::tagFeatureEnum>&& features);
  /// The features, in list order, of a list whose every item was appended by AddFeatureOptions
  /// and none made into an item yet; null for any other list (an empty one among them).
  std::vector<DataModelIds::tagFeatureEnum> const* GetCompactFeatures() const {
    return m_items.empty() ? m_compact.get() : nullptr;
  }
  /// Appends the values the list does not hold yet; true when it appended any. Values that
  /// are not appended stay with the caller.
  bool ApplyValueList(SharedAttributeValueVector& values);
  /// ExceptionIndexOutOfBounds beyond the last item.
  AttributeValue& GetAttributeValueByIndex(std::uint32_t index) const;
  void DeleteAttributeByIndex(std::uint32_t index);
  /// Removes the first item that is an option naming `feature` and renumbers the rest; true
  /// when there was one. Compact items stay compact.
  bool DeleteFeatureOption(DataModelIds::tagFeatureEnum feature);
  /// Exchanges two items and their indexes; nothing when either is out of range.
  void SwapItems(std::uint32_t first, std::uint32_t second);
  /// Sorts the items by value and renumbers them; true when an index changed.
  bool SortItems(AttributeValueLessComparison const& less, ItemIdChanges& changes);
  /// Numbers the items at positions [first, end) from `startIndex`; true when an index changed.
  bool RenumberItems(std::uint32_t startIndex, std::size_t first, std::size_t end, ItemIdChanges& changes);
  void CopyItemsFrom(ListOfValues const& other);
  /// Moves the features of a list of feature options into `features`; the list is emptied.
  void ExtractFeatureIds(SharedFeatureIdOrderedSet& features);
  /// Moves the values into `values` in list order; the list is emptied.
  void ExtractValues(SharedAttributeValueVector& values);

  ListOfValuesIterator& GetListOfValuesIterator(ListValueIterator& iterator) const;
  ListOfValuesIterator const& GetListOfValuesIterator(ListValueIterator const& iterator) const;

 protected:
  bool OkToSetToSpecified() const override { return true; }

 private:
  using CompactFeatures = std::vector<DataModelIds::tagFeatureEnum>;

  /// Fixes the element syntax on the first value and refuses another syntax afterwards.
  void CheckElementSyntax(AttributeValue const* value);
  void CheckElementSyntax(AttributeValueEnum syntax);
  /// Every item, the compact ones made into items first.
  std::vector<SharedAttribute>& Items() const {
    if (m_compact) MakeCompactItems();
    return m_items;
  }
  /// Makes the compact items into items at the end of the list; the list's content is unchanged,
  /// so no change bracket is opened.
  void MakeCompactItems() const;
  /// True when the list holds this very value object.
  bool HoldsValueObject(AttributeValue const* value) const;
  bool HoldsEqualValue(AttributeValue const& value) const;

  AttributeValueEnum m_eElementSyntax = AVTE_UNSPECIFIED;
  // The items in list order: those made so far, then the compact ones (never an empty vector).
  mutable std::vector<SharedAttribute> m_items;
  mutable std::unique_ptr<CompactFeatures> m_compact;
};
