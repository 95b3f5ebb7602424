// Finding the base driver's private part of a DEVMODE, and the little-endian fields it holds.
#include "PrivatePart.h"

#include <cstring>

// Reads and writes little-endian fields byte by byte, so they need no alignment, and uses these
// reads to recognise the driver's private part behind a DEVMODE's public part. For example, 5956
// is stored as 44 17 00 00.
DWORD ReadDword(BYTE const* at) {
  return static_cast<DWORD>(at[0]) | static_cast<DWORD>(at[1]) << 8 | static_cast<DWORD>(at[2]) << 16 |
         static_cast<DWORD>(at[3]) << 24;
}

WORD ReadWord(BYTE const* at) { return static_cast<WORD>(at[0] | at[1] << 8); }

void WriteDword(BYTE* at, DWORD value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(value >> (8 * i));
}

void WriteWord(BYTE* at, WORD value) {
  at[0] = static_cast<BYTE>(value);
  at[1] = static_cast<BYTE>(value >> 8);
}

BYTE* FindPrivatePart(BaseDriverKind const& kind, DEVMODEW const* devmode, std::size_t bufferSize) {
  // dmSize must reach past dmFields, which also covers dmDriverExtra, read next.
  if (!devmode || devmode->dmSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) return nullptr;
  if (devmode->dmDriverExtra < kind.privateSize) return nullptr;
  if (bufferSize && bufferSize < static_cast<std::size_t>(devmode->dmSize) + kind.privateSize) return nullptr;
  // The part starts at the DEVMODE's own dmSize, not at sizeof(DEVMODEW), so a shorter public part
  // still works.
  auto* part = const_cast<BYTE*>(reinterpret_cast<BYTE const*>(devmode)) + devmode->dmSize;
  if (ReadDword(part + BaseDriverKind::kSignatureOffset) != kind.signature ||
      ReadWord(part + BaseDriverKind::kSizeOffset) != kind.privateSize ||
      ReadWord(part + BaseDriverKind::kVersionOffset) != BaseDriverKind::kVersion)
    return nullptr;
  return part;
}
