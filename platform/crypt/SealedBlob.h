// The sealed-blob format of data protection (AES-256-GCM) and its sealing and opening.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "KeyFile.h"

namespace tlm::platform::crypt {

/// What the clear part of a blob says.
struct BlobHeader {
  KeyScope scope = KeyScope::User;
  std::u16string description;
  std::size_t plainSize = 0;  // bytes of the sealed content
};

/// A sealed blob, version 1; numbers little-endian:
///   "TLMP" | u16 version | u16 flags (bit 0: machine key) | u32 description bytes
///   | description (UTF-16LE, no terminator) | 12-byte nonce | ciphertext | 16-byte tag
/// The authenticated data is everything before the nonce, then u32 entropy bytes and the entropy,
/// so the description, the key scope and the entropy are bound in. A reader refuses any other
/// version, which lets the format grow.
class SealedBlob {
 public:
  static constexpr std::uint16_t kVersion = 1;
  static constexpr std::size_t kNonceSize = 12;
  static constexpr std::size_t kTagSize = 16;

  /// Seals `plain`; false when the system's cipher or random source fails.
  static bool Seal(const SecretKey& key, KeyScope scope, std::u16string_view description,
                   std::span<const std::uint8_t> plain, std::span<const std::uint8_t> entropy,
                   std::vector<std::uint8_t>& out);
  /// Reads the clear part; false for bytes that are not a blob of a known version.
  static bool ParseHeader(std::span<const std::uint8_t> blob, BlobHeader& header);
  /// Opens a blob whose header parsed into `plain` (header.plainSize bytes); false when the key,
  /// the entropy or any byte does not match. `plain` holds nothing useful after a failure.
  static bool Open(const SecretKey& key, std::span<const std::uint8_t> blob, const BlobHeader& header,
                   std::span<const std::uint8_t> entropy, std::uint8_t* plain);
};

}  // namespace tlm::platform::crypt
