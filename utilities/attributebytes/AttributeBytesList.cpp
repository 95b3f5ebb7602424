// AttributeBytesList: copying the records of one list into another through the shared interface.
#include "AttributeBytesList.h"

void AttributeBytesList::ImportFromOtherList(AttributeBytesList const& other) {
  if (&other == this) return;
  DeleteAllAttributeBytes();
  std::unique_ptr<AttributeBytesListIterator> iterator = other.GetIterator();
  while (other.IsValid(*iterator)) {
    AttributeBytesSharedPtr record = other.GetNextAttributeBytesSharedPtr(*iterator);
    AddAttributeBytes(record);
  }
}
