// XEdit: the typing and focus-loss rules of a restricted edit field.
#include "XEdit.h"

#include <string>

namespace {
// Decides which characters a field accepts: Attach sets up the set, and typing and focus loss both
// ask the virtual IsAllowed, so an override governs both.
constexpr WCHAR kCopy = 3;
constexpr WCHAR kBackspace = 8;
constexpr WCHAR kPaste = 22;
constexpr WCHAR kCut = 24;
constexpr WCHAR kUndo = 26;
}  // namespace

void XEdit::Attach(CXString const* pattern) {
  if (pattern)
    m_oSet.SetCharacters(*pattern, true);
  else
    m_oSet = CharacterSet::AllCodes();
}

bool XEdit::IsAllowed(WCHAR c) const {
  if (c == kCopy || c == kBackspace || c == kCut || c == kUndo) return true;
  // Decided before the set is asked, so a pattern containing code 22 changes nothing.
  if (c == kPaste) return false;
  return m_oSet.Contains(c);
}

XEdit::Typed XEdit::OnChar(WCHAR character) const {
  return IsAllowed(character) ? Typed::Pass : Typed::BeepAndSwallow;
}

XEdit::Stripped XEdit::StripRefused(CXString const& text) const {
  std::u16string kept;
  LPCWSTR p = text;
  int n = text.GetLength();
  for (int i = 0; i < n; ++i)
    if (IsAllowed(p[i])) kept.push_back(p[i]);
  Stripped out;
  // Characters are only dropped, so a differing length means some were refused.
  out.beep = static_cast<int>(kept.size()) != n;
  out.text = CXString(kept.c_str(), static_cast<int>(kept.size()));
  return out;
}
