// The MSZIP codec of cabinet folders: each data block is "CK" and a raw deflate stream of at
// most 32 KB, whose dictionary is the uncompressed data of the blocks before it in the folder.
#pragma once

#include <cstddef>
#include <vector>

#include <zlib.h>

namespace tlm::platform::cabinet {

/// The most uncompressed bytes of one data block.
inline constexpr std::size_t kMaxBlockSize = 32768;

/// Compresses the blocks of one folder, in order.
class MsZipEncoder {
 public:
  MsZipEncoder();
  ~MsZipEncoder();
  MsZipEncoder(MsZipEncoder const&) = delete;
  MsZipEncoder& operator=(MsZipEncoder const&) = delete;

  /// Whether the zlib stream could be set up.
  bool IsValid() const { return m_valid; }
  /// Compresses one block (at most kMaxBlockSize bytes) into `out` ("CK" + deflate); false on failure.
  bool EncodeBlock(unsigned char const* data, std::size_t size, std::vector<unsigned char>& out);

 private:
  z_stream m_stream{};
  bool m_valid = false;
  std::vector<unsigned char> m_window;
};

/// Expands the blocks of one folder, in order.
class MsZipDecoder {
 public:
  MsZipDecoder();
  ~MsZipDecoder();
  MsZipDecoder(MsZipDecoder const&) = delete;
  MsZipDecoder& operator=(MsZipDecoder const&) = delete;

  bool IsValid() const { return m_valid; }
  /// Expands one block that must give exactly `expected` bytes (at most kMaxBlockSize) into `out`;
  /// false when the block is damaged or gives another size.
  bool DecodeBlock(unsigned char const* data, std::size_t size, std::size_t expected, std::vector<unsigned char>& out);

 private:
  z_stream m_stream{};
  bool m_valid = false;
  std::vector<unsigned char> m_window;
};

}  // namespace tlm::platform::cabinet
