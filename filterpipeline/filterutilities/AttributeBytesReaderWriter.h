// AttributeBytesReaderWriter: the abstract reader of one indexed list of settings that also
// hands the list out for change; the print ticket's attribute bytes derive from it.
#pragma once

#include "AttributeBytesReader.h"

/// No data of its own: the derived class holds the list.
class AttributeBytesReaderWriter : public AttributeBytesReader {
 public:
  AttributeBytesReaderWriter() = default;
  AttributeBytesReaderWriter(AttributeBytesReaderWriter const&) = default;
  AttributeBytesReaderWriter& operator=(AttributeBytesReaderWriter const&) = default;
  ~AttributeBytesReaderWriter() override;

  AttributeBytesIndexedList const& GetAttributeBytesIndexedListRef() const override = 0;
  AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() override = 0;
  void Dump(bool flag) const override = 0;
};
