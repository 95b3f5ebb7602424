// AdsColorAuthorizationRecord: the cached answer of the directory check of colour-printing
// rights, one string value per user and group list in the user's hive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

/// The fields of one record and their text form "Ses:%u; TS:%u; Group:%s; HR:%u; Sec:%u".
/// The record lives where its user can write it: it may deny, but it never grants by itself.
struct AdsColorAuthorizationRecord {
  std::uint32_t session = 0;   ///< logon-session value when written
  std::uint32_t timeStamp = 0; ///< seconds since 1970 of the last definite answer (low 32 bits)
  std::u16string group;        ///< matched group of that answer; empty: not a member
  std::uint32_t hresult = 0;   ///< last HRESULT of the query
  bool hasHresult = false;     ///< the text carried an HR field

  /// The record's text with its check value over the fields, the value name and the user name.
  std::u16string Format(std::u16string const& valueName, std::u16string const& userName) const;
  /// The fields of a text; none when a field is missing or the check value does not match.
  static std::optional<AdsColorAuthorizationRecord> Parse(std::u16string const& text, std::u16string const& valueName,
                                                          std::u16string const& userName);
  /// The 32-bit check value of the fields.
  std::uint32_t CheckValue(std::u16string const& valueName, std::u16string const& userName) const;

  /// Reads the record `valueName` of the calling thread's user (the impersonated user's hive
  /// when the thread impersonates): none when it is missing or not a non-empty string; a record
  /// that fails its check is deleted and counts as missing.
  static std::optional<AdsColorAuthorizationRecord> Read(std::u16string const& valueName,
                                                         std::u16string const& userName);
  /// Writes the record as a string value (creating the key); false when that fails.
  bool Write(std::u16string const& valueName, std::u16string const& userName) const;

  /// The logon-session value of the calling thread (token statistics, else the tick count with
  /// its low 20 bits cleared).
  static std::uint32_t CurrentLogonSession();

  /// The registry key below the user's hive.
  static constexpr const char16_t* kKeyPath = u"Software\\Talmo\\Tpd\\AdsColorAuthorization";
};
