// PhonebookText: ANSI bytes of texts and cuts between characters.
#include "PhonebookText.h"

#include "tlmwin/text.h"

namespace phonebooktext {
namespace {

// Runs the conversion twice, first without a buffer to get the size. The length is passed
// explicitly, so no terminator is counted or stored; empty text or a failed conversion gives an
// empty string.
std::string Bytes(LPCWSTR text, int units) {
  if (units <= 0) return std::string();
  int size = WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, units, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

std::string AnsiBytes(CXString const& text) { return Bytes(text, text.GetLength()); }

CXString CutToAnsiBytes(CXString const& text, int limit) {
  LPCWSTR p = text;
  int n = text.GetLength();
  int kept = 0;
  int bytes = 0;
  while (kept < n) {
    // A high surrogate at the very end has no partner and counts as one unit.
    int units = IsHighSurrogate(p[kept]) && kept + 1 < n ? 2 : 1;
    int size = p[kept] < 0x80 ? 1 : static_cast<int>(Bytes(p + kept, units).size());
    // With limit 31 and two-byte characters, fifteen fit (30 bytes) and the sixteenth stops the
    // loop.
    if (bytes + size > limit) break;
    bytes += size;
    kept += units;
  }
  return kept == n ? text : text.Left(kept);
}

}  // namespace phonebooktext
