// The walk-up protocol on UDP 1204: reading a device's datagram and writing the computer's reply.
#pragma once

#include <cstddef>
#include <vector>

#include "CXString.h"

namespace walkup {

/// The longest datagram read (one Ethernet frame's UDP payload).
constexpr std::size_t kMaxDatagram = 1472;
/// A device looking for computers, and a user at the device asking to be served.
constexpr int kTypeLookingForComputers = 0;
constexpr int kTypeServeRequest = 2;

/// The type of a walk-up datagram: false when it is none (9 bytes or fewer, longer than
/// kMaxDatagram, or without the "talmo" 0x01 prefix); the type is -1 when the "<type>" element is
/// absent or empty, else its leading decimal digits (none read as 0).
bool ReadDatagram(unsigned char const* bytes, std::size_t length, int& type);

/// The reply to a device looking for computers, in the ANSI code page, with its terminating zero.
std::vector<char> Reply(CXString const& userName);

}  // namespace walkup
