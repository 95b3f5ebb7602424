// BytesValue: the order of byte strings.
#include "BytesValue.h"

#include <algorithm>

bool BytesValue::ContentLess(BytesValue const& other) const {
  // Unsigned bytes, a proper prefix first.
  return std::lexicographical_compare(m_bytes.begin(), m_bytes.end(), other.m_bytes.begin(), other.m_bytes.end());
}
