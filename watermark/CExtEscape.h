// CExtEscape: bytes for the printer collected and handed to a print job's device context in
// blocks of the pass-through escape.
#pragma once

#include <memory>

#include "tlmwin/types.h"

/// A buffer of one pass-through block (16-bit count, up to 65533 bytes) over a device context;
/// a full block goes out at once, the rest when flushed or at destruction.
class CExtEscape {
 public:
  static constexpr DWORD kBlockBytes = 65535;
  static constexpr DWORD kDataBytes = kBlockBytes - 2;

  explicit CExtEscape(HDC hdc);
  virtual ~CExtEscape();
  CExtEscape(CExtEscape const&) = delete;
  CExtEscape& operator=(CExtEscape const&) = delete;

  /// Copies the bytes into the buffer, sending each block that becomes full; false without
  /// bytes, device context or buffer. A count of 0 sends nothing.
  bool SendBlockToBuffer(unsigned char const* bytes, DWORD count);
  /// The string without its terminator.
  bool SendString(char const* text);
  /// Formats with printf conversions and sends the whole result; nothing for a null format.
  void SendFormattedString(char const* format, ...) __attribute__((format(printf, 2, 3)));
  /// Sends what is waiting (nothing without a device context).
  void FlushBuffer();
  void SetHDC(HDC hdc);

 private:
  HDC m_hdc;
  std::unique_ptr<unsigned char[]> m_buffer;
  unsigned char* m_position = nullptr;
  DWORD m_room = kDataBytes;
  bool m_waiting = false;
};
