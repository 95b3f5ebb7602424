// DataProtectionSettings: the entropy of the sealed form and the "Simple1" key table, read once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// The two fixed values of data protection, process-wide and immutable once read. They are
/// settings of the machine, read at first use from the machine-wide registry key
///   HKEY_LOCAL_MACHINE\SOFTWARE\Talmo\PrinterDriver\DataProtection
/// value "Entropy" (REG_BINARY, 1 to 1024 bytes) and value "Simple1Keys" (REG_BINARY, exactly
/// kSimple1KeyCount bytes). A missing or malformed value gives the built-in default, so data
/// sealed or scrambled by any build keeps reading back as long as no value is set.
class DataProtectionSettings {
 public:
  static constexpr std::size_t kSimple1KeyCount = 30;

  /// The entropy bound into every sealed blob.
  static std::vector<std::uint8_t> const& Entropy();
  /// The "Simple1" key table, one key per character position.
  static std::vector<std::uint8_t> const& Simple1Keys();
  /// The built-in defaults.
  static std::vector<std::uint8_t> DefaultEntropy();
  static std::vector<std::uint8_t> DefaultSimple1Keys();
};
