// RecvFromInfo: one received datagram and its sender.
#pragma once

#include <vector>

#include "CIPAddress.h"

class RecvFromInfo {
 public:
  /// Sender "0", no data.
  RecvFromInfo();
  /// Copies the sender and `length` bytes as text: a zero byte ends the copy, zeros follow.
  RecvFromInfo(unsigned char const* data, CIPAddress const& address, int length);
  RecvFromInfo(RecvFromInfo const& other) = default;
  RecvFromInfo& operator=(RecvFromInfo const& other) = default;

  /// Replaces the data by a copy of `length` bytes.
  void SetData(unsigned char const* data, int length);
  int GetDataLength() const { return m_length; }
  /// Copies `length` bytes (at most the data's) and a zero byte after them (out holds length + 1).
  void GetData(unsigned char* out, int length) const;
  /// The received bytes, followed by one zero byte.
  unsigned char const* Data() const { return m_data.data(); }

  CIPAddress m_Address;

 private:
  std::vector<unsigned char> m_data;  ///< the bytes and a zero byte
  int m_length;
};
