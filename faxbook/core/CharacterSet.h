// CharacterSet: the characters an edit field accepts, built from short patterns ("0-9", "\-",
// "a-") or allowing every code.
#pragma once

#include <bitset>

#include "CXString.h"

/// Flags for the codes 0..255. A set made without a pattern allows every code, those above 255
/// too (names in Hebrew and other scripts); a set made from a pattern refuses codes above 255.
class CharacterSet {
 public:
  /// An empty set (nothing allowed).
  CharacterSet() = default;
  /// Every code, above 255 too.
  static CharacterSet AllCodes();
  /// The characters the pattern names.
  static CharacterSet FromPattern(CXString const& pattern);

  /// Adds (or with add false removes) the characters the pattern names, read left to right:
  /// '\' and a character name that character (a '\' at the end ends the pattern); a '-' that is
  /// neither first nor last names every character strictly between its neighbours and the one
  /// after it, which it consumes; any other character names itself.
  void SetCharacters(CXString const& pattern, bool add);
  bool Contains(WCHAR character) const;

  friend bool operator==(CharacterSet const&, CharacterSet const&) = default;

 private:
  void Set(unsigned code, bool add);
  std::bitset<256> m_oFlags;
  bool m_bAboveLatin1 = false;
};
