// DeviceCacheBytes: the little-endian numbers and persisted names of the download helpers' cache
// records, written and read within the bytes (a reader never passes their end).
#pragma once

#include <cstdint>

#include "ByteBuffer.h"
#include "CXString.h"

namespace device_cache_bytes {

/// Appends a 32-bit little-endian number.
void AppendNumber(ByteBuffer& bytes, std::uint32_t number);
/// Appends a name in its persisted form: a 2-byte length in bytes, then UTF-16LE without terminator.
/// A name of more than 32,767 characters is cut there, so that its length fits.
void AppendName(ByteBuffer& bytes, CXString const& name);

/// Reads from `bytes` at `offset`, moving it on; false (offset unchanged) when the bytes end first.
class Reader {
 public:
  explicit Reader(ByteBuffer const& bytes) : m_bytes(bytes) {}
  bool Number(std::uint32_t& number);
  bool Name(CXString& name);
  std::size_t Remaining() const { return m_bytes.size() - m_offset; }

 private:
  ByteBuffer const& m_bytes;
  std::size_t m_offset = 0;
};

}  // namespace device_cache_bytes
