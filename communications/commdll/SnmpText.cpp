// Text conversions of the SNMP stack.
#include "SnmpText.h"

#include "tlmwin/text.h"

namespace snmptext {

void ToAnsi(WCHAR const* text, char* out, int size) {
  if (!out || size <= 0) return;
  out[0] = 0;
  if (!text || !*text) return;
  // OIDs and most values are ASCII, which every ANSI code page keeps as it is.
  int i = 0;
  for (; i < size - 1 && text[i] && text[i] < 0x80; ++i) out[i] = static_cast<char>(text[i]);
  if (!text[i] || i == size - 1) {
    out[i] = 0;
    return;
  }
  int n = WideCharToMultiByte(CP_ACP, 0, text, -1, out, size, nullptr, nullptr);
  if (n <= 0) {
    // Too long for the buffer: convert what fits.
    int length = 0;
    while (text[length]) ++length;
    n = WideCharToMultiByte(CP_ACP, 0, text, length < size - 1 ? length : size - 1, out, size - 1, nullptr, nullptr);
    out[n > 0 ? n : 0] = 0;
  }
  out[size - 1] = 0;
}

int FromAnsi(char const* text, int count, WCHAR* out, int size) {
  if (!out || size <= 0) return 0;
  int ascii = 0;
  while (ascii < count && ascii < size - 1 && static_cast<unsigned char>(text[ascii]) < 0x80) {
    out[ascii] = static_cast<unsigned char>(text[ascii]);
    ++ascii;
  }
  if (ascii == count || ascii == size - 1) {
    out[ascii] = 0;
    return ascii;
  }
  int n = count > 0 ? MultiByteToWideChar(CP_ACP, 0, text, count, out, size - 1) : 0;
  if (n < 0) n = 0;
  out[n] = 0;
  return n;
}

int Widen(unsigned char const* bytes, int count, WCHAR* out, int size) {
  if (!out || size <= 0) return 0;
  int n = count < size - 1 ? count : size - 1;
  for (int i = 0; i < n; ++i) out[i] = bytes[i];
  out[n] = 0;
  return n;
}

}  // namespace snmptext
