// GtkText: conversions of the editor's texts for GTK widgets.
#include "GtkText.h"

#include "XEdit.h"
#include "tlmwin/unicode.h"

namespace faxbook::gtk {

std::string Utf8(CXString const& text) { return tlm::platform::Utf16ToUtf8(static_cast<LPCWSTR>(text)); }
CXString Utf16(std::string const& text) { return CXString(tlm::platform::Utf8ToUtf16(text).c_str()); }

// The loop stops at the first tab or the terminating null, so looking one character ahead reads at
// most that null. "Fax && Phone_book" becomes "Fax & Phone__book".
std::string MenuLabel(CXString const& text) {
  std::u16string out;
  LPCWSTR p = text;
  for (int i = 0; p[i] && p[i] != u'\t'; ++i) {
    if (p[i] == u'&') {
      if (p[i + 1] == u'&') {
        out.push_back(u'&');
        ++i;
      } else {
        out.push_back(u'_');
      }
    } else if (p[i] == u'_') {
      // GTK takes a single underscore as the mnemonic mark, so a literal one is doubled.
      out += u"__";
    } else {
      out.push_back(p[i]);
    }
  }
  return tlm::platform::Utf16ToUtf8(out);
}

std::string MenuAccelerator(CXString const& text) {
  int tab = text.Find(u'\t');
  if (tab < 0) return std::string();
  std::string key = Utf8(text.Mid(tab + 1));
  std::string out;
  // "Ctrl+", "Shift+" and "Alt+" in any order before the key.
  for (;;) {
    // Each pass strips one prefix and appends its GTK name, so the modifiers keep their order:
    // "Ctrl+Shift+S" leaves "S" with "<Control><Shift>" collected.
    if (key.rfind("Ctrl+", 0) == 0) out += "<Control>", key.erase(0, 5);
    else if (key.rfind("Shift+", 0) == 0) out += "<Shift>", key.erase(0, 6);
    else if (key.rfind("Alt+", 0) == 0) out += "<Alt>", key.erase(0, 4);
    else break;
  }
  // Nothing after the tab, or modifiers alone, gives no accelerator.
  if (key.empty()) return std::string();
  // Only a lone letter is lowered; "F1" passes unchanged.
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') key[0] = static_cast<char>(key[0] - 'A' + 'a');
  return out + key;
}

FilteredText FilterInsertion(XEdit const& edit, std::string const& inserted) {
  std::u16string text = tlm::platform::Utf8ToUtf16(inserted);
  std::u16string kept;
  FilteredText out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (c < 0x20) continue;  // a line break of a pasted text and other controls are no input
    // A surrogate pair is kept or refused whole, so both halves must pass.
    bool allowed = edit.OnChar(c) == XEdit::Typed::Pass && (!pair || edit.OnChar(text[i + 1]) == XEdit::Typed::Pass);
    if (allowed) {
      kept.push_back(c);
      if (pair) kept.push_back(text[i + 1]);
    } else {
      out.refused = true;
    }
    // Skips the low half after a refusal too, or it would be judged again on its own.
    if (pair) ++i;
  }
  out.kept = tlm::platform::Utf16ToUtf8(kept);
  return out;
}

}  // namespace faxbook::gtk
