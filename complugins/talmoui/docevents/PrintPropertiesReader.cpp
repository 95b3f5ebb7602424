// The print-properties collection of the XPS path's events: size, count and every pointer and
// length checked before a value is used.
#include "PrintPropertiesReader.h"

namespace {

/// The length of a NUL-ended text, or -1 when it has no end within `limit` characters.
long BoundedLength(WCHAR const* text, std::size_t limit) {
  // The NUL must lie within the limit, so the longest text accepted has limit - 1 characters,
  // 32767 with kMaxText.
  for (std::size_t n = 0; n < limit; ++n)
    if (text[n] == 0) return static_cast<long>(n);
  return -1;
}

// Folds a to z only, independent of locale; other characters must match exactly.
WCHAR Upper(WCHAR ch) { return ch >= u'a' && ch <= u'z' ? static_cast<WCHAR>(ch - 32) : ch; }

bool SameName(WCHAR const* name, std::u16string_view wanted) {
  long const length = BoundedLength(name, PrintPropertiesReader::kMaxText);
  // Equal lengths keep the loop below inside both texts and stop a mere prefix from matching, as
  // "Job" would "JobName".
  if (length < 0 || static_cast<std::size_t>(length) != wanted.size()) return false;
  for (std::size_t i = 0; i < wanted.size(); ++i)
    if (Upper(name[i]) != Upper(wanted[i])) return false;
  return true;
}

}  // namespace

PrintPropertiesReader::PrintPropertiesReader(PVOID in, ULONG inSize) {
  // Each early return leaves the null list and zero count in place, so Find's loop never runs and
  // every getter gives nullopt.
  if (!in || inSize < sizeof(PRINT_PROPERTIES_COLLECTION)) return;
  auto const* collection = static_cast<PRINT_PROPERTIES_COLLECTION const*>(in);
  if (collection->numberOfProperties == 0 || collection->numberOfProperties > kMaxProperties ||
      !collection->propertiesCollection)
    return;
  // The list stays in the caller's memory, so the reader and the blobs it returns must not outlive
  // the event's input.
  m_properties = collection->propertiesCollection;
  m_count = collection->numberOfProperties;
}

PRINT_NAMED_PROPERTY const* PrintPropertiesReader::Find(std::u16string_view name, EPrintPropertyType type) const {
  for (ULONG i = 0; i < m_count; ++i) {
    PRINT_NAMED_PROPERTY const& property = m_properties[i];
    // The type decides which member of the value's union is valid. A property with the right name
    // but another type is passed over, and the first full match wins.
    if (property.propertyName && property.propertyValue.ePropertyType == type && SameName(property.propertyName, name))
      return &property;
  }
  return nullptr;
}

std::optional<LONG> PrintPropertiesReader::Integer(std::u16string_view name) const {
  PRINT_NAMED_PROPERTY const* property = Find(name, kPropertyTypeInt32);
  if (!property) return std::nullopt;
  return property->propertyValue.value.propertyInt32;
}

std::optional<CXString> PrintPropertiesReader::String(std::u16string_view name) const {
  PRINT_NAMED_PROPERTY const* property = Find(name, kPropertyTypeString);
  // A null pointer counts as no value, whereas an empty string is returned as present with length
  // 0.
  if (!property || !property->propertyValue.value.propertyString) return std::nullopt;
  WCHAR const* text = property->propertyValue.value.propertyString;
  long const length = BoundedLength(text, kMaxText);
  if (length < 0) return std::nullopt;
  return CXString(text, static_cast<int>(length));
}

std::optional<PrintPropertiesReader::Blob> PrintPropertiesReader::Buffer(std::u16string_view name) const {
  PRINT_NAMED_PROPERTY const* property = Find(name, kPropertyTypeBuffer);
  if (!property) return std::nullopt;
  auto const& blob = property->propertyValue.value.propertyBlob;
  // A null pointer with size 0 passes as an empty blob, so callers check the size before they
  // touch the bytes.
  if (!blob.pBuf && blob.cbBuf) return std::nullopt;
  return Blob{static_cast<BYTE const*>(blob.pBuf), blob.cbBuf};
}
