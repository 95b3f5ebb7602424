// Hashing and equality of the key types of the dictionary indexes: exact UTF-16 text keys and
// integer or enumeration keys.
#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>

#include "CXString.h"

/// Text keys: the string's own 64-bit hash, and equality code unit by code unit (case matters).
/// One object serves an index's hash table as both its hash and its equality.
struct CXStringHashTraits {
  std::size_t operator()(CXString const& key) const { return static_cast<std::size_t>(key.GetHashValue()); }
  bool operator()(CXString const& a, CXString const& b) const {
    return a.GetLength() == b.GetLength() && a.Compare(b) == 0;
  }
};

/// Integer and enumeration keys, compared by value.
template <class Key>
struct DictionaryScalarKeyTraits {
  static_assert(std::is_integral_v<Key> || std::is_enum_v<Key>, "scalar keys only");
  std::size_t operator()(Key key) const { return std::hash<long long>()(static_cast<long long>(key)); }
  bool operator()(Key a, Key b) const { return a == b; }
};
