// AttributeBytesList: the interface shared by the serialised and the indexed lists of
// attribute-bytes records, and the abstract iterator they hand out.
#pragma once

#include <memory>

#include "AttributeBytes.h"

/// A position in a list; each kind of list has its own iterator class.
class AttributeBytesListIterator {
 public:
  virtual ~AttributeBytesListIterator() = default;

 protected:
  AttributeBytesListIterator() = default;
  AttributeBytesListIterator(AttributeBytesListIterator const&) = default;
  AttributeBytesListIterator& operator=(AttributeBytesListIterator const&) = default;
};

/// A sequence of attribute-bytes records.
class AttributeBytesList {
 public:
  AttributeBytesList() = default;
  AttributeBytesList(AttributeBytesList const&) = default;
  AttributeBytesList& operator=(AttributeBytesList const&) = default;
  virtual ~AttributeBytesList() = default;

  virtual bool IsEmpty() const = 0;
  virtual bool LengthIsExactlyOne() const = 0;
  /// A new iterator at the first record.
  virtual std::unique_ptr<AttributeBytesListIterator> GetIterator() const = 0;
  /// Whether the iterator stands on a record.
  virtual bool IsValid(AttributeBytesListIterator const& iterator) const = 0;
  /// A copy of the record at the iterator; advances the iterator.
  virtual AttributeBytes GetNextAttributeBytes(AttributeBytesListIterator& iterator) const = 0;
  virtual void AddAttributeBytes(AttributeBytesSharedPtr& record) = 0;
  virtual void AddAttributeBytes(AttributeBytes const& record) = 0;
  virtual void DeleteAllAttributeBytes() = 0;
  /// Diagnostic hook; writes nothing.
  virtual void Dump(bool flag) const = 0;

  /// Replaces the records with those of `other`, in its order. A failure part way leaves the
  /// records added so far.
  void ImportFromOtherList(AttributeBytesList const& other);

 protected:
  /// Like GetNextAttributeBytes, handing out the record as a shared pointer.
  virtual AttributeBytesSharedPtr GetNextAttributeBytesSharedPtr(AttributeBytesListIterator& iterator) const = 0;
};
