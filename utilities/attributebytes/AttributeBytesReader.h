// AttributeBytesReader: the base of every object that exposes one indexed list of settings, with
// typed reads by feature over that list.
#pragma once

#include "AttributeBytesId.h"
#include "AttributeBytesIndexedList.h"
#include "AttributeBytesValue.h"
#include "ByteBuffer.h"
#include "CXString.h"
#include "Dimension.h"
#include "UtcTime.h"
#include "tlmwin/types.h"

/// Reads go through the const list of the derived class; they never raise for a missing,
/// unspecified or differently typed value and answer the indexed list's defaults instead.
class AttributeBytesReader {
 public:
  AttributeBytesReader() = default;
  AttributeBytesReader(AttributeBytesReader const&) = default;
  AttributeBytesReader& operator=(AttributeBytesReader const&) = default;
  virtual ~AttributeBytesReader() = default;

  /// The list the reader exposes.
  virtual AttributeBytesIndexedList const& GetAttributeBytesIndexedListRef() const = 0;
  /// The same list, for change.
  virtual AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() = 0;
  virtual void Dump(bool flag) const = 0;

  bool IsAttributeBytesListEmpty() const;
  /// A record of the feature exists and its value, of any type, is specified.
  bool IsSpecifiedInAttributeBytes(AttributeBytesFeatureId const& id) const;
  /// The record's value type; ABVTE_UNSPECIFIED when there is none.
  AttributeBytesValue::AttributeBytesValueEnum GetValueTypeFromAttributeBytes(AttributeBytesFeatureId const& id) const;
  LONG GetOptionValueFromAttributeBytes(AttributeBytesFeatureId const& id, bool* specified) const;
  /// As above, with `fallback` in place of the default option value.
  LONG GetOptionValueFromAttributeBytes(AttributeBytesFeatureId const& id, DataModelIds::tagValueEnum fallback,
                                        bool* specified) const;
  CXString GetNewValueIdFromAttributeBytes(AttributeBytesFeatureId const& id, bool* specified) const;
  bool GetBooleanValueFromAttributeBytes(AttributeBytesFeatureId const& id, bool* specified) const;
  LONG GetIntegerValueFromAttributeBytes(AttributeBytesFeatureId const& id, bool* specified) const;
  CXString GetStringValueFromAttributeBytes(AttributeBytesFeatureId const& id, bool* specified) const;
  UtcTime GetDateTimeValueFromAttributeBytes(AttributeBytesFeatureId const& id, bool* specified) const;
  ByteBuffer GetDataBlobValueFromAttributeBytes(AttributeBytesFeatureId const& id, bool* specified) const;
  void GetPaperSizesFromAttributeBytes(AttributeBytesFeatureId const& id, Dimension& width, Dimension& height,
                                       bool* specified) const;
  bool GetCollectionFromAttributeBytes(AttributeBytesFeatureId const& id, AttributeBytesIndexedList& collection) const;
  bool GetCollectionFromAttributeBytes(AttributeBytesId const& id, AttributeBytesIndexedList& collection) const;
  bool GetCollectionFromAttributeBytesByIndex(unsigned long index, AttributeBytesIndexedList& collection) const;
};
