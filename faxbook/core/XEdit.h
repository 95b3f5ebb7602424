// XEdit: the rules of an edit field restricted to a character set, as operations the front end
// calls: whether a typed character goes through or beeps and is swallowed, and what is left of
// the field's text when it loses the focus.
#pragma once

#include "CXString.h"
#include "CharacterSet.h"

class XEdit {
 public:
  /// What to do with a typed character.
  enum class Typed { Pass, BeepAndSwallow };
  /// What the field holds after it lost the focus; `beep` when characters were dropped.
  struct Stripped {
    CXString text;
    bool beep = false;
  };

  XEdit() = default;
  virtual ~XEdit() = default;

  /// Sets up the field: the characters of the pattern, or every code without a pattern (null).
  void Attach(CXString const* pattern);
  void SetCharacters(CXString const& pattern, bool add) { m_oSet.SetCharacters(pattern, add); }
  CharacterSet const& GetCharacterSet() const { return m_oSet; }

  /// The control characters copy (3), backspace (8), cut (24) and undo (26) always pass; paste
  /// (22) never does; any other character by the set.
  virtual bool IsAllowed(WCHAR character) const;
  /// A character typed (WM_CHAR): refused ones beep (the simple beep) and go no further.
  Typed OnChar(WCHAR character) const;
  /// The focus left the field (WM_KILLFOCUS): the text rebuilt from the characters IsAllowed
  /// accepts; when any was dropped the front end puts the new text in and beeps.
  Stripped StripRefused(CXString const& text) const;

 private:
  CharacterSet m_oSet;
};
