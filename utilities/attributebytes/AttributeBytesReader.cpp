// AttributeBytesReader: the typed reads over the list that the derived class exposes.
#include "AttributeBytesReader.h"

bool AttributeBytesReader::IsAttributeBytesListEmpty() const { return GetAttributeBytesIndexedListRef().IsEmpty(); }

bool AttributeBytesReader::IsSpecifiedInAttributeBytes(AttributeBytesFeatureId const& id) const {
  AttributeBytes const* record = GetAttributeBytesIndexedListRef().GetAttributeBytesPtr(id);
  return record && record->GetAttributeBytesValue().IsSpecified();
}

AttributeBytesValue::AttributeBytesValueEnum AttributeBytesReader::GetValueTypeFromAttributeBytes(
    AttributeBytesFeatureId const& id) const {
  AttributeBytes const* record = GetAttributeBytesIndexedListRef().GetAttributeBytesPtr(id);
  return record ? record->GetAttributeBytesValue().GetAttributeBytesValueType() : AttributeBytesValue::ABVTE_UNSPECIFIED;
}

LONG AttributeBytesReader::GetOptionValueFromAttributeBytes(AttributeBytesFeatureId const& id, bool* specified) const {
  return GetAttributeBytesIndexedListRef().GetOptionValue(id, specified);
}

LONG AttributeBytesReader::GetOptionValueFromAttributeBytes(AttributeBytesFeatureId const& id,
                                                            DataModelIds::tagValueEnum fallback,
                                                            bool* specified) const {
  LONG value = GetAttributeBytesIndexedListRef().GetOptionValue(id, specified);
  return value == AttributeBytesIndexedList::kDefaultOptionValue ? static_cast<LONG>(fallback) : value;
}

CXString AttributeBytesReader::GetNewValueIdFromAttributeBytes(AttributeBytesFeatureId const& id,
                                                               bool* specified) const {
  return GetAttributeBytesIndexedListRef().GetNewOptionValueId(id, specified);
}

bool AttributeBytesReader::GetBooleanValueFromAttributeBytes(AttributeBytesFeatureId const& id, bool* specified) const {
  return GetAttributeBytesIndexedListRef().GetBooleanValue(id, specified);
}

LONG AttributeBytesReader::GetIntegerValueFromAttributeBytes(AttributeBytesFeatureId const& id, bool* specified) const {
  return GetAttributeBytesIndexedListRef().GetIntegerValue(id, specified);
}

CXString AttributeBytesReader::GetStringValueFromAttributeBytes(AttributeBytesFeatureId const& id,
                                                                bool* specified) const {
  return GetAttributeBytesIndexedListRef().GetStringValue(id, specified);
}

UtcTime AttributeBytesReader::GetDateTimeValueFromAttributeBytes(AttributeBytesFeatureId const& id,
                                                                 bool* specified) const {
  return GetAttributeBytesIndexedListRef().GetDateTimeValue(id, specified);
}

ByteBuffer AttributeBytesReader::GetDataBlobValueFromAttributeBytes(AttributeBytesFeatureId const& id,
                                                                    bool* specified) const {
  ByteBuffer bytes;
  GetAttributeBytesIndexedListRef().GetDataBlobValue(id, bytes, specified);
  return bytes;
}

void AttributeBytesReader::GetPaperSizesFromAttributeBytes(AttributeBytesFeatureId const& id, Dimension& width,
                                                           Dimension& height, bool* specified) const {
  GetAttributeBytesIndexedListRef().GetPaperSizeValues(id, width, height, specified);
}

bool AttributeBytesReader::GetCollectionFromAttributeBytes(AttributeBytesFeatureId const& id,
                                                           AttributeBytesIndexedList& collection) const {
  return GetAttributeBytesIndexedListRef().GetCollection(id, collection);
}

bool AttributeBytesReader::GetCollectionFromAttributeBytes(AttributeBytesId const& id,
                                                           AttributeBytesIndexedList& collection) const {
  return GetAttributeBytesIndexedListRef().GetCollection(id, collection);
}

bool AttributeBytesReader::GetCollectionFromAttributeBytesByIndex(unsigned long index,
                                                                  AttributeBytesIndexedList& collection) const {
  return GetAttributeBytesIndexedListRef().GetCollectionByIndex(index, collection);
}
