// The MSZIP block codec over zlib's raw deflate, with the dictionary carried from block to block.
#include "cabinet/MsZipCodec.h"

#include <algorithm>
#include <limits>

namespace tlm::platform::cabinet {

namespace {

constexpr int kRawWindowBits = -15;

// Keeps the last 32 KB of a folder's uncompressed data as the next block's dictionary.
void KeepWindow(std::vector<unsigned char>& window, unsigned char const* data, std::size_t size) {
  if (size >= kMaxBlockSize) {
    window.assign(data + size - kMaxBlockSize, data + size);
    return;
  }
  window.insert(window.end(), data, data + size);
  if (window.size() > kMaxBlockSize) window.erase(window.begin(), window.end() - kMaxBlockSize);
}

}  // namespace

MsZipEncoder::MsZipEncoder() {
  m_valid = deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kRawWindowBits, 8, Z_DEFAULT_STRATEGY) == Z_OK;
}

MsZipEncoder::~MsZipEncoder() {
  if (m_valid) deflateEnd(&m_stream);
}

bool MsZipEncoder::EncodeBlock(unsigned char const* data, std::size_t size, std::vector<unsigned char>& out) {
  if (!m_valid || size > kMaxBlockSize) return false;
  if (deflateReset(&m_stream) != Z_OK) return false;
  if (!m_window.empty() &&
      deflateSetDictionary(&m_stream, m_window.data(), static_cast<uInt>(m_window.size())) != Z_OK) {
    return false;
  }
  out.assign({'C', 'K'});
  out.resize(2 + deflateBound(&m_stream, static_cast<uLong>(size)));
  m_stream.next_in = const_cast<Bytef*>(data);
  m_stream.avail_in = static_cast<uInt>(size);
  m_stream.next_out = out.data() + 2;
  m_stream.avail_out = static_cast<uInt>(out.size() - 2);
  if (deflate(&m_stream, Z_FINISH) != Z_STREAM_END) return false;
  out.resize(out.size() - m_stream.avail_out);
  KeepWindow(m_window, data, size);
  return true;
}

MsZipDecoder::MsZipDecoder() { m_valid = inflateInit2(&m_stream, kRawWindowBits) == Z_OK; }

MsZipDecoder::~MsZipDecoder() {
  if (m_valid) inflateEnd(&m_stream);
}

bool MsZipDecoder::DecodeBlock(unsigned char const* data, std::size_t size, std::size_t expected,
                               std::vector<unsigned char>& out) {
  if (!m_valid || expected > kMaxBlockSize || size < 2 || data[0] != 'C' || data[1] != 'K') return false;
  if (inflateReset(&m_stream) != Z_OK) return false;
  if (!m_window.empty() &&
      inflateSetDictionary(&m_stream, m_window.data(), static_cast<uInt>(m_window.size())) != Z_OK) {
    return false;
  }
  // One byte of room beyond the expected size shows a block that expands to more.
  out.resize(expected + 1);
  m_stream.next_in = const_cast<Bytef*>(data + 2);
  m_stream.avail_in = static_cast<uInt>(size - 2);
  m_stream.next_out = out.data();
  m_stream.avail_out = static_cast<uInt>(out.size());
  int result = inflate(&m_stream, Z_FINISH);
  std::size_t produced = out.size() - m_stream.avail_out;
  if (result != Z_STREAM_END || produced != expected) return false;
  out.resize(produced);
  KeepWindow(m_window, out.data(), out.size());
  return true;
}

}  // namespace tlm::platform::cabinet
