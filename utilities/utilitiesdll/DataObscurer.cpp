// DataObscurer: nibble swap and position-keyed mask, applied per character.
#include "DataObscurer.h"

namespace {

// The 4-bit mask of a key (a fixed rule; it must stay the same in every deliverable).
unsigned NibbleMask(unsigned int key) { return ((key & 0x0Fu) * 7u + 3u) & 0x0Fu; }

// The key of a character position (a fixed rule as well).
unsigned int PositionKey(int index) { return static_cast<unsigned int>(index) * 3u + 5u; }

}  // namespace

DataObscurer::~DataObscurer() = default;

char DataObscurer::ObscureUnobscureChar(char character, unsigned int key) {
  auto c = static_cast<unsigned char>(character);
  if (c == 0 || c == '"') return character;
  unsigned mask = NibbleMask(key) * 0x11u;
  auto result = static_cast<unsigned char>((((c << 4) | (c >> 4)) & 0xFF) ^ mask);
  if (result == 0 || result == '"') return character;
  return static_cast<char>(result);
}

WCHAR DataObscurer::ObscureUnobscureWchar(WCHAR character, unsigned int key) {
  unsigned c = character;
  if (c == 0 || c == u'"') return character;
  unsigned mask = NibbleMask(key) * 0x1111u;
  unsigned swapped = ((c & 0x0F0Fu) << 4) | ((c & 0xF0F0u) >> 4);
  auto result = static_cast<WCHAR>((swapped ^ mask) & 0xFFFF);
  if (result == 0 || result == u'"') return character;
  return result;
}

CXString DataObscurer::ObscureUnobscureCXString(CXString const& text) {
  CXString result = text;
  for (int i = 0; i < result.GetLength(); ++i) result.SetAt(i, ObscureUnobscureWchar(text[i], PositionKey(i)));
  return result;
}
