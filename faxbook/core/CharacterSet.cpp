// CharacterSet: the pattern reader and the membership test.
#include "CharacterSet.h"

#include <algorithm>

CharacterSet CharacterSet::AllCodes() {
  CharacterSet set;
  set.m_oFlags.set();
  set.m_bAboveLatin1 = true;
  return set;
}

CharacterSet CharacterSet::FromPattern(CXString const& pattern) {
  CharacterSet set;
  set.SetCharacters(pattern, true);
  return set;
}

void CharacterSet::Set(unsigned code, bool add) {
  if (code < m_oFlags.size()) m_oFlags.set(code, add);
}

void CharacterSet::SetCharacters(CXString const& pattern, bool add) {
  LPCWSTR p = pattern;
  int n = pattern.GetLength();
  for (int i = 0; i < n; ++i) {
    WCHAR c = p[i];
    if (c == u'\\') {
      if (i + 1 >= n) return;  // a trailing backslash ends the pattern
      Set(p[++i], add);
    } else if (c == u'-' && i > 0 && i + 1 < n) {
      unsigned from = p[i - 1];
      unsigned to = p[i + 1];
      // Codes past 255 are outside the flags; a reversed range names only its last character.
      for (unsigned code = from + 1; code < std::min(to, 256u); ++code) Set(code, add);
      Set(to, add);
      ++i;
    } else {
      Set(c, add);
    }
  }
}

bool CharacterSet::Contains(WCHAR character) const {
  return character < m_oFlags.size() ? m_oFlags.test(character) : m_bAboveLatin1;
}
