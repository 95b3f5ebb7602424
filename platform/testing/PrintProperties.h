// Test helper: a print-properties collection of the XPS print path, built property by property.
#pragma once

#include <string>
#include <vector>

#include "tlmwin/printoem.h"

namespace tlm::testing {

/// A print-properties collection as the printing system hands it to a driver's document events:
/// each property added by name, the collection made when it is asked for.
struct PrintProperties {
  PrintProperties& Int(std::u16string name, LONG value) {
    Add(std::move(name), kPropertyTypeInt32).propertyValue.value.propertyInt32 = value;
    return *this;
  }
  PrintProperties& String(std::u16string name, std::u16string value) {
    strings.push_back(std::move(value));
    Add(std::move(name), kPropertyTypeString);
    return *this;
  }
  PrintProperties& Blob(std::u16string name, std::string bytes) {
    blobs.push_back(std::move(bytes));
    Add(std::move(name), kPropertyTypeBuffer);
    return *this;
  }
  PRINT_PROPERTIES_COLLECTION* Get() {
    // Pointers are taken only once every vector has its final size.
    std::size_t s = 0, b = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      list[i].propertyName = names[i].data();
      PrintPropertyValue& value = list[i].propertyValue;
      if (value.ePropertyType == kPropertyTypeString) value.value.propertyString = strings[s++].data();
      if (value.ePropertyType == kPropertyTypeBuffer) {
        std::string& blob = blobs[b++];
        value.value.propertyBlob.cbBuf = static_cast<DWORD>(blob.size());
        value.value.propertyBlob.pBuf = blob.data();
      }
    }
    collection.numberOfProperties = static_cast<ULONG>(list.size());
    collection.propertiesCollection = list.data();
    return &collection;
  }
  PRINT_NAMED_PROPERTY& Add(std::u16string name, EPrintPropertyType type) {
    names.push_back(std::move(name));
    list.push_back(PRINT_NAMED_PROPERTY{});
    list.back().propertyValue.ePropertyType = type;
    return list.back();
  }
  std::vector<std::u16string> names, strings;
  std::vector<std::string> blobs;
  std::vector<PRINT_NAMED_PROPERTY> list;
  PRINT_PROPERTIES_COLLECTION collection{};
};

}  // namespace tlm::testing
