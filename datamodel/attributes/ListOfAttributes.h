// ListOfAttributes: the list value whose items are named: each item is an attribute named by a
// feature or capability id, no two items with equal ids, kept in a hash table by id.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "Attribute.h"
#include "ListValue.h"

/// Hash and key equality of the index: the id's checksum value, and neither id less than the
/// other. Both also take a plain id, so that a look-up shares and allocates nothing.
struct ListOfAttributesKeyHash {
  using is_transparent = void;
  std::size_t operator()(AttributeId const* id) const { return id->GetValueForChecksum(); }
  std::size_t operator()(ListValue::SharedAttributeId const& id) const { return (*this)(id.Get()); }
};
struct ListOfAttributesKeyEqual {
  using is_transparent = void;
  static AttributeId const* Of(AttributeId const* id) { return id; }
  static AttributeId const* Of(ListValue::SharedAttributeId const& id) { return id.Get(); }
  template <class A, class B>
  bool operator()(A const& a, B const& b) const {
    return !Of(a)->LessThan(*Of(b)) && !Of(b)->LessThan(*Of(a));
  }
};

/// The index of a list of attributes: the key is the very id object the item holds.
using ListOfAttributesIndex = std::unordered_map<ListValue::SharedAttributeId, SharedPtr<Attribute>,
                                                 ListOfAttributesKeyHash, ListOfAttributesKeyEqual>;

/// An iterator over a list of attributes: one entry of the index.
class ListOfAttributesIterator : public ListValueIterator {
 public:
  explicit ListOfAttributesIterator(ListOfAttributesIndex::iterator position)
      : ListValueIterator(AttributeValue::AVTE_LISTOFATTRIBUTES), m_position(position) {}
  ListOfAttributesIndex::iterator m_position;
};

/// Named items in the order of the index.
class ListOfAttributes : public ListValue {
 public:
  using SharedAttribute = SharedPtr<Attribute>;

  /// Empty and specified.
  ListOfAttributes();
  ListOfAttributes(ListOfAttributes const&) = delete;
  /// Copies flag and items (deep copies) inside a change bracket; nothing for itself.
  ListOfAttributes& operator=(ListOfAttributes const& other);
  ~ListOfAttributes() override;

  // ---- AttributeValue ----
  CXString GetAsCpssString() const override { return CXString(); }
  void ProcessTransactorChange(Transactor* transactor) override;
  std::unique_ptr<AttributeValue> Clone() const override;
  /// A new list whose index holds the very same items.
  std::unique_ptr<AttributeValue> ShallowClone() const override;
  bool IsEqual(AttributeValue const& other) const override;
  bool Assign(AttributeValue const& other) override;
  bool LessThan(AttributeValue const& other) const override;
  CXString GetDumpDisplayString(bool verbose) const override;
  void Dump(bool) const override {}

  // ---- ListValue ----
  bool IsEmpty() const override { return m_index.empty(); }
  std::uint64_t GetSize() const override { return m_index.size(); }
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

  // ---- Lists of attributes ----
  /// The common step of every addition: refuses list-item ids and ids already present.
  Attribute* AddAttribute(SharedAttribute const& item) override;
  /// Replaces the items by deep copies of the other's and takes its flag.
  void CopyItemsFrom(ListOfAttributes const& other);
  /// One pass of the two-pass equality: the items of this list against the other's.
  bool CompareItemsWith(ListOfAttributes const& other, AttributeIdVector const& excluded, bool excludeAtTopOnly,
                        AttributeIdVector const& seen, AttributeIdVector& compared) const;

  ListOfAttributesIterator& GetListOfAttributesIterator(ListValueIterator& iterator) const;
  ListOfAttributesIterator const& GetListOfAttributesIterator(ListValueIterator const& iterator) const;

 protected:
  bool OkToSetToSpecified() const override { return true; }

 private:
  ListOfAttributesIndex::iterator Position(std::uint32_t index) const;

  mutable ListOfAttributesIndex m_index;
};
