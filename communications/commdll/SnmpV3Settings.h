// SnmpV3Settings: the SNMP version 3 account (security name and the two pass phrases).
#pragma once

#include <string>

/// The account the version 3 session uses. A machine setting, read from
///   HKEY_LOCAL_MACHINE\SOFTWARE\Talmo\utility\snmpv3
/// values "SecurityName", "AuthPassphrase" and "PrivPassphrase", each a REG_BINARY blob sealed
/// with machine-wide data protection (they are secrets: never stored in the clear, never logged).
/// A value that is missing or does not open gives the built-in default of that value.
struct SnmpV3Settings {
  std::string securityName;
  std::string authPassphrase;
  std::string privPassphrase;

  /// The settings now in force.
  static SnmpV3Settings Load();
  /// Seals and stores the three values (administrators only); false when a write fails.
  static bool Store(SnmpV3Settings const& settings);
  /// Wipes the texts.
  ~SnmpV3Settings();
};
