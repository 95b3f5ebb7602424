// AttributeBytesIndexedList: the keyed form of an attribute-bytes list (each identifier once, in
// identifier order), with typed getters and the "ABIL" state.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "AttributeBytes.h"
#include "AttributeBytesId.h"
#include "AttributeBytesList.h"
#include "AttributeBytesValue.h"
#include "ByteBuffer.h"
#include "CXString.h"
#include "Dimension.h"
#include "SharedPtr.h"
#include "UtcTime.h"
#include "tlmwin/types.h"

class AttributeBytesRawList;

/// The data model's feature and value numbers; their enumerators belong to the data model.
namespace DataModelIds {
enum tagFeatureEnum : LONG;
enum tagValueEnum : LONG;
}  // namespace DataModelIds

/// Orders identifier pointers by the identifiers' own ordering.
struct AttributeBytesIdPtrLess {
  bool operator()(AttributeBytesId const* left, AttributeBytesId const* right) const { return left->LessThan(*right); }
};

/// The entries of an indexed list: identifier (owned by its record) to the shared record.
using AttributeBytesIndexedMap = std::map<AttributeBytesId const*, AttributeBytesSharedPtr, AttributeBytesIdPtrLess>;

/// A position in an indexed list: an entry, or the end.
class AttributeBytesIndexedListIterator : public AttributeBytesListIterator {
 public:
  explicit AttributeBytesIndexedListIterator(AttributeBytesIndexedMap::const_iterator position) : m_position(position) {}
  AttributeBytesIndexedListIterator(AttributeBytesIndexedListIterator const&) = default;
  AttributeBytesIndexedListIterator& operator=(AttributeBytesIndexedListIterator const&) = default;

  AttributeBytesIndexedMap::const_iterator m_position;
};

/// Records keyed by identifier. Copies share the records; the list never changes a record.
class AttributeBytesIndexedList : public AttributeBytesList {
 public:
  /// The value number an option holds when its value is given by name.
  static constexpr LONG kNewValueIdNumber = 10210;
  /// The value number the option getters answer by default.
  static constexpr LONG kDefaultOptionValue = 5001;

  AttributeBytesIndexedList() = default;
  /// Imports an "ABIL" state.
  explicit AttributeBytesIndexedList(ByteBuffer const& state);
  AttributeBytesIndexedList(AttributeBytesIndexedList const& other);
  AttributeBytesIndexedList& operator=(AttributeBytesIndexedList const& other);
  ~AttributeBytesIndexedList() override;

  /// Replaces `state` with "ABIL" and the raw-list state of the records in key order.
  void GetAttributeBytesIndexedListState(ByteBuffer& state) const;
  /// Imports an "ABIL" state; a wrong signature leaves the list unchanged.
  void ImportAttributeBytesIndexedListState(ByteBuffer const& state);
  /// Replaces the entries with the records of `raw`; a repeated identifier ends the import.
  void ImportFromRawList(AttributeBytesRawList const& raw);
  DWORD GetNumberOfAttributeBytes() const { return static_cast<DWORD>(m_entries.size()); }

  // List interface.
  bool IsEmpty() const override;
  bool LengthIsExactlyOne() const override;
  std::unique_ptr<AttributeBytesListIterator> GetIterator() const override;
  bool IsValid(AttributeBytesListIterator const& iterator) const override;
  AttributeBytes GetNextAttributeBytes(AttributeBytesListIterator& iterator) const override;
  /// Adds the shared record; raises ExceptionDuplicateAttributeId when its identifier is present.
  void AddAttributeBytes(AttributeBytesSharedPtr& record) override;
  void AddAttributeBytes(AttributeBytes const& record) override;
  void DeleteAllAttributeBytes() override;
  void Dump(bool) const override {}

  // Lookup and change by identifier.
  AttributeBytes const* GetAttributeBytesPtr(AttributeBytesId const& id) const;
  /// The record; raises ExceptionFeatureNotFound when there is none.
  AttributeBytes const& GetAttributeBytesRef(AttributeBytesId const& id) const;
  /// The record's value when it has `type`, else null (see the flag rules of the getters).
  AttributeBytesValue const* GetAttributeBytesValue(AttributeBytesId const& id,
                                                    AttributeBytesValue::AttributeBytesValueEnum type,
                                                    bool* specified) const;
  /// Replaces the entry of `id` with a record holding clones of both.
  void SetAttributeBytes(AttributeBytesId const& id, AttributeBytesValue const& value);
  void DeleteAttributesBytes(AttributeBytesId const& id);

  // Iteration in key order.
  AttributeBytesIndexedListIterator GetIndexedListIterator() const;
  bool IsValidIndexedListIterator(AttributeBytesIndexedListIterator const& iterator) const;
  AttributeBytes GetNextAttributeBytesFromIndexedListIterator(AttributeBytesIndexedListIterator& iterator) const;
  void IncrementIndexedListIterator(AttributeBytesIndexedListIterator& iterator) const;
  void Increment(AttributeBytesListIterator& iterator) const;
  AttributeBytes const& GetAttributeBytesRefFromIndexedListIterator(AttributeBytesIndexedListIterator const& iterator) const;
  AttributeBytes const& GetAttributeBytesRef(AttributeBytesListIterator const& iterator) const;
  AttributeBytesIndexedListIterator& GetIndexedListIteratorFromGenericIterator(AttributeBytesListIterator& iterator) const;
  AttributeBytesIndexedListIterator const& GetIndexedListIteratorFromGenericIterator(
      AttributeBytesListIterator const& iterator) const;

  // Typed getters: a missing, unspecified or differently typed value gives the default.
  LONG GetOptionValue(AttributeBytesFeatureId const& id, bool* specified) const;
  LONG GetOptionValue(AttributeBytesId const& id, bool* specified) const;
  LONG GetOptionValueByIndex(unsigned long index, bool* specified) const;
  LONG GetOptionValueOrNewId(AttributeBytesFeatureId const& id, CXString& newId, bool* specified) const;
  LONG GetOptionValueOrNewIdByAnyId(AttributeBytesId const& id, CXString& newId, bool* specified) const;
  CXString GetNewOptionValueId(AttributeBytesFeatureId const& id, bool* specified) const;
  CXString GetStringValue(AttributeBytesFeatureId const& id, bool* specified) const;
  LONG GetIntegerValue(AttributeBytesFeatureId const& id, bool* specified) const;
  void GetRangeOfIntegerValue(AttributeBytesFeatureId const& id, LONG& low, LONG& high, bool* specified) const;
  Dimension GetDimensionValue(AttributeBytesFeatureId const& id, bool* specified) const;
  void GetDataBlobValue(AttributeBytesFeatureId const& id, ByteBuffer& bytes, bool* specified) const;
  UtcTime GetDateTimeValue(AttributeBytesFeatureId const& id, bool* specified) const;
  bool GetBooleanValue(AttributeBytesFeatureId const& id, bool* specified) const;

  // Collections: list values used as nested records.
  bool GetCollection(AttributeBytesId const& id, AttributeBytesIndexedList& collection) const;
  bool GetCollection(AttributeBytesFeatureId const& id, AttributeBytesIndexedList& collection) const;
  bool GetCollectionByIndex(unsigned long index, AttributeBytesIndexedList& collection) const;
  /// Width (feature 172) and height (feature 173) of a paper-size collection.
  void GetPaperSizeValues(AttributeBytesFeatureId const& id, Dimension& width, Dimension& height,
                          bool* specified) const;

  // Lists of values held under list-of-values items 0 .. n-1.
  std::vector<std::pair<DataModelIds::tagValueEnum, CXString>> GetListOfValues() const;
  std::vector<DataModelIds::tagFeatureEnum> GetListOfFeatures() const;

 protected:
  AttributeBytesSharedPtr GetNextAttributeBytesSharedPtr(AttributeBytesListIterator& iterator) const override;

 private:
  // The specified value of `type` under `id`, else null; the flag as the typed getters set it.
  AttributeBytesValue const* FindSpecified(AttributeBytesId const& id, AttributeBytesValue::AttributeBytesValueEnum type,
                                           bool* specified) const;

  AttributeBytesIndexedMap m_entries;
};
