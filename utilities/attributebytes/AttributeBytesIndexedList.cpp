// AttributeBytesIndexedList: keyed storage of shared records, its "ABIL" state, key-order
// iteration and the typed getters over the records' values.
#include "AttributeBytesIndexedList.h"

#include <cstring>

#include "AttributeBytesListValue.h"
#include "AttributeBytesRawList.h"
#include "AttributeBytesWire.h"

namespace {

constexpr WCHAR kSourceFile[] = u"utilities\\attributebytes\\attributebytesindexedlist";
constexpr unsigned char kSignature[4] = {'A', 'B', 'I', 'L'};
constexpr LONG kPaperWidthFeature = 172;
constexpr LONG kPaperHeightFeature = 173;

}  // namespace

AttributeBytesIndexedList::AttributeBytesIndexedList(ByteBuffer const& state) {
  ImportAttributeBytesIndexedListState(state);
}

AttributeBytesIndexedList::AttributeBytesIndexedList(AttributeBytesIndexedList const& other)
    : AttributeBytesList(other), m_entries(other.m_entries) {}

AttributeBytesIndexedList& AttributeBytesIndexedList::operator=(AttributeBytesIndexedList const& other) {
  if (this != &other) m_entries = other.m_entries;
  return *this;
}

AttributeBytesIndexedList::~AttributeBytesIndexedList() = default;

void AttributeBytesIndexedList::GetAttributeBytesIndexedListState(ByteBuffer& state) const {
  AttributeBytesRawList raw;
  raw.ImportFromIndexedList(*this);
  ByteBuffer rawState = raw.GetAttributeBytesRawListState();
  ByteBuffer result;
  result.reserve(sizeof kSignature + rawState.size());
  result.appendLpbyte(kSignature, sizeof kSignature);
  result.append(rawState);
  state = std::move(result);
}

void AttributeBytesIndexedList::ImportAttributeBytesIndexedListState(ByteBuffer const& state) {
  static constexpr WCHAR kFunction[] = u"AttributeBytesIndexedList::ImportAttributeBytesIndexedListState";
  if (state.size() < sizeof kSignature) TLM_AB_THROW(ExceptionNotEnoughBytesForDesiredDataType, kSourceFile, kFunction);
  if (std::memcmp(state.data(), kSignature, sizeof kSignature) != 0)
    TLM_AB_THROW(ExceptionMissingOrBadAttributeBytesFormat, kSourceFile, kFunction);
  AttributeBytesRawList raw(ByteBuffer(state.begin() + sizeof kSignature, state.end()));
  ImportFromRawList(raw);
}

void AttributeBytesIndexedList::ImportFromRawList(AttributeBytesRawList const& raw) {
  DeleteAllAttributeBytes();
  AttributeBytesRawListIterator iterator = raw.GetRawListIterator();
  while (raw.IsValidRawListIterator(iterator)) {
    AttributeBytesSharedPtr record = raw.GetNextAttributeBytesFromRawListIterator(iterator);
    AddAttributeBytes(record);
  }
}

bool AttributeBytesIndexedList::IsEmpty() const { return m_entries.empty(); }

bool AttributeBytesIndexedList::LengthIsExactlyOne() const { return m_entries.size() == 1; }

std::unique_ptr<AttributeBytesListIterator> AttributeBytesIndexedList::GetIterator() const {
  return std::make_unique<AttributeBytesIndexedListIterator>(m_entries.begin());
}

bool AttributeBytesIndexedList::IsValid(AttributeBytesListIterator const& iterator) const {
  return IsValidIndexedListIterator(GetIndexedListIteratorFromGenericIterator(iterator));
}

AttributeBytes AttributeBytesIndexedList::GetNextAttributeBytes(AttributeBytesListIterator& iterator) const {
  return GetNextAttributeBytesFromIndexedListIterator(GetIndexedListIteratorFromGenericIterator(iterator));
}

AttributeBytesSharedPtr AttributeBytesIndexedList::GetNextAttributeBytesSharedPtr(
    AttributeBytesListIterator& iterator) const {
  AttributeBytesIndexedListIterator& position = GetIndexedListIteratorFromGenericIterator(iterator);
  if (!IsValidIndexedListIterator(position))
    TLM_AB_THROW(ExceptionIndexOutOfBounds, kSourceFile, u"AttributeBytesIndexedList::GetNextAttributeBytesSharedPtr");
  AttributeBytesSharedPtr record = position.m_position->second;
  ++position.m_position;
  return record;
}

void AttributeBytesIndexedList::AddAttributeBytes(AttributeBytesSharedPtr& record) {
  AttributeBytesId const* key = &record->GetAttributeBytesId();
  if (m_entries.count(key) != 0)
    TLM_AB_THROW(ExceptionDuplicateAttributeId, kSourceFile, u"AttributeBytesIndexedList::AddAttributeBytes");
  m_entries.emplace(key, record);
}

void AttributeBytesIndexedList::AddAttributeBytes(AttributeBytes const& record) {
  AttributeBytesSharedPtr shared(new AttributeBytes(record));
  AddAttributeBytes(shared);
}

void AttributeBytesIndexedList::DeleteAllAttributeBytes() { m_entries.clear(); }

AttributeBytes const* AttributeBytesIndexedList::GetAttributeBytesPtr(AttributeBytesId const& id) const {
  auto it = m_entries.find(&id);
  return it == m_entries.end() ? nullptr : it->second.Get();
}

AttributeBytes const& AttributeBytesIndexedList::GetAttributeBytesRef(AttributeBytesId const& id) const {
  AttributeBytes const* record = GetAttributeBytesPtr(id);
  if (!record) TLM_AB_THROW(ExceptionFeatureNotFound, kSourceFile, u"AttributeBytesIndexedList::GetAttributeBytesRef");
  return *record;
}

AttributeBytesValue const* AttributeBytesIndexedList::GetAttributeBytesValue(
    AttributeBytesId const& id, AttributeBytesValue::AttributeBytesValueEnum type, bool* specified) const {
  AttributeBytes const* record = GetAttributeBytesPtr(id);
  if (!record) {
    if (specified) *specified = false;
    return nullptr;
  }
  AttributeBytesValue const& value = record->GetAttributeBytesValue();
  if (value.GetAttributeBytesValueType() != type) return nullptr;
  if (specified) *specified = value.IsSpecified();
  return &value;
}

void AttributeBytesIndexedList::SetAttributeBytes(AttributeBytesId const& id, AttributeBytesValue const& value) {
  AttributeBytes record(id, value);
  DeleteAttributesBytes(id);
  AddAttributeBytes(record);
}

void AttributeBytesIndexedList::DeleteAttributesBytes(AttributeBytesId const& id) { m_entries.erase(&id); }

AttributeBytesIndexedListIterator AttributeBytesIndexedList::GetIndexedListIterator() const {
  return AttributeBytesIndexedListIterator(m_entries.begin());
}

bool AttributeBytesIndexedList::IsValidIndexedListIterator(AttributeBytesIndexedListIterator const& iterator) const {
  return iterator.m_position != m_entries.end();
}

AttributeBytes AttributeBytesIndexedList::GetNextAttributeBytesFromIndexedListIterator(
    AttributeBytesIndexedListIterator& iterator) const {
  if (!IsValidIndexedListIterator(iterator))
    TLM_AB_THROW(ExceptionIndexOutOfBounds, kSourceFile, u"AttributeBytesIndexedList::GetNextAttributeBytesFromIndexedListIterator");
  AttributeBytes record(*iterator.m_position->second.Get());
  ++iterator.m_position;
  return record;
}

void AttributeBytesIndexedList::IncrementIndexedListIterator(AttributeBytesIndexedListIterator& iterator) const {
  if (IsValidIndexedListIterator(iterator)) ++iterator.m_position;  // the end stays the end
}

void AttributeBytesIndexedList::Increment(AttributeBytesListIterator& iterator) const {
  IncrementIndexedListIterator(GetIndexedListIteratorFromGenericIterator(iterator));
}

AttributeBytes const& AttributeBytesIndexedList::GetAttributeBytesRefFromIndexedListIterator(
    AttributeBytesIndexedListIterator const& iterator) const {
  if (!IsValidIndexedListIterator(iterator))
    TLM_AB_THROW(ExceptionIndexOutOfBounds, kSourceFile, u"AttributeBytesIndexedList::GetAttributeBytesRefFromIndexedListIterator");
  return *iterator.m_position->second.Get();
}

AttributeBytes const& AttributeBytesIndexedList::GetAttributeBytesRef(AttributeBytesListIterator const& iterator) const {
  return GetAttributeBytesRefFromIndexedListIterator(GetIndexedListIteratorFromGenericIterator(iterator));
}

AttributeBytesIndexedListIterator& AttributeBytesIndexedList::GetIndexedListIteratorFromGenericIterator(
    AttributeBytesListIterator& iterator) const {
  auto* indexed = dynamic_cast<AttributeBytesIndexedListIterator*>(&iterator);
  if (!indexed)
    TLM_AB_THROW(ExceptionAttributeValueTypeMismatch, kSourceFile, u"AttributeBytesIndexedList::GetIndexedListIteratorFromGenericIterator");
  return *indexed;
}

AttributeBytesIndexedListIterator const& AttributeBytesIndexedList::GetIndexedListIteratorFromGenericIterator(
    AttributeBytesListIterator const& iterator) const {
  auto const* indexed = dynamic_cast<AttributeBytesIndexedListIterator const*>(&iterator);
  if (!indexed)
    TLM_AB_THROW(ExceptionAttributeValueTypeMismatch, kSourceFile, u"AttributeBytesIndexedList::GetIndexedListIteratorFromGenericIterator");
  return *indexed;
}

AttributeBytesValue const* AttributeBytesIndexedList::FindSpecified(AttributeBytesId const& id,
                                                                    AttributeBytesValue::AttributeBytesValueEnum type,
                                                                    bool* specified) const {
  bool found = false;
  AttributeBytesValue const* value = GetAttributeBytesValue(id, type, &found);
  if (specified) *specified = value ? found : false;
  return value && found ? value : nullptr;
}

LONG AttributeBytesIndexedList::GetOptionValue(AttributeBytesFeatureId const& id, bool* specified) const {
  return GetOptionValue(static_cast<AttributeBytesId const&>(id), specified);
}

LONG AttributeBytesIndexedList::GetOptionValue(AttributeBytesId const& id, bool* specified) const {
  auto const* option =
      static_cast<AttributeBytesOptionValue const*>(FindSpecified(id, AttributeBytesValue::ABVTE_OPTION, specified));
  if (!option) return kDefaultOptionValue;
  AttributeBytesId const& held = option->GetValue();
  if (held.GetAttributeBytesIdType() != AttributeBytesId::ABIDE_VALUE) return kDefaultOptionValue;
  return static_cast<AttributeBytesValueId const&>(held).GetValueId();
}

LONG AttributeBytesIndexedList::GetOptionValueByIndex(unsigned long index, bool* specified) const {
  return GetOptionValue(AttributeBytesListOfValuesItemId(static_cast<LONG>(index)), specified);
}

LONG AttributeBytesIndexedList::GetOptionValueOrNewId(AttributeBytesFeatureId const& id, CXString& newId,
                                                      bool* specified) const {
  return GetOptionValueOrNewIdByAnyId(id, newId, specified);
}

LONG AttributeBytesIndexedList::GetOptionValueOrNewIdByAnyId(AttributeBytesId const& id, CXString& newId,
                                                             bool* specified) const {
  auto const* option =
      static_cast<AttributeBytesOptionValue const*>(FindSpecified(id, AttributeBytesValue::ABVTE_OPTION, specified));
  if (!option) return kDefaultOptionValue;
  AttributeBytesId const& held = option->GetValue();
  switch (held.GetAttributeBytesIdType()) {
    case AttributeBytesId::ABIDE_VALUE:
      return static_cast<AttributeBytesValueId const&>(held).GetValueId();
    case AttributeBytesId::ABIDE_NEWVALUE:
      newId = static_cast<AttributeBytesNewValueId const&>(held).GetNewValueId();
      return kNewValueIdNumber;
    default:
      return kDefaultOptionValue;
  }
}

CXString AttributeBytesIndexedList::GetNewOptionValueId(AttributeBytesFeatureId const& id, bool* specified) const {
  auto const* option =
      static_cast<AttributeBytesOptionValue const*>(FindSpecified(id, AttributeBytesValue::ABVTE_OPTION, specified));
  if (!option || option->GetValue().GetAttributeBytesIdType() != AttributeBytesId::ABIDE_NEWVALUE) return CXString();
  return static_cast<AttributeBytesNewValueId const&>(option->GetValue()).GetNewValueId();
}

CXString AttributeBytesIndexedList::GetStringValue(AttributeBytesFeatureId const& id, bool* specified) const {
  auto const* value =
      static_cast<AttributeBytesStringValue const*>(FindSpecified(id, AttributeBytesValue::ABVTE_STRING, specified));
  return value ? value->GetValue() : CXString();
}

LONG AttributeBytesIndexedList::GetIntegerValue(AttributeBytesFeatureId const& id, bool* specified) const {
  auto const* value =
      static_cast<AttributeBytesIntegerValue const*>(FindSpecified(id, AttributeBytesValue::ABVTE_INTEGER, specified));
  return value ? value->GetValue() : 0;
}

void AttributeBytesIndexedList::GetRangeOfIntegerValue(AttributeBytesFeatureId const& id, LONG& low, LONG& high,
                                                       bool* specified) const {
  auto const* value =
      static_cast<AttributeBytesRangeValue const*>(FindSpecified(id, AttributeBytesValue::ABVTE_RANGE, specified));
  low = 0;
  high = 0;
  if (value) value->GetValue(low, high);
}

Dimension AttributeBytesIndexedList::GetDimensionValue(AttributeBytesFeatureId const& id, bool* specified) const {
  auto const* value = static_cast<AttributeBytesDimensionValue const*>(
      FindSpecified(id, AttributeBytesValue::ABVTE_DIMENSION, specified));
  return value ? value->GetValue() : AttributeBytesDimensionValue().GetValue();
}

void AttributeBytesIndexedList::GetDataBlobValue(AttributeBytesFeatureId const& id, ByteBuffer& bytes,
                                                 bool* specified) const {
  auto const* value = static_cast<AttributeBytesDataBlobValue const*>(
      FindSpecified(id, AttributeBytesValue::ABVTE_DATABLOB, specified));
  if (value) value->GetValue(bytes);
}

UtcTime AttributeBytesIndexedList::GetDateTimeValue(AttributeBytesFeatureId const& id, bool* specified) const {
  auto const* value = static_cast<AttributeBytesDateTimeValue const*>(
      FindSpecified(id, AttributeBytesValue::ABVTE_DATETIME, specified));
  return value ? value->GetValue() : UtcTime();
}

bool AttributeBytesIndexedList::GetBooleanValue(AttributeBytesFeatureId const& id, bool* specified) const {
  auto const* value =
      static_cast<AttributeBytesBooleanValue const*>(FindSpecified(id, AttributeBytesValue::ABVTE_BOOLEAN, specified));
  return value ? value->GetValue() : false;
}

bool AttributeBytesIndexedList::GetCollection(AttributeBytesId const& id, AttributeBytesIndexedList& collection) const {
  AttributeBytesValue const* value = FindSpecified(id, AttributeBytesValue::ABVTE_LIST, nullptr);
  if (!value) return false;
  AttributeBytesRawList nested;
  value->GetListValue().GetValue(nested);
  collection.ImportFromRawList(nested);
  return true;
}

bool AttributeBytesIndexedList::GetCollection(AttributeBytesFeatureId const& id,
                                              AttributeBytesIndexedList& collection) const {
  return GetCollection(static_cast<AttributeBytesId const&>(id), collection);
}

bool AttributeBytesIndexedList::GetCollectionByIndex(unsigned long index, AttributeBytesIndexedList& collection) const {
  return GetCollection(AttributeBytesListOfValuesItemId(static_cast<LONG>(index)), collection);
}

void AttributeBytesIndexedList::GetPaperSizeValues(AttributeBytesFeatureId const& id, Dimension& width,
                                                   Dimension& height, bool* specified) const {
  AttributeBytesIndexedList collection;
  if (!GetCollection(id, collection)) {
    if (specified) *specified = false;
    return;
  }
  width = collection.GetDimensionValue(AttributeBytesFeatureId(kPaperWidthFeature), nullptr);
  height = collection.GetDimensionValue(AttributeBytesFeatureId(kPaperHeightFeature), specified);
}

std::vector<std::pair<DataModelIds::tagValueEnum, CXString>> AttributeBytesIndexedList::GetListOfValues() const {
  std::vector<std::pair<DataModelIds::tagValueEnum, CXString>> values;
  values.reserve(m_entries.size());
  for (DWORD i = 0; i < GetNumberOfAttributeBytes(); ++i) {
    CXString name;
    LONG number = GetOptionValueOrNewIdByAnyId(AttributeBytesListOfValuesItemId(static_cast<LONG>(i)), name, nullptr);
    values.emplace_back(static_cast<DataModelIds::tagValueEnum>(number),
                        number == kNewValueIdNumber ? name : CXString());
  }
  return values;
}

std::vector<DataModelIds::tagFeatureEnum> AttributeBytesIndexedList::GetListOfFeatures() const {
  std::vector<DataModelIds::tagFeatureEnum> features;
  for (DWORD i = 0; i < GetNumberOfAttributeBytes(); ++i) {
    auto const* option = static_cast<AttributeBytesOptionValue const*>(
        FindSpecified(AttributeBytesListOfValuesItemId(static_cast<LONG>(i)), AttributeBytesValue::ABVTE_OPTION, nullptr));
    if (!option || option->GetValue().GetAttributeBytesIdType() != AttributeBytesId::ABIDE_FEATURE) continue;
    features.push_back(static_cast<DataModelIds::tagFeatureEnum>(
        static_cast<AttributeBytesFeatureId const&>(option->GetValue()).GetFeatureId()));
  }
  return features;
}
