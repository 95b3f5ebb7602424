// The tagged job text of watermarks: escaping writer, unescaping reader, and the watermark item
// built from the user's watermark file.
#include "WatermarkJobText.h"

#include <cstdio>

#include "WatermarkIni.h"

namespace {

/// The character entities the writer uses, each with the character it stands for.
struct Entity {
  WCHAR ch;
  WCHAR const* text;
};
constexpr Entity kEntities[] = {
    {u'&', u"&amp;"}, {u'<', u"&lt;"}, {u'>', u"&gt;"}, {u'"', u"&quot;"}, {u'\'', u"&apos;"},
};

/// Watermark types whose settings carry a text and a font.
bool IsTextType(int type) { return type == 0 || type == 1; }
constexpr int kImageType = 2;
constexpr int kCoverSheetItem = 38;

// Counts UTF-16 units up to the terminating zero, which is not included.
int LengthOf(WCHAR const* text) {
  int n = 0;
  while (text[n]) ++n;
  return n;
}

CXString OpenTag(LPCWSTR tag) { return CXString(u"<") + tag + u">"; }
CXString CloseTag(LPCWSTR tag) { return CXString(u"</") + tag + u">"; }

/// The integer of a key; -1 when the key is missing (the marker comes back).
int IniInt(WatermarkIni const& ini, CXString const& section, LPCWSTR key) {
  // The raw read comes first because ReadInt answers 0 for a missing key, which would look like a
  // stored 0. A stored -1 still looks the same as a missing key.
  CXString raw = ini.ReadRaw(section, CXString(key));
  if (raw == CXString(WatermarkIni::kMarker)) return -1;
  return ini.ReadInt(section, CXString(key));
}

}  // namespace

// Works in one pass and never rescans its output, so the '&' of an entity it has just written is
// not escaped again: "a<b&" becomes "a&lt;b&amp;".
CXString WatermarkJobText::Escape(CXString const& text) {
  CXString out;
  for (int i = 0; i < text.GetLength(); ++i) {
    WCHAR ch = text[i];
    WCHAR const* entity = nullptr;
    for (Entity const& e : kEntities)
      if (e.ch == ch) entity = e.text;
    if (entity)
      out += entity;
    else
      out += ch;
  }
  return out;
}

// Also a single pass: after a match the position jumps over the whole entity, so "&amp;lt;" gives
// "&lt;" and not "<". That keeps it the exact inverse of Escape.
CXString WatermarkJobText::Unescape(CXString const& text) {
  CXString out;
  for (int i = 0; i < text.GetLength();) {
    bool replaced = false;
    if (text[i] == u'&') {
      for (Entity const& e : kEntities) {
        int n = LengthOf(e.text);
        if (text.Mid(i, n) == CXString(e.text)) {
          out += e.ch;
          i += n;
          replaced = true;
          break;
        }
      }
    }
    // A lone '&' or an entity outside the table, such as "&nbsp;", is copied one character at a
    // time.
    if (!replaced) out += text[i++];
  }
  return out;
}

void WatermarkJobText::AppendText(CXString& out, LPCWSTR tag, CXString const& text) {
  out += OpenTag(tag);
  out += Escape(text);
  out += CloseTag(tag);
}

void WatermarkJobText::AppendInt(CXString& out, LPCWSTR tag, long value) {
  // Room for the 20 characters of the longest 64-bit value with its sign, and the final zero.
  char digits[24];
  std::snprintf(digits, sizeof digits, "%ld", value);
  out += OpenTag(tag);
  out += CXString(digits);
  out += CloseTag(tag);
}

bool WatermarkJobText::ReadTag(CXString const& data, LPCWSTR tag, CXString& value) {
  CXString open = OpenTag(tag);
  int start = data.Find(open);
  if (start < 0) return false;
  start += open.GetLength();
  int end = data.Find(CloseTag(tag), start);
  // One test covers both failures: a missing closing tag gives a negative position, and an empty
  // value gives end equal to start. The caller's value is left untouched in either case.
  if (end <= start) return false;
  value = Unescape(data.Mid(start, end - start));
  return true;
}

CXString WatermarkJobText::BuildWatermarkItem(WatermarkIni const& ini, int number, int iniDataType, int drawMode) {
  CXString out;
  AppendInt(out, u"IniDataType", iniDataType);
  if (iniDataType == kCoverSheetItem) AppendInt(out, u"DrawMode", drawMode);
  // Nothing is read from the file for such a number. Kind 38 with draw mode 2 yields just
  // "<IniDataType>38</IniDataType><DrawMode>2</DrawMode>".
  if (number <= 0) return out;

  CXString const section = WatermarkIni::SectionOf(number);
  int type = IniInt(ini, section, u"Watermark Type");
  // A section without a type counts as plain text, type 0.
  if (type == -1) type = 0;
  int density = IniInt(ini, section, u"Density");
  // This also catches the -1 of a missing key; 0 and 101 become 25 as well.
  if (density < 1 || density > 100) density = 25;
  AppendInt(out, u"Type", type);
  AppendInt(out, u"Density", density);
  // Offsets and version have no default here: a missing key travels as -1.
  AppendInt(out, u"XOffset", IniInt(ini, section, u"XOffset"));
  AppendInt(out, u"YOffset", IniInt(ini, section, u"YOffset"));
  AppendInt(out, u"Version", IniInt(ini, section, u"Version"));
  if (IsTextType(type)) {
    // Type 1 sends its time stamp format under the same tag as ordinary text, so a reader needs
    // the Type value to tell them apart.
    CXString text = type == 1 ? ini.ReadString(section, CXString(u"TimeStampFormat"))
                              : ini.ReadString(section, CXString(u"Text"));
    AppendText(out, u"TlmWmText", text);
    struct Key {
      LPCWSTR ini;
      LPCWSTR tag;
    };
    // Pairs each file key with its job tag; the names differ only for FontEscapement, which
    // travels as FontEsc. Missing keys are sent as -1.
    constexpr Key kFontKeys[] = {
        {u"Red", u"Red"},
        {u"Blue", u"Blue"},
        {u"Green", u"Green"},
        {u"FontHeight", u"FontHeight"},
        {u"FontEscapement", u"FontEsc"},
        {u"FontWeight", u"FontWeight"},
        {u"FontItalic", u"FontItalic"},
        {u"FontUnderline", u"FontUnderline"},
        {u"FontStrikeOut", u"FontStrikeOut"},
        {u"FontCharSet", u"FontCharSet"},
    };
    for (Key const& key : kFontKeys) AppendInt(out, key.tag, IniInt(ini, section, key.ini));
    AppendText(out, u"FontFace", ini.ReadString(section, CXString(u"FontFaceName")));
  } else if (type == kImageType) {
    // Any type other than 0, 1 and 2 ends with the common values written above.
    AppendInt(out, u"Scale", IniInt(ini, section, u"Scale"));
    AppendText(out, u"ImageFile", ini.ReadString(section, CXString(u"BmpFile")));
  }
  return out;
}
