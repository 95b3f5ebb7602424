// CExtEscape: the pass-through escape buffer; page-description bytes go into the job's data
// stream in blocks of at most 65533 bytes.
#include "CExtEscape.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "tlmwin/ui.h"

// Collects bytes behind a two-byte count and sends each block through the PASSTHROUGH escape when
// it fills or is flushed. Strings and formatted text end up in SendBlockToBuffer, which keeps
// position and room in step. If the buffer cannot be allocated, sending does nothing.
CExtEscape::CExtEscape(HDC hdc) : m_hdc(hdc), m_buffer(new (std::nothrow) unsigned char[kBlockBytes]()) {
  if (m_buffer) m_position = m_buffer.get() + 2;
}

// The last partly filled block goes out here, so the device context must still be valid.
CExtEscape::~CExtEscape() {
  if (m_waiting) FlushBuffer();
}

void CExtEscape::SetHDC(HDC hdc) { m_hdc = hdc; }

bool CExtEscape::SendBlockToBuffer(unsigned char const* bytes, DWORD count) {
  if (!bytes || !m_hdc || !m_buffer) return false;
  while (count > 0) {
    // Input larger than the room is split, so a command may span two escapes.
    DWORD piece = count < m_room ? count : m_room;
    std::memcpy(m_position, bytes, piece);
    m_position += piece;
    m_room -= piece;
    bytes += piece;
    count -= piece;
    m_waiting = true;
    if (m_room == 0) FlushBuffer();
  }
  return true;
}

bool CExtEscape::SendString(char const* text) {
  if (!text) return false;
  return SendBlockToBuffer(reinterpret_cast<unsigned char const*>(text), static_cast<DWORD>(std::strlen(text)));
}

void CExtEscape::SendFormattedString(char const* format, ...) {
  if (!format) return;
  std::size_t size = 2 * std::strlen(format) + 2 + 1;
  for (;;) {
    std::unique_ptr<char[]> text(new (std::nothrow) char[size]);
    if (!text) return;
    va_list arguments;
    // Restarted each round, because vsnprintf uses up the argument list.
    va_start(arguments, format);
    int n = std::vsnprintf(text.get(), size, format, arguments);
    va_end(arguments);
    if (n < 0) return;
    if (static_cast<std::size_t>(n) < size) {
      text[n] = '\0';
      SendBlockToBuffer(reinterpret_cast<unsigned char const*>(text.get()), static_cast<DWORD>(n));
      return;
    }
    if (size > (std::size_t{1} << 30)) return;
    size *= 2;
  }
}

void CExtEscape::FlushBuffer() {
  // An empty buffer sends no escape.
  if (!m_hdc || !m_buffer || m_room == kDataBytes) return;
  DWORD count = kDataBytes - m_room;
  // Low byte first: 300 is stored as 44 and 1.
  m_buffer[0] = static_cast<unsigned char>(count & 0xFF);
  m_buffer[1] = static_cast<unsigned char>(count >> 8);
  // The count field carries the size; a failed escape is not reported to the writer.
  Escape(m_hdc, PASSTHROUGH, 0, reinterpret_cast<LPCSTR>(m_buffer.get()), nullptr);
  m_position = m_buffer.get() + 2;
  m_room = kDataBytes;
  m_waiting = false;
}
