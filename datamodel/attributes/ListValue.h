// ListValue: the interface of the two list syntaxes (list of values, list of attributes) with
// their iterators. It adds no field to AttributeValue.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AttributeIdCompare.h"
#include "AttributeValue.h"
#include "SharedPtr.h"

class Attribute;
class AttributeId;

/// The abstract base of the iterators over a list's items; the kind is the list's syntax.
class ListValueIterator {
 public:
  virtual ~ListValueIterator() = default;
  AttributeValue::AttributeValueEnum GetKind() const { return m_eKind; }

 protected:
  explicit ListValueIterator(AttributeValue::AttributeValueEnum kind) : m_eKind(kind) {}

 private:
  AttributeValue::AttributeValueEnum m_eKind;
};

/// The common base of ListOfValues and ListOfAttributes.
class ListValue : public AttributeValue {
 public:
  using SharedAttributeId = SharedPtr<AttributeId, AttributeIdCompare>;
  using AttributeIdVector = std::vector<SharedAttributeId>;

  bool IsList() const override { return true; }

  virtual bool IsEmpty() const = 0;
  virtual std::uint64_t GetSize() const = 0;
  /// The item under a valid iterator of this list.
  virtual Attribute& GetAttribute(ListValueIterator& iterator) = 0;
  virtual Attribute const& GetAttribute(ListValueIterator const& iterator) const = 0;
  /// The item whose identifier equals `id`, or null.
  virtual Attribute* FindAttribute(AttributeId const& id) = 0;
  virtual Attribute const* FindAttribute(AttributeId const& id) const = 0;
  /// The item at a position, or null beyond the last.
  virtual Attribute* FindAttributeByIndex(std::uint32_t index) = 0;
  virtual Attribute const* FindAttributeByIndex(std::uint32_t index) const = 0;
  /// The item at a position; ExceptionIndexOutOfBounds beyond the last.
  virtual Attribute& GetAttributeByIndex(std::uint32_t index) = 0;
  virtual Attribute const& GetAttributeByIndex(std::uint32_t index) const = 0;
  /// Appends a copy; answers the new item.
  virtual Attribute* AddAttribute(Attribute const& attribute) = 0;
  /// Appends the attribute itself (destroyed when refused); answers the new item.
  virtual Attribute* AddAttribute(std::unique_ptr<Attribute> attribute) = 0;
  /// Appends the shared attribute itself; answers it.
  virtual Attribute* AddAttribute(SharedPtr<Attribute> const& item) = 0;
  /// Removes the item that is this very attribute; nothing for null or a stranger.
  virtual void DeleteAttribute(Attribute const* attribute) = 0;
  virtual void DeleteAllAttributes() = 0;
  /// An iterator on the first item, valid while the list is changed only through it.
  virtual std::unique_ptr<ListValueIterator> CreateValuesIterator() const = 0;
  virtual void Increment(ListValueIterator& iterator) const = 0;
  /// True while the iterator has not passed the last item.
  virtual bool IsValid(ListValueIterator const& iterator) const = 0;
  /// Removes the item under the iterator, which then stands on the following item; no change
  /// bracket and no renumbering.
  virtual void DeleteAttributeAt(ListValueIterator& iterator) = 0;
  /// Structural equality, leaving out `excluded` (only at this level when `excludeAtTopOnly`).
  virtual bool IsEqualExcluding(ListValue const& other, AttributeIdVector const& excluded,
                                bool excludeAtTopOnly) const = 0;

  /// True when an item's value is specified, or is a list that has a specified item.
  bool HasSpecifiedItems() const;
  /// Replaces the value of the item named `id` (true) or adds a new item (false); a null value
  /// changes nothing and answers false. Meant for lists of attributes.
  bool AddAttributeWithValue(AttributeId const& id, std::unique_ptr<AttributeValue> value);
  /// Appends a new item holding a copy of `id` and the value, the item made with its shared
  /// block in one allocation; answers the item.
  Attribute* AddNewAttribute(AttributeId const& id, std::unique_ptr<AttributeValue> value);
  /// Adds an item whose value is a new empty list of `syntax` and answers that list; a list
  /// item identifier learns the position the list gave the item. ExceptionAttributeValueTypeMismatch
  /// for a syntax that is no list, ExceptionInvalidAttributeOperationParamter when the list
  /// refuses the item (answers none); nothing is added then.
  ListValue& AddListAttribute(AttributeId& id, AttributeValueEnum syntax);

 protected:
  ListValue(AttributeValueEnum type, bool specified) : AttributeValue(type, specified) {}
  ListValue(ListValue const& other) = default;

  /// Brackets a change of the list for its transactor; ends it however the scope is left.
  class ChangeScope {
   public:
    explicit ChangeScope(ListValue& list) : m_list(list) { m_list.BeginChange(); }
    ~ChangeScope() { m_list.EndChange(); }
    ChangeScope(ChangeScope const&) = delete;
    ChangeScope& operator=(ChangeScope const&) = delete;

   private:
    ListValue& m_list;
  };
};
