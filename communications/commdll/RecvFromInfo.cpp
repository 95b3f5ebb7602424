// RecvFromInfo: a received datagram, owned, with its sender.
#include "RecvFromInfo.h"

#include <algorithm>
#include <cstring>

RecvFromInfo::RecvFromInfo() : m_Address(CXString(u"0"), false), m_data(1, 0), m_length(0) {}

RecvFromInfo::RecvFromInfo(unsigned char const* data, CIPAddress const& address, int length)
    : m_Address(address), m_data(static_cast<std::size_t>(std::max(length, 0)) + 1, 0), m_length(std::max(length, 0)) {
  for (int i = 0; data && i < m_length && data[i]; ++i) m_data[static_cast<std::size_t>(i)] = data[i];
}

void RecvFromInfo::SetData(unsigned char const* data, int length) {
  m_length = data ? std::max(length, 0) : 0;
  m_data.assign(static_cast<std::size_t>(m_length) + 1, 0);
  if (m_length) std::memcpy(m_data.data(), data, static_cast<std::size_t>(m_length));
}

void RecvFromInfo::GetData(unsigned char* out, int length) const {
  if (!out || length < 0) return;
  int n = std::min(length, m_length);
  std::memcpy(out, m_data.data(), static_cast<std::size_t>(n));
  out[n] = 0;
}
