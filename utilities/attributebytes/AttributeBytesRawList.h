// AttributeBytesRawList: the serialised list ("ABRL" and the records back to back), which keeps
// the record bytes as stored and parses a record only when it is read; and its iterator.
#pragma once

#include <memory>

#include "AttributeBytes.h"
#include "AttributeBytesList.h"
#include "ByteBuffer.h"

class AttributeBytesIndexedList;

/// A byte offset into a raw list's record bytes (0 is the first record).
class AttributeBytesRawListIterator : public AttributeBytesListIterator {
 public:
  explicit AttributeBytesRawListIterator(unsigned int offset = 0) : m_offset(offset) {}
  AttributeBytesRawListIterator(AttributeBytesRawListIterator const&) = default;
  AttributeBytesRawListIterator& operator=(AttributeBytesRawListIterator const&) = default;

  unsigned int GetOffset() const { return m_offset; }
  void SetOffset(unsigned int offset) { m_offset = offset; }

 private:
  unsigned int m_offset;
};

/// A list held as its record bytes; may hold repeated identifiers in any order.
class AttributeBytesRawList : public AttributeBytesList {
 public:
  AttributeBytesRawList() = default;
  /// Imports a raw-list state (see ImportAttributeBytesRawListState).
  explicit AttributeBytesRawList(ByteBuffer const& state);
  AttributeBytesRawList(AttributeBytesRawList const& other) = default;
  AttributeBytesRawList& operator=(AttributeBytesRawList const& other) = default;
  ~AttributeBytesRawList() override = default;

  bool IsEmpty() const override { return m_length == 0; }
  /// Parses the first record: true when it ends exactly at the end of the bytes.
  bool LengthIsExactlyOne() const override;
  std::unique_ptr<AttributeBytesListIterator> GetIterator() const override;
  bool IsValid(AttributeBytesListIterator const& iterator) const override;
  /// Raises ExceptionIndexOutOfBounds at the end; a malformed record raises and leaves the
  /// iterator where it was.
  AttributeBytes GetNextAttributeBytes(AttributeBytesListIterator& iterator) const override;
  /// Append the record's bytes; repeated identifiers are not checked.
  void AddAttributeBytes(AttributeBytesSharedPtr& record) override;
  void AddAttributeBytes(AttributeBytes const& record) override;
  void DeleteAllAttributeBytes() override;
  void Dump(bool) const override {}

  AttributeBytesRawListIterator GetRawListIterator() const { return AttributeBytesRawListIterator(0); }
  bool IsValidRawListIterator(AttributeBytesRawListIterator const& iterator) const;
  /// The record at the iterator, which moves to the next one.
  AttributeBytesSharedPtr GetNextAttributeBytesFromRawListIterator(AttributeBytesRawListIterator& iterator) const;
  /// The iterator as a raw-list iterator; another kind raises ExceptionAttributeValueTypeMismatch.
  AttributeBytesRawListIterator& GetRawListIteratorFromGenericIterator(AttributeBytesListIterator& iterator) const;
  AttributeBytesRawListIterator const& GetRawListIteratorFromGenericIterator(
      AttributeBytesListIterator const& iterator) const;

  /// "ABRL" followed by the record bytes.
  ByteBuffer GetAttributeBytesRawListState() const;
  /// Replaces the record bytes with those after the "ABRL" signature, unparsed. A missing
  /// signature raises ExceptionMissingOrBadAttributeBytesFormat, fewer than 4 bytes
  /// ExceptionNotEnoughBytesForDesiredDataType; the list is then unchanged.
  void ImportAttributeBytesRawListState(ByteBuffer const& state);
  /// Replaces the records with those of the indexed list, in its key order.
  void ImportFromIndexedList(AttributeBytesIndexedList const& list);

  /// Byte-for-byte equal record bytes.
  bool operator==(AttributeBytesRawList const& other) const;

 protected:
  AttributeBytesSharedPtr GetNextAttributeBytesSharedPtr(AttributeBytesListIterator& iterator) const override;

 private:
  void AppendRecord(AttributeBytes const& record);

  ByteBuffer m_bytes;
  unsigned int m_length = 0;
};
